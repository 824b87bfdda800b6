/*
 * Creates and replaces the views in the splitter's cells and frames the active page in red.
 * ReplaceView measures the old pane, destroys it and hands the measured size to CreateView, so the
 * new view inherits the cell's size. The active page is not remembered here: border drawing asks
 * the main frame for its rectangle.
 */
#include "frame/MwSplitWnd.h"

#include "frame/MainFrame.h"
#include "platform/Brush.h"
#include "platform/Dc.h"
#include "platform/View.h"

using namespace platform;

namespace {

// A window more than this much wider than its client area carries a
// vertical scroll bar, whose width the replacement gets back.
constexpr int kScrollBarSlack = 2;
constexpr int kScrollBarWidth = 17;

}  // namespace

CMwSplitWnd::CMwSplitWnd() {
    cxSplitter_ = cySplitter_ = kBarSize;
    cxSplitterGap_ = cySplitterGap_ = kBarSize;
}

View* CMwSplitWnd::CreateView(int row, int column, int width, int height, const RuntimeClass* viewClass,
                              Document* document) {
    Wnd* wnd = SplitterWnd::CreateView(row, column, viewClass, Size{width, height}, document);
    auto* view = dynamic_cast<View*>(wnd);
    // A window that is not a View is destroyed at once, because the caller gets null and could not
    // reach it.
    if (wnd && !view) wnd->DestroyWindow();
    return view;
}

View* CMwSplitWnd::ReplaceView(int row, int column, const RuntimeClass* viewClass, Document* document) {
    int width = 0;
    int height = 0;
    if (Wnd* old = GetPane(row, column)) {
        const Rect window = old->GetWindowRect();
        const Rect client = old->GetClientRect();
        width = client.Width();
        // With a client 200 wide, a 217 window gives 217, while a 202 window is within the slack
        // and gives 200.
        if (window.Width() > client.Width() + kScrollBarSlack) width += kScrollBarWidth;
        height = client.Height();
        if (auto* view = dynamic_cast<View*>(old)) view->SetDocument(nullptr);
        // Emptied first, so the splitter holds no pointer to a destroyed window.
        SetPane(row, column, nullptr);
        old->DestroyWindow();
    }
    View* view = CreateView(row, column, width, height, viewClass, document);
    if (view) RecalcLayout();
    return view;
}

void CMwSplitWnd::OnDrawSplitter(Dc* dc, ESplitType type, const Rect& rect) {
    if (dc && type == splitBorder) {
        Rect active;
        auto* frame = dynamic_cast<CMainFrame*>(FrameWnd::MainFrame());
        if (frame && frame->GetActivePaneRect(active, this) && active == rect) {
            const Brush red(kActiveFrameColor);
            Rect r = rect;
            dc->FrameRect(r, red);
            // The second frame, one pixel further in, makes the line two pixels thick.
            r.Deflate(1, 1);
            dc->FrameRect(r, red);
            return;
        }
    }
    SplitterWnd::OnDrawSplitter(dc, type, rect);
}
