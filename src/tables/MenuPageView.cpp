/*
 * Shows one level of the text menu at a time as a list and moves through the menu tree by
 * rebuilding that list. The first update takes the resource menu as root; after that currentMenu
 * points at the level on display and path holds the positions that lead to it. Entering a submenu
 * and going back change both and then rebuild, so the two must stay in step. The menu pointers own
 * nothing: they point into the definition FindMenu returned, which has to outlive the page.
 */
#include "tables/MenuPageView.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "draw/DrawList.h"
#include "frame/MainFrame.h"
#include "platform/Messages.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "tables/ScrollKeys.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CMenuPageView, CBasePageView)

namespace {

constexpr int kListFont = 2;
constexpr int kListColor = 80;
constexpr std::size_t kMaxSpecBytes = 127;
constexpr const char* kNoTitle = "   ";

struct FlagWord {
    const char* word;
    std::uint16_t bit;
};

constexpr FlagWord kFlagWords[] = {
    {"CUR", CDrawList::kCur}, {"INV", CDrawList::kInv}, {"CDF", CDrawList::kCdf}, {"MUL", CDrawList::kMul},
    {"COL", CDrawList::kCol}, {"CEN", CDrawList::kCen}, {"VCE", CDrawList::kVce}, {"RHF", CDrawList::kRhf},
};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// Empty pieces are kept, so a position keeps its meaning: "2;;CUR" gives "2", "" and "CUR". The
// last piece is stored before the return, so even empty text yields one element, which
// ParseListSpec counts on when it reads parts[0].
std::vector<std::string> SplitAtSemicolons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(';', begin);
        parts.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) return parts;
        begin = end + 1;
    }
}

}  // namespace

CMenuPageView::CMenuPageView() = default;

CMenuPageView::ListSpec CMenuPageView::ParseListSpec(const std::string& text) {
    const std::vector<std::string> parts = SplitAtSemicolons(text.substr(0, kMaxSpecBytes));
    ListSpec spec;
    spec.columns = std::atoi(parts[0].c_str());
    if (parts.size() > 1) spec.rows = std::atoi(parts[1].c_str());
    if (parts.size() > 2) {
        std::string flags = parts[2];
        for (char& c : flags) c = char(std::toupper(static_cast<unsigned char>(c)));
        // Words are looked for anywhere in the upper-cased part, so no separator is needed:
        // "cur,inv" and "CURINV" both set kCur and kInv.
        for (const FlagWord& flag : kFlagWords)
            if (flags.find(flag.word) != std::string::npos) spec.style |= flag.bit;
    }
    // Blanks stand in only when the fourth part is absent; "2;10;;" has one, so its title is
    // empty.
    spec.title = parts.size() > 3 ? parts[3] : kNoTitle;
    return spec;
}

void CMenuPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    if (const MenuDef* menu = FindMenu(IDR_TEXT_MENU)) rootMenu = &menu->items;
    listFont = SysFont(kListFont);
    listColor = SysColor(kListColor);
    BuildMenuPage(0);
}

CDrawList* CMenuPageView::List() const {
    return objects_.empty() ? nullptr : dynamic_cast<CDrawList*>(objects_.front());
}

void CMenuPageView::BuildMenuPage(int select) {
    if (!currentMenu) currentMenu = rootMenu;
    static const std::vector<MenuItemDef> kEmpty;
    const std::vector<MenuItemDef>& menu = currentMenu ? *currentMenu : kEmpty;
    const ListSpec spec = ParseListSpec(menu.empty() ? std::string() : menu.front().text);
    titleText_ = spec.title;
    ClearObjects();
    const Rect client = GetLogicalClientRect();
    SetScrollSizes(MM_TEXT, Size{client.Width(), client.Height()});
    Invalidate(false);
    auto* list = new CDrawList(client, spec.columns, spec.rows, listFont, listColor, spec.style);
    std::vector<std::string> texts;
    // Item 0 is the layout, so list entry i is menu item i + 1; OnEnterItem and OnBack convert by
    // the same offset.
    for (std::size_t i = 1; i < menu.size(); ++i) texts.push_back(menu[i].text);
    AddObject(list);
    list->SetItems(texts, this);
    list->Select(select, this);
}

bool CMenuPageView::OnEnterItem() {
    CDrawList* list = List();
    if (!list || !currentMenu) return true;
    const int i = list->GetCurrentIndex();
    if (i < 0 || std::size_t(i) + 1 >= currentMenu->size()) return true;
    const MenuItemDef& item = (*currentMenu)[std::size_t(i) + 1];
    if (item.IsPopup()) {
        path.push_back(unsigned(i) + 1);
        currentMenu = &item.items;
        BuildMenuPage(0);
    } else if (item.id != 0) {
        if (Wnd* frame = FrameWnd::MainFrame()) frame->SendMessage(WM_COMMAND, WPARAM(item.id), 0);
    }
    return true;
}

// The parent level is found by walking the remaining path from the root. With path {2, 3}, 3 is
// popped, the walk follows step 2, and entry 3 - 1 = 2 of that list is selected. At the root it
// returns false, leaving the key unhandled.
bool CMenuPageView::OnBack() {
    if (path.empty() || !rootMenu) return false;
    const unsigned position = path.back();
    path.pop_back();
    const std::vector<MenuItemDef>* menu = rootMenu;
    for (unsigned step : path) {
        if (step >= menu->size() || !(*menu)[step].IsPopup()) break;
        menu = &(*menu)[step].items;
    }
    currentMenu = menu;
    BuildMenuPage(int(position) - 1);
    return true;
}

bool CMenuPageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    switch (vk) {
        case VK_RETURN: {
            const CMainFrame* frame = Frame();
            // While the frame holds entry text, Enter is reported as unhandled and the list does
            // not act on it.
            if (frame && !frame->EntryText().empty()) return false;
            return OnEnterItem();
        }
        case VK_ESCAPE: return OnBack();
        default: break;
    }
    const std::optional<ScrollCodes> codes = ScrollCodesForKey(vk);
    if (!codes) return false;
    OnScroll(codes->horizontal, codes->vertical);
    return true;
}

// The list's Alt+C clears its selection; other system keys go their way.
void CMenuPageView::OnSysKeyDown(UINT vk, UINT repeat, UINT flags) {
    if ((vk == 'C' || vk == 'c') && OnKeyCommand(vk, repeat, flags)) return;
    CBasePageView::OnSysKeyDown(vk, repeat, flags);
}

bool CMenuPageView::OnScrollCommand(UINT code, UINT pos, Wnd* bar) {
    View::OnVScroll(code, pos, bar);
    return true;
}
