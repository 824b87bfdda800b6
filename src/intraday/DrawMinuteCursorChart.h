#pragma once
// What the minute charts with a cursor share: a cursor line over their
// panels with an info box beside it, moved by the cursor keys, a press on a
// panel and a drag along it. The charts give their panels, their point
// count and the info box's values.

#include <array>
#include <cstdint>

#include "draw/DrawObj.h"

class CDrawInfoBox;
class CDrawMinuteBase;

class CDrawMinuteCursorChart : public CDrawObj {
public:
    using CDrawObj::CDrawObj;

    int HitTest(int x, int y, CBasePageView* page, int selected) override;
    bool MoveHandleTo(int handle, int x, int y, CBasePageView* page) override;
    bool OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags, CBasePageView* page) override;
    platform::Cursor GetHandleCursor(int handle) override;
    // Moves the cursor to point `index` (-1 hides it and the info box).
    void SetCursor(int index, CBasePageView* page);

    CDrawInfoBox* InfoBox() const { return infoBox_; }
    int CursorIndex() const { return cursorIndex_; }
    bool CursorShown() const { return cursorShown_ != 0; }

protected:
    // The price, volume and lower panel (null when there is none).
    virtual std::array<CDrawMinuteBase*, 3> CursorPanels() const = 0;
    // The points the cursor can stand on.
    virtual int CursorPoints() const = 0;
    virtual void SetLowerCursor(int, CBasePageView*, platform::Dc*) {}
    // The info box's values for the cursor's point.
    virtual void UpdateInfoBox(platform::Dc* dc, CBasePageView* page) = 0;

    void DrawCursorLine(platform::Dc* dc) const;

    CDrawInfoBox* infoBox_ = nullptr;
    std::int32_t cursorShown_ = 0;
    std::int32_t cursorIndex_ = -1;

private:
    CDrawMinuteBase* PanelAt(int x, int y) const;
    void MoveCursorToHit(CDrawMinuteBase* panel, int x, int y, CBasePageView* page);

    CDrawMinuteBase* dragPanel_ = nullptr;
};
