#pragma once
// The empty page: the first view of the frame and the page of a pane whose
// page kind has no page class. It shows the colour of identifier 0 only.

#include "page/BasePageView.h"

class CBlankView : public CBasePageView {
    DECLARE_DYNCREATE(CBlankView)
public:
    void OnPrepareDC(platform::Dc& dc) override;
    void OnInitialUpdate() override;
    void OnDraw(platform::Dc& dc) override;
};
