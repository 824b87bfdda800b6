/*
 * Puts an HTML view in the place of a dialog's static control and takes over its navigation. Each
 * link is cancelled first and then sorted by prefix, without regard to case; commands and paging
 * keys travel to the parent as WM_COMMAND messages.
 */
#include "news/HtmlCtrl.h"

#include "platform/Codec.h"
#include "platform/HtmlView.h"
#include "platform/Messages.h"
#include "resource/ResourceIds.h"

using namespace platform;

bool CHtmlCtrl::CreateOverStatic(UINT id, Dialog* parent) {
    if (!parent) return false;
    Control* placeholder = parent->GetDlgItem(id);
    if (!dynamic_cast<Static*>(placeholder)) return false;
    // The rectangle is read while the static still exists; destroying it then frees the id for the
    // new control.
    const Rect rect = parent->ItemRect(id);
    placeholder->DestroyWindow();
    return Create(parent, rect, WS_CHILD | WS_VISIBLE, id);
}

void CHtmlCtrl::OnBeforeNavigate(const std::string& url, bool& cancel) {
    // Whatever the link, the story stays where it is.
    cancel = true;
    auto begins = [&](const char* prefix) {
        const std::string_view p(prefix);
        return url.size() >= p.size() && EqualsNoCase(std::string_view(url).substr(0, p.size()), p);
    };
    if (begins("app:")) OnAppLink(url.substr(4));
    else if (begins("http://") || begins("https://")) OpenUrl(url);
}

void CHtmlCtrl::OnAppLink(const std::string&) {}

void CMyHtmlCtrl::OnAppLink(const std::string& rest) {
    if (EqualsNoCase(rest, "ok") && GetParent()) GetParent()->SendMessage(WM_COMMAND, IDOK, 0);
}

bool CMyHtmlCtrl::OnViewKey(UINT vk) {
    if (vk != VK_PRIOR && vk != VK_NEXT) return false;
    // Sent even for a key the page cannot act on; the key counts as handled either way.
    if (GetParent()) GetParent()->SendMessage(WM_COMMAND, vk == VK_PRIOR ? ID_NEWS_HTML_PREVIOUS : ID_NEWS_HTML_NEXT, 0);
    return true;
}
