#pragma once
// The market index page: the index's minute chart on the fixed 241-point day
// on the left, its name above a table of three indexes on the right. One
// request for the day's values and volumes; pushes keep it current.

#include "page/BasePageView.h"

class CDrawIndexTable;
class CDrawMinuteMarketChart;
class CDrawTitle;

class CDaPanPageView : public CBasePageView {
    DECLARE_DYNCREATE(CDaPanPageView)
public:
    void OnInitialUpdate() override;
    void RequestData() override;
    bool LayoutPage() override;

    CDrawMinuteMarketChart* Chart() const { return chart_; }
    CDrawTitle* Title() const { return title_; }
    CDrawIndexTable* IndexTable() const { return indexTable_; }
    int TitleHeight() const { return titleHeight_; }

private:
    CDrawMinuteMarketChart* chart_ = nullptr;
    CDrawTitle* title_ = nullptr;
    CDrawIndexTable* indexTable_ = nullptr;
    int titleHeight_ = 0;
};
