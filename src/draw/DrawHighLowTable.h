#pragma once
// The day's high and low of a market index with its previous close, two
// rows and one beside them. It fills itself from the lead reply and from
// pushes.

#include <cstdint>

#include "draw/DrawTable.h"

class CDrawHighLowTable : public CDrawTable {
public:
    explicit CDrawHighLowTable(const platform::Rect& position);

    bool Setup(CBasePageView* page);
    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void FillHighLow(std::int32_t high, std::int32_t low, platform::Dc* dc);
};
