/*
 * Builds and arranges a page for one index: a strip with a caption and two tables above a market
 * chart. OnInitialUpdate creates the objects, measures them, derives the grid from those sizes and
 * then asks for data; LayoutPage later moves the objects into the grid's cells. Both LayoutPage
 * and RequestData take chart_ as the sign that creation succeeded, because the other objects are
 * made in the same run.
 */
#include "intraday/LeadPageView.h"

#include <algorithm>
#include <span>
#include <string>

#include "draw/DrawHighLowTable.h"
#include "draw/DrawInfoBox.h"
#include "draw/DrawLeadTable.h"
#include "draw/DrawTitle.h"
#include "frame/MainFrame.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinuteMarketChart.h"
#include "intraday/DrawMinuteVolume.h"
#include "intraday/IndexPageParts.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "resource/SysControl.h"

using namespace platform;
using namespace intraday;

IMPLEMENT_DYNCREATE(CLeadPageView, CBasePageView)

namespace {

constexpr std::uint16_t kLeadDay = 0x0700;

}  // namespace

void CLeadPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    CMainFrame* frame = Frame();
    if (!frame) return;
    const CODEINFO* index = PageContract(*frame, *this);
    // Without an index the page stays empty: chart_ remains null, and no request goes out.
    if (!index) return;
    alternateBackground_ = true;
    chart_ = NewMarketChart(*this, index);
    // The first two characters of the name: four bytes, never half a character.
    const std::string caption = CutGbk(NameOf(*index), 4);
    Font* font = SysFont(7);
    title_ = new CDrawTitle(Rect{}, caption, font, SysColor(67), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    titleWidth_ = TextWidth(*this, font, caption);
    const std::span<const CODEINFO> one(index, 1);
    leadTable_ = new CDrawLeadTable(Rect{0, 0, 300, 30});
    leadTable_->Setup(this);
    leadTable_->SetCodeRecords(one, this);
    leadTable_->FitToContent(Rect{0, 0, 1, 1});
    highLowTable_ = new CDrawHighLowTable(Rect{0, 0, 300, 30});
    highLowTable_->Setup(this);
    highLowTable_->SetCodeRecords(one, this);
    highLowTable_->FitToContent(Rect{0, 0, 1, 1});
    // The panels and the info box come from the chart but are added one by one beside it.
    for (CDrawObj* object : std::initializer_list<CDrawObj*>{chart_->PricePanel(), chart_->VolumePanel(), chart_, title_,
                                                           leadTable_, highLowTable_, chart_->InfoBox()})
        AddObject(object);
    // Needs the measured caption and both tables after FitToContent, since their positions supply
    // the widths and the strip height.
    const int left = titleWidth_ + leadTable_->position.Width();
    const int strip = std::max(leadTable_->position.Height(), highLowTable_->position.Height());
    const LAYOUTSPEC columns[2] = {{0, left, left}, {LAYOUTSPEC::kStretch, 0, highLowTable_->position.Width()}};
    const LAYOUTSPEC rows[3] = {{0, strip, strip}, {LAYOUTSPEC::kPercent | 60, 0, 0}, {LAYOUTSPEC::kStretch, 0, 0}};
    const LAYOUTCELL cells[4] = {{3, 1, 0, 0, 1, 1}, {3, 1, 1, 0, 1, 1}, {3, 1, 0, 1, 2, 1}, {3, 1, 0, 2, 2, 1}};
    SetLayout(2, 3, columns, rows, cells);
    RequestData();
}

void CLeadPageView::RequestData() {
    if (chart_) SendContractRequest(*this, kLeadDay, pageParam_);
}

bool CLeadPageView::LayoutPage() {
    if (!chart_ || grid_.Columns() < 2 || grid_.Rows() < 3) return true;
    const Rect top = GetCellRect(0, 1), bottom = GetCellRect(0, 2);
    // One rectangle from the top of the 60 percent row to the bottom of the last row, because the
    // chart divides its panels itself.
    const Rect chartRect{top.left, top.top, std::max(top.right, bottom.right), bottom.bottom};
    chart_->MoveTo(chartRect, this);
    // The lower row's share of the height: rows of 300 and 200 give 200 / 500 = 0.4. The floor of
    // 1 avoids dividing by zero on a collapsed page.
    chart_->SetPanelRatios(float(bottom.Height()) / float(std::max(1, chartRect.Height())), this);
    const Rect left = GetCellRect(0, 0);
    // In a cell narrower than the caption the title takes all of it and the lead table is left
    // with width 0, never a negative one.
    const int split = std::min(left.right, left.left + titleWidth_);
    title_->MoveTo(Rect{left.left, left.top, split, left.bottom}, this);
    leadTable_->MoveTo(Rect{split, left.top, std::max(split, left.right), left.bottom}, this);
    const Rect right = GetCellRect(1, 0);
    highLowTable_->MoveTo(right, this);
    return true;
}
