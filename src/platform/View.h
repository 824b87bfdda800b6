#pragma once
// A view: a page window inside the frame that draws its content in OnDraw and
// becomes the frame's active view when clicked. Views own themselves: they
// are deleted when their window is destroyed.

#include <memory>

#include "platform/Wnd.h"

namespace platform {

class Document;
struct PrintInfo;

class View : public Wnd {
    DECLARE_DYNAMIC(View)
public:
    View();
    ~View() override;

    Document* GetDocument() const { return document_; }
    void SetDocument(Document* document) { document_ = document; }

    virtual void OnInitialUpdate() {}
    virtual void OnActivateView(bool activate, View* activated, View* deactivated);
    virtual void OnPrepareDC(Dc& dc);
    virtual void OnDraw(Dc& dc) = 0;
    // A change of the document reached this view; hint and object say what.
    virtual void OnUpdate(View* sender, LPARAM hint, Object* object);

    // Scrolling. A view scrolls only over the part of its total size that
    // does not fit the client area; with a total no larger than the client
    // nothing moves.
    void SetScrollSizes(int mapMode, Size total, Size page = {}, Size line = {});
    Size GetTotalSize() const { return totalSize_; }
    bool HasScrollSizes() const { return scrollSizesSet_; }
    Point GetScrollPosition() const { return scrollPos_; }
    // Whether the bar of that side (SB_HORZ, SB_VERT) shows.
    bool HasScrollBar(int bar) const;
    // Scrolls by `amount` within the range; true when it could move (or,
    // with doScroll false, would move).
    virtual bool OnScrollBy(Size amount, bool doScroll = true);
    // Scrolls by a horizontal and a vertical scroll-bar code at once (SB_*;
    // SB_LINEUP, 0, is also one line left), as keys do that move the page
    // both ways; true when it moved.
    bool OnScroll(UINT horizontalCode, UINT verticalCode, bool doScroll = true);

    // Printing: the print command (ID_FILE_PRINT) runs OnPreparePrinting
    // (false cancels), OnBeginPrinting, then for every page OnPrepareDC and
    // OnPrint on a printer context, then OnEndPrinting. The preparation with
    // print information ends the job after page 1 unless the view knows its
    // length; a view that prints more pages keeps the flag set itself.
    virtual bool OnPreparePrinting() { return true; }
    virtual void OnBeginPrinting(Dc&) {}
    virtual void OnPrepareDC(Dc& dc, PrintInfo* info);
    virtual void OnPrint(Dc& dc) { OnDraw(dc); }
    virtual void OnPrint(Dc& dc, PrintInfo*) { OnPrint(dc); }
    virtual void OnEndPrinting(Dc&) {}
    // Runs the print loop; false when cancelled or the output failed.
    bool OnFilePrint();

protected:
    // The view's own bars scroll it by lines and pages.
    void OnVScroll(UINT code, UINT pos, Wnd* bar) override;
    void OnHScroll(UINT code, UINT pos, Wnd* bar) override;

    void OnPaint(Dc& dc) override;
    bool OnEraseBkgnd(Dc& dc) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    struct ScrollBars;
    // Shows a bar on each side whose total exceeds the client area, with its
    // thumb where the view is scrolled to.
    void UpdateScrollBars();

    Document* document_ = nullptr;
    std::unique_ptr<ScrollBars> bars_;
    Size totalSize_;
    Size pageSize_;
    Size lineSize_;
    Point scrollPos_;
    bool scrollSizesSet_ = false;
};

// The document of the single-document application; it holds no data.
class Document : public CmdTarget {
    DECLARE_DYNAMIC(Document)
public:
    virtual void SetTitle(const std::string& title) { title_ = title; }
    const std::string& GetTitle() const { return title_; }

private:
    std::string title_;
};

}  // namespace platform
