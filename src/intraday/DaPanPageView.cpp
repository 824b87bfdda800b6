/*
 * Builds a market index page with a chart of price over volume on the left and a title above an
 * index table on the right. OnInitialUpdate creates the objects, hands them to the page, defines a
 * two by two grid and sends the day request last. LayoutPage reads the grid back, so a moved row
 * separator becomes a new volume share of the chart. If no contract is found, chart_ stays null
 * and neither requests nor layout happen.
 */
#include "intraday/DaPanPageView.h"

#include <algorithm>
#include <string>

#include "draw/DrawIndexTable.h"
#include "draw/DrawInfoBox.h"
#include "draw/DrawTitle.h"
#include "frame/MainFrame.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinuteMarketChart.h"
#include "intraday/DrawMinuteVolume.h"
#include "intraday/IndexPageParts.h"
#include "platform/Dc.h"
#include "resource/SysControl.h"

using namespace platform;
using namespace intraday;

IMPLEMENT_DYNCREATE(CDaPanPageView, CBasePageView)

namespace {

constexpr std::uint16_t kIndexDay = 0x0600;

// The smallest rectangle around both. Neither may be an empty one at the origin, as that would
// stretch the result to 0,0.
Rect Span(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace

void CDaPanPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    CMainFrame* frame = Frame();
    if (!frame) return;
    const CODEINFO* index = PageContract(*frame, *this);
    if (!index) return;
    alternateBackground_ = true;
    chart_ = NewMarketChart(*this, index);
    Font* font = SysFont(7);
    title_ = new CDrawTitle(Rect{}, std::string(NameOf(*index)), font, SysColor(2),
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    indexTable_ = new CDrawIndexTable(Rect{0, 0, 200, 300});
    indexTable_->Setup(this);
    indexTable_->SetCodeRecords(IndexTableRecords(*frame, index->market), this);
    indexTable_->FitToContent(Rect{0, 0, 1, 1});
    for (CDrawObj* object : std::initializer_list<CDrawObj*>{chart_->PricePanel(), chart_->VolumePanel(), chart_, title_,
                                                           indexTable_, chart_->InfoBox()})
        AddObject(object);
    titleHeight_ = intraday::TitleHeight(*this, font);
    const int width = indexTable_->position.Width();
    const LAYOUTSPEC columns[2] = {{LAYOUTSPEC::kStretch, 0, 0}, {0, width, width}};
    const LAYOUTSPEC rows[2] = {{LAYOUTSPEC::kPercent | 60, 0, 0}, {LAYOUTSPEC::kStretch, 0, 0}};
    const LAYOUTCELL cells[3] = {{3, 1, 0, 0, 1, 1}, {3, 1, 1, 0, 1, 2}, {3, 1, 0, 1, 1, 1}};
    SetLayout(2, 2, columns, rows, cells);
    RequestData();
}

void CDaPanPageView::RequestData() {
    if (chart_) SendContractRequest(*this, kIndexDay, pageParam_);
}

bool CDaPanPageView::LayoutPage() {
    if (!chart_ || grid_.Columns() < 2 || grid_.Rows() < 2) return true;
    const Rect chartRect = Span(GetCellRect(0, 0), GetCellRect(0, 1));
    chart_->MoveTo(chartRect, this);
    // Only the volume share is passed: a lower row of 200 pixels in a 500 pixel chart gives 0.4.
    // The floor of 1 keeps a chart without height from dividing by zero.
    chart_->SetPanelRatios(float(GetCellRect(0, 1).Height()) / float(std::max(1, chartRect.Height())), this);
    const Rect right = GetCellRect(1, 0);
    title_->MoveTo(Rect{right.left, right.top, right.right, right.top + titleHeight_}, this);
    // When the column is shorter than the title, the table gets a height of zero instead of a
    // negative one.
    indexTable_->MoveTo(Rect{right.left, right.top + titleHeight_, right.right, std::max(right.top + titleHeight_, right.bottom)}, this);
    return true;
}
