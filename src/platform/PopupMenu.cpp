/*
 * Shows a context menu and reports the chosen command. Automation may answer in place of the user;
 * otherwise a toolkit menu is filled recursively from the definition, each entry's state coming
 * from the main frame. Both paths end in the same step, which sends the command to the owner
 * unless the caller only wants it returned.
 */
#include "platform/PopupMenu.h"

#include <QAction>
#include <QMenu>

#include <functional>

#include "platform/Automation.h"
#include "platform/CmdTarget.h"
#include "platform/FrameWnd.h"
#include "platform/WndWidget.h"

namespace platform {
namespace {

// Fills a toolkit menu, asking the main frame's routing for each entry's state.
void Fill(QMenu* menu, const std::vector<MenuItemDef>& items) {
    FrameWnd* frame = FrameWnd::MainFrame();
    for (const MenuItemDef& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            Fill(menu->addMenu(ToQString(item.text)), item.items);
        } else {
            QAction* action = menu->addAction(ToQString(item.text));
            // The id travels with the action, so the choice can be read back after exec.
            action->setData(item.id);
            CmdUI ui(item.id);
            // Without a main frame the entry keeps the default state of CmdUI.
            if (frame) frame->UpdateCmdUI(ui);
            action->setEnabled(ui.Enabled());
            // An entry becomes checkable only when it is checked now; the menu is rebuilt for each
            // call, so this state never goes stale.
            action->setCheckable(ui.Checked());
            action->setChecked(ui.Checked());
            if (ui.Text()) action->setText(ToQString(*ui.Text()));
        }
    }
}

}  // namespace

UINT TrackPopupMenu(const MenuDef& menu, UINT flags, Point screen, Wnd* owner) {
    UINT chosen = 0;
    if (auto answer = Automation::PopupMenu({&menu, screen})) {
        chosen = *answer;
    } else {
        QMenu popup(owner ? owner->Widget() : nullptr);
        Fill(&popup, menu.items);
        if (QAction* action = popup.exec(QPoint(screen.x, screen.y))) chosen = action->data().toUInt();
    }
    // Id 0 means nothing was chosen and is never sent.
    if (chosen && !(flags & TPM_RETURNCMD) && owner) owner->SendMessage(WM_COMMAND, chosen, 0);
    return chosen;
}

}  // namespace platform
