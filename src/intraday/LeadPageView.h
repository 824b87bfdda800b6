#pragma once
// The lead-indicator page: a strip with the index's short name, the lead
// table and the high/low table over the market chart across the whole
// width, with the lead line and the rising-less-falling bars drawn on it.

#include "page/BasePageView.h"

class CDrawHighLowTable;
class CDrawLeadTable;
class CDrawMinuteMarketChart;
class CDrawTitle;

class CLeadPageView : public CBasePageView {
    DECLARE_DYNCREATE(CLeadPageView)
public:
    void OnInitialUpdate() override;
    void RequestData() override;
    bool LayoutPage() override;

    CDrawMinuteMarketChart* Chart() const { return chart_; }
    CDrawTitle* Title() const { return title_; }
    CDrawLeadTable* LeadTable() const { return leadTable_; }
    CDrawHighLowTable* HighLowTable() const { return highLowTable_; }

private:
    CDrawMinuteMarketChart* chart_ = nullptr;
    CDrawLeadTable* leadTable_ = nullptr;
    CDrawHighLowTable* highLowTable_ = nullptr;
    CDrawTitle* title_ = nullptr;
    int titleWidth_ = 0;
};
