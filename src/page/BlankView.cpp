#include "page/BlankView.h"

#include "platform/Brush.h"
#include "platform/Dc.h"
#include "resource/SysControl.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CBlankView, CBasePageView)

// The text mapping stays: a blank page has nothing to scale.
void CBlankView::OnPrepareDC(Dc&) {}

// No scroll sizes: the page never lays anything out.
void CBlankView::OnInitialUpdate() {}

void CBlankView::OnDraw(Dc& dc) {
    Brush brush(SysColor(0));
    dc.FillRect(GetClientRect(), brush);
}
