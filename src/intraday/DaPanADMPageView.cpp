/*
 * Builds a market index page with one chart of price, volume and indicator panels on the left and
 * the index's name over an index table on the right. OnInitialUpdate creates the objects, adds
 * them to the page, sets a grid of two columns and three rows and then asks for data. LayoutPage
 * turns the grid's cells back into the chart's rectangle and panel ratios. Without a contract, or
 * with a request type of 0 for the page kind, chart_ stays null, and RequestData and LayoutPage
 * then do nothing.
 */
#include "intraday/DaPanADMPageView.h"

#include <algorithm>
#include <string>

#include "draw/DrawIndexTable.h"
#include "draw/DrawInfoBox.h"
#include "draw/DrawTitle.h"
#include "frame/MainFrame.h"
#include "intraday/DrawMinuteIndexChart.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinuteVolume.h"
#include "intraday/IndexPageParts.h"
#include "platform/Dc.h"
#include "resource/SysControl.h"

using namespace platform;
using namespace intraday;

IMPLEMENT_DYNCREATE(CDaPanADMPageView, CBasePageView)

void CDaPanADMPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    CMainFrame* frame = Frame();
    if (!frame) return;
    const CODEINFO* index = PageContract(*frame, *this);
    if (!index || CDrawMinuteIndexChart::RequestTypeOf(pageParam_.kind) == 0) return;
    alternateBackground_ = true;
    chart_ = new CDrawMinuteIndexChart(GetLogicalClientRect(), this, index, pageParam_.kind);
    requestType_ = CDrawMinuteIndexChart::RequestTypeOf(pageParam_.kind);
    Font* font = SysFont(7);
    title_ = new CDrawTitle(Rect{}, std::string(NameOf(*index)), font, SysColor(2),
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    indexTable_ = new CDrawIndexTable(Rect{0, 0, 200, 300});
    indexTable_->Setup(this);
    indexTable_->SetCodeRecords(IndexTableRecords(*frame, index->market), this);
    indexTable_->FitToContent(Rect{0, 0, 1, 1});
    for (CDrawObj* object : std::initializer_list<CDrawObj*>{chart_->PricePanel(), chart_->VolumePanel(),
                                                           chart_->LowerPanel(), chart_, title_, indexTable_,
                                                           chart_->InfoBox()})
        AddObject(object);
    titleHeight_ = intraday::TitleHeight(*this, font);
    // Read after FitToContent, so that the fixed right column is as wide as the filled table.
    const int width = indexTable_->position.Width();
    const LAYOUTSPEC columns[2] = {{LAYOUTSPEC::kStretch, 0, 0}, {0, width, width}};
    // The two lower rows take 24 and 28 percent, which leaves 48 for the price row. The right-hand
    // cell spans all three rows.
    const LAYOUTSPEC rows[3] = {{LAYOUTSPEC::kStretch, 0, 0}, {LAYOUTSPEC::kPercent | 24, 0, 0},
                                {LAYOUTSPEC::kPercent | 28, 0, 0}};
    const LAYOUTCELL cells[4] = {{3, 1, 0, 0, 1, 1}, {3, 1, 1, 0, 1, 3}, {3, 1, 0, 1, 1, 1}, {3, 1, 0, 2, 1, 1}};
    SetLayout(2, 3, columns, rows, cells);
    RequestData();
}

void CDaPanADMPageView::RequestData() {
    if (chart_) SendContractRequest(*this, requestType_, pageParam_);
}

bool CDaPanADMPageView::LayoutPage() {
    if (!chart_ || !indexTable_ || !title_ || grid_.Columns() < 2 || grid_.Rows() < 3) return true;
    const Rect top = GetCellRect(0, 0), bottom = GetCellRect(0, 2);
    const Rect chartRect{top.left, top.top, std::max(top.right, bottom.right), bottom.bottom};
    chart_->MoveTo(chartRect, this);
    const float height = float(std::max(1, chartRect.Height()));
    // The ratios are shares of the chart's full height: in a 500 pixel chart, a 120 pixel middle
    // row and a 140 pixel bottom row give 0.24 and 0.28.
    chart_->SetPanelRatios(float(GetCellRect(0, 1).Height()) / height, float(bottom.Height()) / height, this);
    const Rect right = GetCellRect(1, 0);
    title_->MoveTo(Rect{right.left, right.top, right.right, right.top + titleHeight_}, this);
    indexTable_->MoveTo(Rect{right.left, right.top + titleHeight_, right.right,
                             std::max(right.top + titleHeight_, right.bottom)}, this);
    return true;
}
