#pragma once
// The lead indicator of a market beside its minute chart: the indicator's
// value, its change and its change in percent, three label and value pairs
// side by side. It fills itself from the lead reply and from pushes.

#include <cstdint>

#include "draw/DrawTable.h"

class CDrawLeadTable : public CDrawTable {
public:
    explicit CDrawLeadTable(const platform::Rect& position);

    bool Setup(CBasePageView* page);
    void OnData(ReplyBytes reply, CBasePageView* page) override;
    // Writes the three cells for the lead value v against the contract's
    // reference price.
    void FillLead(std::int32_t value, platform::Dc* dc);
};
