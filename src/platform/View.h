#pragma once
// A view: a page window inside the frame that draws its content in OnDraw and
// becomes the frame's active view when clicked. Views own themselves: they
// are deleted when their window is destroyed.

#include "platform/Wnd.h"

namespace platform {

class Document;

class View : public Wnd {
    DECLARE_DYNAMIC(View)
public:
    View();

    Document* GetDocument() const { return document_; }
    void SetDocument(Document* document) { document_ = document; }

    virtual void OnInitialUpdate() {}
    virtual void OnActivateView(bool activate, View* activated, View* deactivated);
    virtual void OnPrepareDC(Dc& dc);
    virtual void OnDraw(Dc& dc) = 0;

protected:
    void OnPaint(Dc& dc) override;
    bool OnEraseBkgnd(Dc& dc) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    Document* document_ = nullptr;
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
