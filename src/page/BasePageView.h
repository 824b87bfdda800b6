#pragma once
// The base of every page a pane can show. Keys and characters the page does
// not use go on to the main frame's keyboard entry.

#include "platform/View.h"

class CBasePageView : public platform::View {
    DECLARE_DYNCREATE(CBasePageView)
public:
    // The long parameter of keys and characters handed to the frame.
    static constexpr platform::LPARAM kForwardedKeyFlags = platform::LPARAM(0xFFFF0000);

    // Offers a key to the page; true when the page used it.
    virtual bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags);

    void OnDraw(platform::Dc& dc) override;

protected:
    void OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void OnSysKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void OnChar(platform::UINT ch, platform::UINT repeat, platform::UINT flags) override;
};
