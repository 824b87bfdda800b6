#include "page/BasePageView.h"

#include "platform/Dc.h"
#include "platform/FrameWnd.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CBasePageView, View)

bool CBasePageView::OnKeyCommand(UINT, UINT, UINT) { return false; }

void CBasePageView::OnDraw(Dc&) {}

void CBasePageView::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    if (OnKeyCommand(vk, repeat, flags)) return;
    if (FrameWnd* frame = FrameWnd::MainFrame()) frame->SendMessage(WM_KEYDOWN, vk, kForwardedKeyFlags);
}

void CBasePageView::OnSysKeyDown(UINT vk, UINT repeat, UINT flags) {
    // F10 arrives as a system key; the page treats it as any other key.
    if (vk == VK_F10) OnKeyDown(vk, repeat, flags);
}

void CBasePageView::OnChar(UINT ch, UINT, UINT) {
    if (FrameWnd* frame = FrameWnd::MainFrame()) frame->SendMessage(WM_CHAR, ch, kForwardedKeyFlags);
}
