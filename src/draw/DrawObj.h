#pragma once
// The common base of everything visible on a page: tables, text lists, text
// blocks, titles, chart panels and panes. An object is a rectangle in page
// coordinates that paints itself, may take part of each reply that reaches
// its page, and can be picked, moved and resized when the page is edited.
// Subclasses keep the virtual operations below in this order and add their
// own after them.

#include <cstdint>
#include <span>

#include "platform/Object.h"
#include "platform/Types.h"
#include "platform/Wnd.h"

namespace platform {
class Archive;
class Dc;
class Document;
}  // namespace platform

class CBasePageView;

// A reply or push as the page offers it: the whole payload, REPLYHEAD first.
using ReplyBytes = std::span<const std::uint8_t>;

class CDrawObj : public platform::Object {
    DECLARE_DYNCREATE(CDrawObj)
public:
    // Behaviour bits of the style's low byte; 0x10..0x80 and the high byte
    // belong to the subclasses.
    static constexpr std::uint16_t kSizable = 0x01;
    static constexpr std::uint16_t kMovable = 0x02;
    static constexpr std::uint16_t kShowHandles = 0x04;
    static constexpr std::uint16_t kNotPickable = 0x08;

    // Mouse codes of OnToolMouse.
    static constexpr int kToolPressed = 256;
    static constexpr int kToolReleased = 512;
    static constexpr int kToolDragged = 1025;

    // The value of HitTest's `selected` for the drawing-tool test.
    static constexpr int kToolHitTest = -100;

    CDrawObj();
    explicit CDrawObj(const platform::Rect& position);
    ~CDrawObj() override;

    virtual void Serialize(platform::Archive& ar);
    virtual int GetHandleCount();
    virtual platform::Point GetHandle(int handle);
    virtual platform::Cursor GetHandleCursor(int handle);
    // Every object sees every reply of its page; each takes only what carries
    // the page's last request number and a type it handles (AcceptsReply).
    virtual void OnData(ReplyBytes reply, CBasePageView* page);
    virtual void Draw(platform::Dc* dc, const platform::Rect& clip);
    virtual void DrawTracker(platform::Dc* dc, int state, const platform::Rect& clip);
    virtual bool SetSize(platform::Size size, CBasePageView* page);
    virtual bool MoveTo(const platform::Rect& rect, CBasePageView* page);
    virtual int HitTest(int x, int y, CBasePageView* page, int selected);
    virtual bool OnToolMouse(int x, int y, CBasePageView* page, int code);
    virtual bool Intersects(const platform::Rect& rect);
    virtual bool MoveHandleTo(int handle, int x, int y, CBasePageView* page);
    virtual void OnDblClk(int hit, CBasePageView* page);
    virtual void Remove();
    virtual bool OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags, CBasePageView* page);

    // The handle's 7x7-pixel hit square in page coordinates.
    platform::Rect GetHandleRect(int handle, CBasePageView* page);
    // Tells the document's views that this object changed (hint 1).
    void Invalidate();

    // The first two rules of taking a reply: the sequence number (bytes 2-3)
    // equals the page's last request number, and the type (bytes 0-1) masked
    // with typeMask equals type. A reply too short for its head is refused.
    static bool AcceptsReply(ReplyBytes reply, const CBasePageView* page, std::uint16_t type,
                             std::uint16_t typeMask = 0xFFFF);
    static std::uint16_t ReplyType(ReplyBytes reply);
    static std::uint16_t ReplySequence(ReplyBytes reply);

    // Fields in the order the object's record keeps them.
    platform::Document* document = nullptr;  // set when a page adds the object
    platform::Rect bounds;                   // what the page repaints for this object
    std::int32_t minWidth = 0;               // MoveTo refuses narrower rectangles
    std::int32_t minHeight = 0;              // MoveTo refuses lower rectangles
    std::uint16_t style = 0;
    std::int32_t key = 0;                    // subclass value; content tables: the contract position
    platform::Rect position;                 // where the object lies on the page
    char kind = 0;                           // subclass kind; charts keep their chart kind here
    std::uint8_t acceptsTools = 0;           // chart panes that take line-drawing tools

protected:
    // Repaints the object's area after new data: bounds := position.
    void RepaintAfterData(CBasePageView* page);
};
