/*
 * Helpers for charts made of several indicator panes under one title strip and one cursor. The
 * list functions pass a spacing, a bar set or a cursor position to each pane and skip empty slots;
 * where panes answer with a need, the largest wins. The others turn arrow keys into a cursor bar,
 * keep the info box in step with the cursor and the chart's position, and draw the title and axis.
 * Drawing helpers borrow the caller's context and put back the objects they select.
 */
#include "analysis/ChartPanes.h"

#include <algorithm>
#include <cstring>

#include "analysis/DrawIndicatorPane.h"
#include "draw/DrawInfoBox.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/FrameWnd.h"
#include "platform/Messages.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"

using namespace platform;

namespace panes {

int TitleHeight(CBasePageView* page, Font* font) {
    std::unique_ptr<Dc> dc = page ? page->GetDC() : nullptr;
    // Without a page context a tiny recording one stands in, so a height can be measured before
    // there is anything to draw on.
    if (!dc) dc = std::make_unique<RecordingDc>(1, 1);
    Font* previous = font ? dc->SelectObject(font) : nullptr;
    const TextMetrics m = dc->GetTextMetrics();
    if (previous) dc->SelectObject(previous);
    return m.height + m.externalLeading + 2;
}

std::unique_ptr<Dc> PageDc(CBasePageView* page) {
    if (!page) return nullptr;
    std::unique_ptr<Dc> dc = page->GetDC();
    if (dc) page->OnPrepareDC(*dc);
    return dc;
}

bool CursorAllowed(CBasePageView* page) { return !page || page->CrossHair(); }

int ContractDivisor(const CODEINFO& contract, int& decimals, int& flags) {
    CMainFrame* frame = dynamic_cast<CMainFrame*>(FrameWnd::MainFrame());
    // With no main frame the divisor is 1 and decimals and flags are not written, so callers
    // should set them beforehand.
    if (!frame) return 1;
    CONTRACTKEY key;
    key.market = contract.market;
    std::memcpy(key.code, contract.code, sizeof key.code);
    return frame->GetContractDivisor(key, &decimals, &flags);
}

int SetBarSpacing(PaneList list, int spacing, CBasePageView* page) {
    int needed = 0;
    for (CDrawIndicatorPane* pane : list)
        if (pane) needed = std::max(needed, pane->SetBarSpacing(spacing, page));
    return needed;
}

int BarsNeeded(PaneList list) {
    int needed = 0;
    for (CDrawIndicatorPane* pane : list)
        if (pane) needed = std::max(needed, pane->GetBarsNeeded());
    return needed;
}

void SetBars(PaneList list, const BARSET& set, CBasePageView* page) {
    for (CDrawIndicatorPane* pane : list)
        if (pane) pane->SetBars(&set, page);
}

void FollowCursor(PaneList list, int cursorBar, bool placed, CBasePageView* page) {
    for (CDrawIndicatorPane* pane : list) {
        if (!pane) continue;
        // A placed cursor is only recorded in the pane; otherwise the pane's own SetCursorBar
        // handles the change.
        if (placed) pane->cursorBar = cursorBar;
        else pane->SetCursorBar(cursorBar, page, nullptr);
    }
}

void SetCursorBar(PaneList list, int bar, CBasePageView* page, Dc* dc) {
    for (CDrawIndicatorPane* pane : list)
        if (pane) pane->SetCursorBar(bar, page, dc);
}

void ShowCursor(int bar, int& cursorShown, CDrawInfoBox* infoBox, CBasePageView* page) {
    if (bar < 0) {
        cursorShown = 0;
        if (infoBox) infoBox->Show(false, page);
    } else if (!cursorShown && CursorAllowed(page)) {
        cursorShown = 1;
        if (infoBox) infoBox->Show(true, page);
    }
}

void DrawCursorLine(Dc* dc, int x, int top, int bottom) {
    Pen pen(PS_SOLID, 1, SysColor(73));
    Pen* previous = dc->SelectObject(&pen);
    // XOR drawing makes a second call with the same coordinates erase the line, so each drawn line
    // must be matched by exactly one erasing call.
    const int oldRop = dc->SetROP2(R2_XORPEN);
    dc->MoveTo(x, top);
    dc->LineTo(x, bottom);
    dc->SetROP2(oldRop);
    dc->SelectObject(previous);
}

// Answers the bar the cursor should move to; none means a step left of bar 0 with the view already
// at the start. With 80 grid columns Ctrl steps 20 bars: from bar 3 to the left gives none, or bar
// 0 if the view starts later. A hidden cursor enters at the last visible bar for left and the
// first for any other key.
std::optional<int> ArrowTarget(UINT vk, int cursor, bool shown, int count, const CDrawIndicatorPane* pricePane) {
    const int f = pricePane ? pricePane->firstVisible : 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const int quarter = pricePane ? std::max(1, pricePane->gridCount / 4) : 1;
    int d = cursor;
    if (vk == VK_LEFT) {
        if (shown) {
            d -= ctrl ? quarter : 1;
            if (d < 0) {
                if (f == 0) return std::nullopt;
                d = 0;
            }
        } else if (count > 0 && pricePane) {
            // The view may reach past the data: from bar 20 with 80 columns and 60 bars, the last
            // visible one is min(60, 100) − 1 = 59.
            d = std::min(count, f + pricePane->gridCount) - 1;
        }
    } else {
        if (shown) d = std::min(d + (ctrl ? quarter : 1), count - 1);
        else if (count > 0) d = f;
    }
    return d;
}

// Take this before the chart moves and give it to PlaceInfoBox afterwards: a box at 130 in a chart
// at 100 has offset 30 and lands at 230 when the chart goes to 200.
Point InfoBoxOffset(const CDrawInfoBox* infoBox, const Rect& position) {
    return infoBox ? Point{infoBox->position.left - position.left, infoBox->position.top - position.top} : Point{};
}

void PlaceInfoBox(CDrawInfoBox* infoBox, const Rect& rect, Point offset, CBasePageView* page) {
    if (!infoBox) return;
    const int left = rect.left + offset.x, top = rect.top + offset.y;
    infoBox->MoveTo(Rect{left, top, left + 1, top + 1}, page);
}

Rect FillTitleStrip(Dc* dc, const Rect& position, int priceTop) {
    // The inset of one pixel spares the frame around the title. An empty strip is returned but not
    // filled.
    const Rect strip{position.left + 1, position.top + 1, position.right - 1, priceTop - 1};
    if (!strip.IsEmpty()) dc->FillSolidRect(strip, SysColor(55));
    return strip;
}

void DrawTitleText(Dc* dc, const std::string& text, const Rect& strip, const Rect& position, int titleHeight,
                   Font* font, Color colour) {
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(colour);
    Font* previous = font ? dc->SelectObject(font) : nullptr;
    Rect box{strip.left + 2, position.top + 1, strip.right, position.top + titleHeight};
    // DT_NOPREFIX keeps an ampersand in a title as a character instead of underlining the next
    // one.
    dc->DrawText(text, box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    if (previous) dc->SelectObject(previous);
    dc->SetBkMode(oldMode);
}

// Holds the axis pen and font selected for the object's lifetime, so the context must outlive it.
// The text colour is not restored.
AxisStyle::AxisStyle(Dc* context) : dc(context), pen(PS_SOLID, 1, SysColor(16)) {
    oldMode = dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(SysColor(82));
    previousFont = SysFont(21) ? dc->SelectObject(SysFont(21)) : nullptr;
    previousPen = dc->SelectObject(&pen);
}

AxisStyle::~AxisStyle() {
    // The old pen goes back before the member pen is destroyed, which happens after this body.
    dc->SelectObject(previousPen);
    if (previousFont) dc->SelectObject(previousFont);
    dc->SetBkMode(oldMode);
}

int AxisLabelStep(Dc* dc, const CDrawIndicatorPane& pricePane) {
    // Bars between labels: a sample 30 pixels wide at a spacing of 7 gives 30 / 7 = 4. The inner
    // minimum prevents division by zero, the outer one a step of 0.
    return std::max(1, dc->GetTextExtent("12345").cx / std::max(1, pricePane.barSpacing));
}

// Draws with whatever pen, font and text colour are selected, such as those an AxisStyle sets.
void DrawAxisMark(Dc* dc, int x, int top, const std::string& label) {
    dc->MoveTo(x, top);
    dc->LineTo(x, top + 5);
    dc->TextOut(x + 2, top + 2, label);
}

}  // namespace panes
