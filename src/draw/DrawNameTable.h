#pragma once
// The one-line name table above a contract's quote: its name as the row
// title and its code as the value.

#include "draw/DrawTable.h"

class CDrawNameTable : public CDrawTable {
public:
    explicit CDrawNameTable(const platform::Rect& position);

    bool Setup(CBasePageView* page);
    void SetCodeRecords(std::span<const CODEINFO> records, CBasePageView* page) override;
};
