#include "download/SelfdrawButton.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Font.h"

using namespace platform;

namespace {

constexpr Color kFace = RGB(0xC0, 0xC0, 0xC0);
constexpr Color kShadow = RGB(0x80, 0x80, 0x80);
constexpr Color kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr Color kBlack = RGB(0, 0, 0);

}  // namespace

void CSelfdrawButton::SetButton(UINT* selected, Font* font) {
    selected_ = selected;
    font_ = font;
    caption_ = GetText();
    Invalidate();
}

void CSelfdrawButton::DrawItem(const DrawItemInfo& info) {
    // Taking the focus selects the tab; the tab selected before is drawn again, closed.
    if (selected_ && (info.itemState & ODS_FOCUS) && *selected_ != info.ctlId) {
        const UINT before = *selected_;
        *selected_ = info.ctlId;
        if (Wnd* parent = GetParent())
            if (Wnd* old = parent->GetChildWindow(before)) old->Invalidate();
    }
    const bool selected = selected_ && *selected_ == info.ctlId;
    // A selected tab looks the same with or without the focus or a press.
    if (drawnSelected_ && selected && !(info.itemAction & ODA_DRAWENTIRE)) return;

    const int w = info.rcItem.Width(), h = info.rcItem.Height();
    if (w <= 0 || h <= 0) return;
    std::unique_ptr<Dc> memory = info.dc->CreateCompatibleDc();
    Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(*info.dc, w, h);
    Bitmap* oldBitmap = memory->SelectObject(&bitmap);
    Dc& dc = *memory;

    dc.FillSolidRect(Rect{0, 0, w, h}, kFace);
    dc.Draw3dRect(Rect{0, 0, w, h}, kBlack, kBlack);
    Font* font = font_ ? font_ : GetFont();
    Font* oldFont = font ? dc.SelectObject(font) : nullptr;
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(kFace);
    dc.SetTextColor(kBlack);
    Rect text{0, 0, w, h};
    dc.DrawText(caption_, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (font) dc.SelectObject(oldFont);
    // Light from the top left: two white lines inside the frame on the left
    // and on top, two grey ones down the right.
    dc.FillSolidRect(Rect{1, 1, 3, h}, kWhite);
    dc.FillSolidRect(Rect{1, 1, w - 1, 3}, kWhite);
    dc.FillSolidRect(Rect{w - 3, 1, w - 1, h}, kShadow);
    if (selected) {
        // Open at the bottom: the frame's bottom line goes, and the side
        // lines end in the panel's white edge.
        dc.FillSolidRect(Rect{3, h - 1, w - 3, h}, kFace);
        dc.SetPixel(0, h - 1, kWhite);
        dc.SetPixel(w - 1, h - 1, kWhite);
    } else {
        // Behind the selected tab: the panel's edge runs across its foot.
        dc.FillSolidRect(Rect{0, h - 3, w, h - 2}, kBlack);
        dc.FillSolidRect(Rect{0, h - 2, w, h}, kWhite);
    }
    info.dc->BitBlt(info.rcItem.left, info.rcItem.top, w, h, memory.get(), 0, 0, SRCCOPY);
    memory->SelectObject(oldBitmap);
    drawnSelected_ = selected;
}
