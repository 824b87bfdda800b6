#pragma once
// The market index page with an indicator panel: the index's minute chart
// with its ADL, long/short or buy/sell panel by page kind on the left, its
// name above a table of three indexes on the right. Dragging the row
// separators resizes the chart's volume and indicator panels.

#include "page/BasePageView.h"

class CDrawIndexTable;
class CDrawMinuteIndexChart;
class CDrawTitle;

class CDaPanADMPageView : public CBasePageView {
    DECLARE_DYNCREATE(CDaPanADMPageView)
public:
    void OnInitialUpdate() override;
    void RequestData() override;
    bool LayoutPage() override;

    CDrawMinuteIndexChart* Chart() const { return chart_; }
    CDrawTitle* Title() const { return title_; }
    CDrawIndexTable* IndexTable() const { return indexTable_; }
    std::uint16_t RequestType() const { return requestType_; }

private:
    CDrawMinuteIndexChart* chart_ = nullptr;
    CDrawIndexTable* indexTable_ = nullptr;
    CDrawTitle* title_ = nullptr;
    int titleHeight_ = 0;
    std::uint16_t requestType_ = 0;
};
