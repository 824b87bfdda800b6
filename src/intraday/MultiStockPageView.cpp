/*
 * Turns a contract list into pages of minute panes, where pane k stands for list_[first_ + k].
 * BuildList fills the list once. After that, each page step moves first_, runs PreparePanes to
 * count and reset the visible panes, and then RequestData to ask for their minutes; that order
 * matters because the request covers visible_ entries. Replies enter through WindowProc and
 * TakeReply, which updates the pane's series, and GiveSeries passes its arrays to the two panels.
 * DrawContents paints only the caption strips, reading the same series, so captions and curves
 * stay in step.
 */
#include "intraday/MultiStockPageView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "frame/MainFrame.h"
#include "intraday/DrawMinutePrice.h"
#include "intraday/DrawMinuteVolume.h"
#include "intraday/Headline.h"
#include "intraday/IndexPageParts.h"
#include "intraday/IndexSeries.h"
#include "platform/Dc.h"
#include "platform/DcScopes.h"
#include "resource/ProfileHelpers.h"
#include "resource/SysControl.h"
#include "session/ContractTables.h"
#include "tables/QuoteRecords.h"

using namespace platform;
using namespace intraday;

IMPLEMENT_DYNCREATE(CMultiStockPageView, CBasePageView)

namespace {

constexpr std::uint16_t kKeyedMinutes = 0x0D00;

// Only the high four bits decide: 0x11 and 0x23 are in the group, 0x31 is not.
bool IsStockGroup(std::uint8_t market) { return (market & 0xF0) == 0x10 || (market & 0xF0) == 0x20; }

std::string Trimmed(std::string_view text) {
    // Fixed-width fields may be filled without a terminator; find then gives npos and the whole
    // text is kept. Blanks inside the text survive, only those at the ends go.
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return std::string(text);
}

}  // namespace

std::string CMultiStockPageView::BlockSection(const PAGEPARAM& param) {
    return Trimmed(std::string_view(param.code, sizeof param.code));
}

void CMultiStockPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    alternateBackground_ = true;
    // The panels start with empty rectangles and get their places in LayoutPage. The loop adds
    // them in pairs, price before volume, under the same pane index that the other methods use.
    for (std::size_t k = 0; k < std::size_t(kPanes); ++k) {
        pricePanels_[k] = new CDrawMinutePrice(Rect{}, Rect{kIndent, 10, 0, 10}, false);
        volumePanels_[k] = new CDrawMinuteVolume(Rect{}, Rect{kIndent, 0, 0, 0});
        AddObject(pricePanels_[k]);
        AddObject(volumePanels_[k]);
    }
    const LAYOUTSPEC columns[2] = {{LAYOUTSPEC::kStretch, 0, 0}, {LAYOUTSPEC::kPercent | 50, 0, 0}};
    const LAYOUTSPEC rows[2] = {{LAYOUTSPEC::kPercent | 50, 0, 0}, {LAYOUTSPEC::kPercent | 50, 0, 0}};
    const LAYOUTCELL cells[kPanes] = {{3, 1, 0, 0, 1, 1}, {3, 1, 1, 0, 1, 1}, {3, 1, 0, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
    SetLayout(2, 2, columns, rows, cells);
    BuildList();
    // An empty list leaves hasList_ false. Requests, replies, drawing and paging test that flag,
    // so the page then stays blank and asks for nothing.
    if (!list_.empty()) {
        hasList_ = true;
        selected_ = 0;
        visible_ = std::min<int>(int(list_.size()), kPanes);
        first_ = 0;
    }
    // PreparePanes sets visible_ and resets the series before the request goes out, so a reply
    // finds arrays of the right length.
    PreparePanes();
    RequestData();
}

void CMultiStockPageView::AppendListed(const std::string& section) {
    const CMainFrame* frame = Frame();
    if (!frame || section.empty()) return;
    std::vector<std::string> codes;
    GetProfileSectionValues(section, codes);
    for (const std::string& code : codes) {
        // Codes without a record are skipped, so the list can be shorter than the section. The
        // order of the section is kept, and a code named twice appears twice. The records are
        // copied into list_, so the page does not hold the pointer.
        if (code.empty()) continue;
        if (const CODEINFO* info = frame->FindCodeRecord(code, 0, 1)) list_.push_back(*info);
    }
}

void CMultiStockPageView::BuildList() {
    const CMainFrame* frame = Frame();
    if (!frame) return;
    // The low eight bits play no part here: 0x100 and 0x131 both choose the board. A value outside
    // the four cases leaves the list empty.
    switch (pageParam_.param & 0xF00) {
        case kListBoard: {
            const std::span<const CODEINFO> board = BoardRecords(frame->Tables(), pageParam_.market);
            list_.assign(board.begin(), board.end());
            break;
        }
        case kListBlock: AppendListed(BlockSection(pageParam_)); break;
        case kListOwn: AppendListed("自选股"); break;
        case kListCommodities:
            // Contracts whose low four market bits are zero are left out: 0x10 is dropped, 0x11
            // stays.
            for (const CODEINFO& c : frame->Tables().Contracts())
                if (c.market & 0x0F) list_.push_back(c);
            break;
        default: break;
    }
}

void CMultiStockPageView::PreparePanes() {
    CMainFrame* frame = Frame();
    // The last page may be short: with 10 contracts and first_ at 8, two panes are visible. The
    // lower bound of 0 keeps a position past the end from giving a negative count.
    visible_ = hasList_ ? std::clamp(int(list_.size()) - first_, 0, kPanes) : 0;
    // Each newly prepared page starts with its first pane selected; -1 means that there is nothing
    // to select.
    selected_ = hasList_ ? 0 : -1;
    for (int k = 0; k < kPanes; ++k) {
        const bool shown = k < visible_;
        CDrawMinutePrice* price = pricePanels_[std::size_t(k)];
        CDrawMinuteVolume* volume = volumePanels_[std::size_t(k)];
        price->shown = volume->shown = shown ? 1 : 0;
        if (!shown) continue;
        const CODEINFO& c = list_[std::size_t(first_ + k)];
        Pane& pane = panes_[std::size_t(k)];
        pane.decimals = CContractTables::GetStockDecimals(c);
        pane.divisor = 100;
        int points = 241;
        if (frame) {
            if (IsStockGroup(c.market)) {
                pane.divisor = frame->GetBoardDivisor(c.market);
            } else {
                // Futures and spot have no board divisor of their own: their decimals decide.
                CONTRACTKEY key;
                key.market = c.market;
                std::memcpy(key.code, c.code, sizeof key.code);
                int decimals = 0;
                pane.divisor = frame->GetContractDivisor(key, &decimals, nullptr);
                pane.decimals = decimals;
            }
            // One point more than there are trading minutes: 240 minutes make 241 points. The
            // value set above serves only when there is no frame to ask.
            points = frame->GetTradingMinutes(c.market) + 1;
        }
        pane.lot = 1;
        // The panel gets at least 1, while pane.divisor keeps the value received; DrawContents
        // tests that one for zero itself.
        price->divisor = std::max(1, pane.divisor);
        price->decimals = pane.decimals;
        volume->divisor = 1;
        volume->decimals = 0;
        price->SetPointCount(points);
        volume->SetPointCount(points);
        // New arrays are needed only when the number of points changes, as when a page moves to a
        // market with other hours. Clear runs in both cases, so minutes of the contract shown
        // before do not remain.
        if (pane.series.PointCount() != points) pane.series.Allocate(points);
        pane.series.Clear();
        // Set after the restart, so it belongs to the new contract whatever Clear does with the
        // old value.
        pane.series.reference = c.referencePrice;
        SERIESDATA empty;
        // Until a reply arrives the panels have just the reference price as their level, with high
        // and low equal to it.
        empty.ref = empty.max = empty.min = c.referencePrice;
        price->SetData(&empty, this);
        volume->SetData(&empty, this);
    }
    if (IsWindow()) Invalidate(false);
}

void CMultiStockPageView::RequestData() {
    if (!hasList_ || visible_ <= 0) return;
    // The request holds only the visible slice, so positions in the reply count from the top of
    // the page: with first_ at 4, position 0 is list_[4] and belongs to pane 0.
    SendKeyedMinuteRequest(*this, std::span<const CODEINFO>(list_).subspan(std::size_t(first_), std::size_t(visible_)));
}

bool CMultiStockPageView::LayoutPage() {
    if (grid_.Columns() < 2 || grid_.Rows() < 2) return true;
    for (int k = 0; k < kPanes; ++k) {
        // Panes run row by row: pane 1 is column 1 of row 0, pane 2 is column 0 of row 1.
        Rect r = GetCellRect(k % 2, k / 2);
        // The caption strip is cut from the top of the cell, so paneRects_ holds the chart area
        // alone. InvalidateCaption and DrawContents work upwards from its top.
        r.top += kCaptionHeight;
        r.right -= 5;
        r.bottom -= 5;
        paneRects_[std::size_t(k)] = r;
        Rect price, volume;
        // A cell too low for its caption gives both panels empty rectangles instead of inverted
        // ones.
        if (r.Height() > 0) {
            // Adding 0.5 before cutting rounds to the nearest pixel: a height of 101 gives 60.6,
            // then 61.1, and so 61 for the price part.
            const int split = int(std::trunc(0.6 * r.Height() + 0.5));
            // The 10 pixels added above and below match the two 10s in the second rectangle given
            // to the price panel's constructor, so the price panel overlaps the caption and the
            // volume panel by that much.
            price = Rect{r.left, r.top - 10, r.right, r.top + split + 10};
            volume = Rect{r.left, r.top + split, r.right, r.bottom};
        }
        pricePanels_[std::size_t(k)]->MoveTo(price, this);
        volumePanels_[std::size_t(k)]->MoveTo(volume, this);
    }
    if (IsWindow()) Invalidate(false);
    return true;
}

LRESULT CMultiStockPageView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The base class sees the message first and its result is returned, whether or not a reply is
    // taken afterwards. For a reply, wParam is the byte count and lParam the address of the bytes.
    const LRESULT result = CBasePageView::WindowProc(msg, wParam, lParam);
    if (msg == MwMessage() && lParam)
        TakeReply(ReplyBytes(reinterpret_cast<const std::uint8_t*>(lParam), std::size_t(wParam)));
    return result;
}

// first is the earliest point that may have changed: 0 after a day reply, the formerly last minute
// after a push. high and low come from the reply or the push, not from the series.
void CMultiStockPageView::GiveSeries(int k, int first, std::int32_t high, std::int32_t low) {
    const MinuteSeries& s = panes_[std::size_t(k)].series;
    const std::int32_t* priceArrays[] = {s.price.data(), s.average.data()};
    const std::int32_t* volumeArrays[] = {s.volume.data(), s.price.data()};
    SERIESDATA d;
    d.count = s.count;
    d.first = first;
    d.ref = s.reference;
    d.max = high;
    d.min = low;
    d.nArrays = 2;
    // One block serves both panels, with just the array table exchanged between the calls. The
    // volume panel also gets the prices as its second array. The two tables are locals and end
    // with this method; the arrays they point to belong to the pane.
    d.arrays = priceArrays;
    pricePanels_[std::size_t(k)]->SetData(&d, this);
    d.arrays = volumeArrays;
    volumePanels_[std::size_t(k)]->SetData(&d, this);
}

void CMultiStockPageView::TakeReply(ReplyBytes reply) {
    // The size is tested before the head is read. The sequence must equal that of the last
    // request, and this holds for pushes as well as for day replies.
    if (!hasList_ || reply.size() < sizeof(REPLYHEAD) || CDrawObj::ReplySequence(reply) != LastRequest()) return;
    const std::uint16_t type = CDrawObj::ReplyType(reply);
    if (type == kKeyedMinutes) {
        const auto keyed = ReadKeyedMinuteReply(reply, INT16_MAX);
        if (!keyed || keyed->position >= visible_) return;
        const int k = keyed->position;
        Pane& pane = panes_[std::size_t(k)];
        // A reply without a positive lot leaves the pane's lot and the panel's divisor as they
        // were, which is 1 after PreparePanes.
        if (keyed->lot > 0) {
            pane.lot = keyed->lot;
            volumePanels_[std::size_t(k)]->divisor = keyed->lot;
            volumePanels_[std::size_t(k)]->decimals = 0;
        }
        DayReply day;
        day.high = keyed->day.high;
        day.low = keyed->day.low;
        day.records.reserve(keyed->day.records.size());
        // The keyed records carry a value and a cumulative volume, so buy and sell are filled with
        // 0 to reuse ApplyDayReply.
        for (const IndexRecord& r : keyed->day.records) day.records.push_back(MinuteRecord{r.value, r.cumulative, 0, 0});
        ApplyDayReply(pane.series, day);
        GiveSeries(k, 0, day.high, day.low);
    } else if ((type & 0xFF00) == 0x0500) {
        // One push can hold several entries for the same row. The filled counts are noted before
        // merging and only the last entry that changed a row is kept, so a pane is handed to its
        // panels once, with the newest high and low. The pointers stay good because entries is not
        // altered afterwards.
        std::array<int, kPanes> before{};
        std::array<const QUOTEPUSH*, kPanes> last{};
        for (int k = 0; k < kPanes; ++k) before[std::size_t(k)] = panes_[std::size_t(k)].series.count;
        const std::vector<QUOTEPUSH> entries = ReadQuotePush(reply);
        for (const QUOTEPUSH& e : entries) {
            if (e.row < 0 || e.row >= visible_) continue;
            if (MergePush(panes_[std::size_t(e.row)].series, FromQuotePush(e))) last[std::size_t(e.row)] = &e;
        }
        // Redrawing starts one minute back because a push can alter the last filled minute in
        // place. With 57 minutes filled before, it starts at index 56; an empty series starts at
        // 0.
        for (int k = 0; k < kPanes; ++k)
            if (const QUOTEPUSH* e = last[std::size_t(k)]) GiveSeries(k, std::max(0, before[std::size_t(k)] - 1), e->high, e->low);
    } else {
        return;
    }
    for (int k = 0; k < visible_; ++k) InvalidateCaption(k);
}

void CMultiStockPageView::InvalidateCaption(int k) {
    // SelectPane may pass -1 when nothing was selected, so the range is tested here.
    if (k < 0 || k >= kPanes) return;
    const Rect& r = paneRects_[std::size_t(k)];
    // The 5 added on the right undoes the margin LayoutPage took off, so the strip reaches the
    // edge of the cell.
    InvalidateLogical(*this, Rect{r.left, r.top - kCaptionHeight, r.right + 5, r.top});
}

void CMultiStockPageView::SelectPane(int k) {
    if (k == selected_) return;
    InvalidateCaption(selected_);
    selected_ = k;
    InvalidateCaption(selected_);
}

bool CMultiStockPageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    const int size = int(list_.size());
    switch (vk) {
        case VK_RETURN:
            // The code goes into the entry, then the key is reported as not handled, so it is left
            // to the caller.
            OpenSelected(0);
            return false;
        case VK_PRIOR:
            if (!hasList_) return true;
            first_ -= kPanes;
            // Stepping back from the first page wraps to the start of the last: with 10 contracts,
            // 9 / 4 * 4 gives 8. first_ thus stays a multiple of kPanes.
            if (first_ < 0) first_ = (size - 1) / kPanes * kPanes;
            PreparePanes();
            RequestData();
            return true;
        case VK_NEXT:
            if (!hasList_) return true;
            // A short last page moves on by fewer than four, but that reaches the end of the list
            // and wraps to 0: 8 + 2 is 10 of 10.
            first_ += visible_;
            if (first_ >= size) first_ = 0;
            PreparePanes();
            RequestData();
            return true;
        case VK_LEFT:
            // Left and Right follow the pane order across rows, so Left from pane 2 goes to pane
            // 1.
            if (selected_ >= 1) SelectPane(selected_ - 1);
            return true;
        case VK_UP:
            if (selected_ >= 2) SelectPane(selected_ - 2);
            return true;
        case VK_RIGHT:
            if (selected_ >= 0 && selected_ < visible_ - 1) SelectPane(selected_ + 1);
            return true;
        case VK_DOWN:
            // Down works from the upper row only and needs a visible pane below: with three panes,
            // 0 goes to 2 and 1 stays.
            if ((selected_ == 0 || selected_ == 1) && selected_ + 2 < visible_) SelectPane(selected_ + 2);
            return true;
        default: return false;
    }
}

bool CMultiStockPageView::OpenSelected(int) {
    CMainFrame* frame = Frame();
    if (!frame || !hasList_ || selected_ < 0 || selected_ >= visible_) return false;
    // Text already in the entry blocks the typing. This also keeps the Enter sent after a double
    // click from typing the code a second time.
    if (!frame->Entry().Text().empty()) return false;
    // The code up to its first blank: a typed blank would be a command of the entry.
    const CODEINFO& c = list_[std::size_t(first_ + selected_)];
    const std::string_view code(c.code, sizeof c.code);
    // If neither a blank nor a terminator is found, both searches give npos and the whole field is
    // typed.
    const std::string_view typed = code.substr(0, std::min(code.find(' '), code.find('\0')));
    // The cast keeps bytes from 0x80 up from being widened to negative values.
    for (char ch : typed) frame->SendMessage(WM_CHAR, WPARAM(static_cast<unsigned char>(ch)), kForwardedKeyFlags);
    return !typed.empty();
}

void CMultiStockPageView::OnLButtonDblClk(UINT flags, Point point) {
    Point p = point;
    DPtoLPPoint(p);
    for (int k = 0; k < visible_; ++k) {
        // The whole cell counts, caption included, unlike paneRects_. A click outside the visible
        // panes goes to the base class.
        if (!GetCellRect(k % 2, k / 2).Contains(p)) continue;
        SelectPane(k);
        OpenSelected(0);
        SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        return;
    }
    CBasePageView::OnLButtonDblClk(flags, point);
}

void CMultiStockPageView::DrawContents(Dc* dc) {
    if (!dc || !hasList_) return;
    dc->SetBkMode(TRANSPARENT);
    Font* valueFont = SysFont(20);
    for (int k = 0; k < visible_; ++k) {
        const Rect& r = paneRects_[std::size_t(k)];
        const Pane& pane = panes_[std::size_t(k)];
        const CODEINFO& c = list_[std::size_t(first_ + k)];
        const int w = r.Width();
        int top = r.top;
        {
            FontScope font(dc, SysFont(9));
            const TextMetrics m = dc->GetTextMetrics();
            // The text stands just above the chart area: with a height of 16 and no leading, its
            // top is 18 above r.top. The values below share this top, so they align with the name.
            top = r.top - (m.height + m.externalLeading + 2);
            dc->SetTextColor(k == selected_ ? RGB(255, 255, 255) : SysColor(2));
            dc->TextOut(r.left + kIndent + 2, top, std::string(NameOf(c)));
        }
        const MinuteSeries& s = pane.series;
        // Without any minute there is no last price, so the pane shows its name alone.
        if (s.count <= 0) continue;
        // Widened to 64 bits because the price is multiplied by 100 below, which would overflow 32
        // bits above 21474836.
        const std::int64_t v = s.price[std::size_t(s.count - 1)];
        const std::int64_t ref = s.reference;
        const std::int64_t d = pane.divisor;
        const Color color = SysColor(MoveColorId(v, ref));
        dc->SetTextColor(color);
        if (d != 0) {
            // The price is brought to hundredths: 12345 with divisor 1000 gives 1234, the rest
            // being cut. The positions are shares of the width right of the indent.
            DrawHeadlineNumber(dc, r.left + kIndent + (w - kIndent) / 2, top, SplitHundredths(v * 100 / d), valueFont);
            // The size of the move and its direction are passed separately, so rises and falls are
            // cut the same way.
            DrawHeadlineChange(dc, r.left + kIndent + (w - kIndent) * 11 / 16, top, std::llabs(v - ref) * 100 / d,
                               v > ref ? 1 : v < ref ? -1 : 0, valueFont, color);
        }
        char volume[32];
        // Day volume in whole lots: 1234 with a lot of 100 shows 12.
        std::snprintf(volume, sizeof volume, "%ld", long(s.lastCumulative / std::max(1, pane.lot)));
        FontScope font(dc, valueFont);
        dc->SetTextColor(SysColor(84));
        const int x = r.left + kIndent + (w - kIndent) * 15 / 16;
        // Right-aligned: the text ends at x, so a growing volume extends to the left.
        dc->TextOut(x - dc->GetTextExtent(volume).cx, top, volume);
    }
}
