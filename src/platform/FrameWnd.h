#pragma once
// The main frame: a top-level window with a menu bar built from a menu
// resource, an accelerator table, a toolbar, docked control bars and a client
// area holding the views. Commands are routed active view -> frame ->
// application; a command nobody handles is shown disabled.

#include <memory>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/Wnd.h"

namespace platform {

class ControlBar;
class View;
struct FrameState;
class AcceleratorFilter;
}  // namespace platform
class QMenu;
namespace platform {

struct MinMaxInfo {
    Size maxSize;
    Point maxPosition;
    Size minTrackSize;
    Size maxTrackSize;
};

class FrameWnd : public Wnd {
public:
    // The string the message pane shows when nothing else is going on.
    static constexpr UINT kIdleMessageId = 57345;

    FrameWnd();
    ~FrameWnd() override;

    // Creates the top-level window with the menu and accelerators of
    // resource `resourceId`. Calls OnCreate.
    bool LoadFrame(UINT resourceId, const std::string& title);

    // A toolbar from the toolbar resource `toolbarId`, docked at the top.
    bool CreateToolBar(UINT toolbarId);
    void AddControlBar(ControlBar* bar);
    // The window that fills the client area left by the bars (a view or a splitter).
    void SetClientWnd(Wnd* wnd);
    Wnd* GetClientWnd() const { return client_; }
    void RecalcLayout();

    View* GetActiveView() const { return activeView_; }
    virtual void SetActiveView(View* view, bool notify = true);

    // Runs the update handlers along the route; `ui` tells enable/check/text.
    void UpdateCmdUI(CmdUI& ui);
    // Executes a command as if chosen from the menu; false when it is disabled.
    bool ExecuteCommand(UINT id);
    bool OnCmdMsg(UINT id, CmdUI* ui) override;

    // Fly-by help: the prompt of the menu entry or button under the pointer.
    virtual void SetMessageText(const std::string& /*text*/) {}

    // Shows the frame's menu bar state for tests and scripts.
    bool MenuHasCommand(UINT id) const;
    // Appends entries (commands, separators, popups) to top-level popup
    // `index` of the menu bar at run time; false when there is no such popup.
    bool AppendMenuItems(std::size_t index, const std::vector<MenuItemDef>& items);
    // The menu bar as it now is, run-time entries included.
    const MenuDef& MenuModel() const { return menuModel_; }

    QWidget* ChildContainer() const override;

    // The application's main window.
    static FrameWnd* MainFrame();

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual void OnGetMinMaxInfo(MinMaxInfo& info);
    void PostNcDestroy() override;

private:
    friend struct FrameState;
    friend class AcceleratorFilter;
    void BuildMenuBar(const MenuDef& menu);
    void FillMenu(QMenu* qmenu, const std::vector<MenuItemDef>& items, bool connectShow);
    bool TranslateAccelerator(UINT vk, bool ctrl, bool shift, bool alt);
    void ShowPrompt(UINT id);

    std::unique_ptr<FrameState> frame_;
    std::vector<ControlBar*> bars_;
    Wnd* client_ = nullptr;
    View* activeView_ = nullptr;
    UINT resourceId_ = 0;
    MenuDef menuModel_;
    std::vector<QMenu*> topMenus_;  // by top-level index; null for a top-level command
};

}  // namespace platform
