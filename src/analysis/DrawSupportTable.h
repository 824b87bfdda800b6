#pragma once
// The small table of the MIKE indicator: three resistance and three support
// levels in two rows, drawn inside the indicator's chart pane.

#include <cstdint>

#include "draw/DrawTable.h"

class CDrawSupportTable : public CDrawTable {
public:
    explicit CDrawSupportTable(const platform::Rect& position);

    bool Setup(CBasePageView* page);
    // Levels 0 … 2 go to the "压力" row, 3 … 5 to the "支撑" row, each
    // formatted against the reference price; flag non-zero puts the cursor on row 1.
    void SetValues(const std::int32_t levels[6], std::int32_t reference, int flag, int divisor, int decimals,
                   platform::Dc* dc);
};
