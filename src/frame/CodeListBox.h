#pragma once
// The floating list of matching codes that keyboard entry opens. It only
// presents and forwards: characters and keys go on to the owner, Enter and a
// double click become the owner's command with the list's id.

#include "platform/Controls.h"

class CCodeListBox : public platform::ListBox {
public:
    // Created as a hidden pop-up owned by `parent`, floating above it.
    bool Create(platform::UINT style, const platform::Rect& rect, platform::Wnd* parent, platform::UINT id);

protected:
    void OnChar(platform::UINT ch, platform::UINT repeat, platform::UINT flags) override;
    void OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void OnLButtonDblClk(platform::UINT flags, platform::Point p) override;
    void OnKillFocus(platform::Wnd* newWnd) override;
    // The list is hidden, never closed.
    void OnClose() override {}

private:
    void SendSelectCommand();
};
