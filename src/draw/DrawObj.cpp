/*
 * Gives page objects their default storing, picking, moving and repainting. Handles, hit test and
 * tracker all derive from position, while bounds tells the page which area to repaint. SetSize and
 * MoveHandleTo both end in MoveTo, which checks the minimum size and repaints the old and the new
 * place. AcceptsReply screens replies for the subclasses, and RepaintAfterData repaints once new
 * data is in.
 */
#include "draw/DrawObj.h"

#include "page/BasePageView.h"
#include "platform/Archive.h"
#include "platform/Dc.h"
#include "session/ByteReader.h"
#include "session/WireRecords.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CDrawObj, Object)

namespace {

// The right and bottom edges lie outside, so rectangles that merely share an edge never both hold
// the same point.
bool Holds(const Rect& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

}  // namespace

CDrawObj::CDrawObj() = default;

CDrawObj::CDrawObj(const Rect& rect) : bounds(rect), position(rect) {}

CDrawObj::~CDrawObj() = default;

// Reading must take the fields in exactly the order they are written. bounds is not stored but set
// from position, and key, kind and acceptsTools are not part of this record.
void CDrawObj::Serialize(Archive& ar) {
    if (ar.IsStoring()) {
        ar << std::int32_t(position.left) << std::int32_t(position.top) << std::int32_t(position.right)
           << std::int32_t(position.bottom) << minWidth << minHeight << style;
        return;
    }
    document = ar.GetDocument();
    std::int32_t l = 0, t = 0, r = 0, b = 0;
    ar >> l >> t >> r >> b >> minWidth >> minHeight >> style;
    position = Rect{l, t, r, b};
    bounds = position;
}

int CDrawObj::GetHandleCount() { return 8; }

// Handles run clockwise from 1 at the top left: odd numbers are corners, even ones the middles of
// edges. Any other number gives the top left corner.
Point CDrawObj::GetHandle(int handle) {
    const Rect& r = position;
    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    switch (handle) {
        case 2: return {cx, r.top};
        case 3: return {r.right, r.top};
        case 4: return {r.right, cy};
        case 5: return {r.right, r.bottom};
        case 6: return {cx, r.bottom};
        case 7: return {r.left, r.bottom};
        case 8: return {r.left, cy};
        default: return {r.left, r.top};
    }
}

Cursor CDrawObj::GetHandleCursor(int handle) {
    switch (handle) {
        case 1: case 5: return Cursor::SizeNWSE;
        case 2: case 6: return Cursor::SizeNS;
        case 3: case 7: return Cursor::SizeNESW;
        case 4: case 8: return Cursor::SizeWE;
        default: return Cursor::None;
    }
}

void CDrawObj::OnData(ReplyBytes, CBasePageView*) {}

void CDrawObj::Draw(Dc*, const Rect&) {}

void CDrawObj::DrawTracker(Dc* dc, int state, const Rect& clip) {
    if (!dc || !Intersects(clip) || !(style & kShowHandles) || (state != 1 && state != 2)) return;
    for (int h = 1; h <= GetHandleCount(); ++h) {
        const Point p = GetHandle(h);
        // Inverting needs no saved background: drawing the same squares a second time restores the
        // pixels.
        dc->InvertRect(Rect{p.x - 2, p.y - 2, p.x + 3, p.y + 3});
    }
}

bool CDrawObj::SetSize(Size size, CBasePageView* page) {
    return MoveTo(Rect{position.left, position.top, position.left + size.cx, position.top + size.cy}, page);
}

bool CDrawObj::MoveTo(const Rect& rect, CBasePageView* page) {
    if (rect == position || rect.Width() < minWidth || rect.Height() < minHeight) return false;
    if (page) {
        // The page repaints what bounds covers, so the old place must be invalidated before
        // position changes and the new one after it.
        bounds = position;
        page->InvalidateObject(this);
        position = rect;
        bounds = rect;
        page->InvalidateObject(this);
        return true;
    }
    Invalidate();
    position = rect;
    Invalidate();
    return true;
}

int CDrawObj::HitTest(int x, int y, CBasePageView* page, int selected) {
    // The meaning of the result depends on selected: with 0, a 1 means the body was hit; otherwise
    // it is the number of the handle hit, so 1 is the top left handle. Where handles overlap, the
    // lowest number wins.
    if (selected == 0) return Holds(position, x, y) ? 1 : 0;
    for (int h = 1; h <= GetHandleCount(); ++h)
        if (Holds(GetHandleRect(h, page), x, y)) return h;
    return 0;
}

bool CDrawObj::OnToolMouse(int, int, CBasePageView*, int) { return false; }

bool CDrawObj::Intersects(const Rect& rect) {
    // DrawTracker asks this method too, so an object that cannot be picked shows no handles
    // either.
    if (style & kNotPickable) return false;
    Rect a = position;
    Rect b = rect;
    a.Normalize();
    b.Normalize();
    return !a.Intersect(b).IsEmpty();
}

bool CDrawObj::MoveHandleTo(int handle, int x, int y, CBasePageView* page) {
    // Only the edges the handle touches change. Handle 4 moves the right edge and ignores y, and
    // MoveTo may still refuse the result as too small.
    Rect r = position;
    switch (handle) {
        case 2: r.top = y; break;
        case 3: r.right = x; r.top = y; break;
        case 4: r.right = x; break;
        case 5: r.right = x; r.bottom = y; break;
        case 6: r.bottom = y; break;
        case 7: r.left = x; r.bottom = y; break;
        case 8: r.left = x; break;
        default: r.left = x; r.top = y; break;
    }
    return MoveTo(r, page);
}

void CDrawObj::OnDblClk(int, CBasePageView*) {}

// The object must come from new, and no caller may touch it after this call.
void CDrawObj::Remove() { delete this; }

bool CDrawObj::OnKeyDown(UINT, UINT, UINT, CBasePageView*) { return false; }

Rect CDrawObj::GetHandleRect(int handle, CBasePageView* page) {
    // The square is built in device units and then converted back, so it keeps its size in pixels
    // whatever the page's scale. Without a page the point is used unconverted.
    Point p = GetHandle(handle);
    if (page) page->LPtoDPPoint(p);
    Rect r{p.x - 3, p.y - 3, p.x + 3, p.y + 3};
    if (page) page->DPtoLPRect(r);
    return r;
}

void CDrawObj::Invalidate() { CBasePageView::UpdatePagesOf(document, CBasePageView::kHintObjectChanged, this); }

std::uint16_t CDrawObj::ReplyType(ReplyBytes reply) { return ByteReader(reply).U16(0).value_or(0); }

std::uint16_t CDrawObj::ReplySequence(ReplyBytes reply) { return ByteReader(reply).U16(2).value_or(0); }

bool CDrawObj::AcceptsReply(ReplyBytes reply, const CBasePageView* page, std::uint16_t type, std::uint16_t typeMask) {
    // The length must be checked first, because ReplySequence gives 0 for a reply too short to
    // hold the number, and that could equal the last request.
    if (!page || reply.size() < sizeof(REPLYHEAD)) return false;
    if (ReplySequence(reply) != page->LastRequest()) return false;
    // With mask 0xFF00 and type 0x0500, a reply of type 0x0501 passes. Bits of type outside the
    // mask would make every reply fail.
    return (ReplyType(reply) & typeMask) == type;
}

void CDrawObj::RepaintAfterData(CBasePageView* page) {
    bounds = position;
    if (page) page->InvalidateObject(this);
}
