#pragma once
// The HTML control of the news window: an HTML view put where a static
// control of its dialog was. Links beginning "app:" are the window's own
// commands; web links open in the user's browser; others are ignored.

#include "platform/Dialog.h"
#include "platform/HtmlView.h"

class CHtmlCtrl : public platform::HtmlView {
public:
    // Replaces the static control `id` of `parent` by this control, same
    // place, same id. False when the dialog has no such control.
    bool CreateOverStatic(platform::UINT id, platform::Dialog* parent);

protected:
    void OnBeforeNavigate(const std::string& url, bool& cancel) override;
    // The rest of an "app:" link.
    virtual void OnAppLink(const std::string& rest);
};

// The news window's control: "app:ok" hides the window; Page Up and Page
// Down ask the owner page for the newer or older story.
class CMyHtmlCtrl : public CHtmlCtrl {
protected:
    void OnAppLink(const std::string& rest) override;
    bool OnViewKey(platform::UINT vk) override;
};
