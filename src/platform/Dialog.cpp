/*
 * Turns a registered template into a live window with its controls and runs it modally or
 * modelessly. DoModal and Create both go through CreateWindowFromTemplate and OnInitDialog; the
 * modal path then offers the dialog to the automation layer and, if that declines, runs a nested
 * event loop which EndDialog stops through quitLoop_. Enter, Escape and control notifications meet
 * in OnCommand, which tries handlers from MapNotify before it falls back to OnOK and OnCancel. The
 * font measurements in averageWidth_ and fontHeight_ must be taken before the items are created,
 * because item rectangles are scaled by them.
 */
#include "platform/Dialog.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "platform/Automation.h"
#include "platform/DataExchange.h"
#include "platform/Font.h"
#include "platform/ImageDc.h"
#include "platform/MessageBox.h"
#include "platform/WndWidget.h"

namespace platform {
namespace {

std::unique_ptr<Control> MakeControl(DialogItemKind kind) {
    switch (kind) {
        case DialogItemKind::Edit: return std::make_unique<Edit>();
        case DialogItemKind::Button: return std::make_unique<Button>();
        case DialogItemKind::ListBox: return std::make_unique<ListBox>();
        case DialogItemKind::ComboBox: return std::make_unique<ComboBox>();
        case DialogItemKind::Progress: return std::make_unique<ProgressCtrl>();
        case DialogItemKind::Tab: return std::make_unique<TabCtrl>();
        case DialogItemKind::ScrollBar: return std::make_unique<ScrollBar>();
        case DialogItemKind::Static: break;
    }
    // Static items end up here, as would a kind outside the enum, so the caller gets a control in
    // every case.
    return std::make_unique<Static>();
}

// Controls the user can reach with Tab; group boxes and statics are not among them.
bool TakesFocus(const DialogItem& item) {
    switch (item.kind) {
        case DialogItemKind::Edit:
        case DialogItemKind::ListBox:
        case DialogItemKind::ComboBox: return true;
        case DialogItemKind::Button: return (item.style & BS_TYPEMASK) != BS_GROUPBOX;
        default: return false;
    }
}

}  // namespace

Dialog::Dialog(UINT templateId, Wnd* parent) : templateId_(templateId), parentWnd_(parent) {}

Dialog::~Dialog() {
    // Destroying the window can lead to PostNcDestroy, which would delete the object a second time
    // while its destructor runs.
    deleteOnDestroy_ = false;
    if (IsWindow()) DestroyWindow();
}

QWidget* Dialog::CreateWidget(QWidget*) {
    // A panel is a plain child of the parent's own widget. Without a parent widget it falls
    // through and becomes a top-level dialog like the rest.
    if (childPanel_ && parentWnd_ && parentWnd_->Widget()) return new WndWidget(this, parentWnd_->Widget(), Qt::Widget);
    QWidget* owner = parentWnd_ && parentWnd_->Widget() ? parentWnd_->Widget()->window() : nullptr;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (topmost_) flags |= Qt::WindowStaysOnTopHint;
    return new WndWidget(this, owner, flags);
}

bool Dialog::CreateWindowFromTemplate() {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId_);
    if (!dialogTemplate) return false;
    // Forgets a SetDefID choice from an earlier run of the same object, so Enter goes back to the
    // template's default button.
    defaultId_ = 0;
    // Points to pixels at 96 dpi, with 36 added to round to the nearest: 9 points give (864 + 36)
    // / 72 = 12.
    const int pixels = (dialogTemplate->fontPoints * 96 + 36) / 72;
    const QFont font = ToQFont(LogFont{-pixels, 0, FW_NORMAL, false, false, GB2312_CHARSET, dialogTemplate->fontFace});
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters divided by 26 give twice the average width; adding 1 before halving rounds
    // up. A total of 338 pixels gives 13, then 14 / 2 = 7.
    averageWidth_ = (letters / 26 + 1) / 2;
    fontHeight_ = metrics.height();
    const Rect size = DialogUnitsToPixels(Rect{0, 0, dialogTemplate->cx, dialogTemplate->cy}, averageWidth_, fontHeight_);
    // No parent is passed because CreateWidget ignores its argument and works from parentWnd_.
    if (!Wnd::Create(nullptr, size, 0, templateId_)) return false;
    Widget()->setFont(font);
    // A panel must stay resizable for MoveWindow; other dialogs are fixed at the template's size.
    if (childPanel_) Widget()->resize(size.Width(), size.Height());
    else Widget()->setFixedSize(size.Width(), size.Height());
    Wnd::SetWindowText(dialogTemplate->caption);
    CreateItems(*dialogTemplate);
    return true;
}

std::unique_ptr<Control> Dialog::CreateControl(const DialogItem&) { return nullptr; }

void Dialog::CreateItems(const DialogTemplate& dialogTemplate) {
    // Radio buttons that follow one another in the template are one group,
    // as a dialog's radio groups are laid out; any other control ends it.
    QButtonGroup* radios = nullptr;
    for (const DialogItem& item : dialogTemplate.items) {
        const bool radio = item.kind == DialogItemKind::Button && (item.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        if (!radio) radios = nullptr;
        std::unique_ptr<Control> control = CreateControl(item);
        if (!control) control = MakeControl(item.kind);
        UINT style = item.style | WS_CHILD;
        if (!item.hidden) style |= WS_VISIBLE;
        if (item.disabled) style |= WS_DISABLED;
        if (TakesFocus(item)) style |= WS_TABSTOP;
        // A control that can't be created is dropped here and never enters items_, so GetDlgItem
        // returns null for its id.
        if (!control->Create(this, DialogUnitsToPixels(item.rect, averageWidth_, fontHeight_), style, item.id)) continue;
        // Children of a window not yet shown would appear with it unless hidden now.
        if (item.hidden) control->ShowWindow(SW_HIDE);
        // Tests the object and not the item's kind, so a ComboBox subclass made by CreateControl
        // is filled too.
        if (auto* combo = dynamic_cast<ComboBox*>(control.get()))
            for (const std::string& entry : item.initialData) combo->AddString(entry);
        if (!item.text.empty()) control->SetText(item.text);
        if (item.kind == DialogItemKind::Button && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            if (auto* push = qobject_cast<QPushButton*>(control->Widget())) push->setDefault(true);
        if (auto* button = radio ? qobject_cast<QAbstractButton*>(control->Widget()) : nullptr) {
            // A QButtonGroup is exclusive by default, so checking one button clears the others of
            // its run. The dialog's widget owns the group and deletes it.
            if (!radios) radios = new QButtonGroup(Widget());
            radios->addButton(button);
        }
        items_.push_back(std::move(control));
    }
}

int Dialog::DoModal() {
    modal_ = true;
    ended_ = false;
    result_ = 0;
    if (!CreateWindowFromTemplate()) return -1;
    // The window goes however the dialog ends, an automation failure included.
    struct Cleanup {
        Dialog* dialog;
        ~Cleanup() {
            if (dialog->IsWindow()) dialog->DestroyWindow();
        }
    } cleanup{this};
    // A true result from OnInitDialog asks for the first tab stop to get the focus, unless the
    // override has already put it on a control.
    if (OnInitDialog() && !FocusedItem()) MoveFocus(true);
    // OnInitDialog may have called EndDialog; the dialog is then never shown and Cleanup removes
    // the window.
    if (ended_) return result_;
    if (Automation::HandleDialog(templateId_, *this)) {
        if (!ended_) Automation::Fail("dialog " + std::to_string(templateId_) + " (its handler left it open)");
        return result_;
    }
    QEventLoop loop;
    // The lambda refers to a local loop, so quitLoop_ has to be cleared before this function
    // returns.
    quitLoop_ = [&loop] { loop.quit(); };
    Widget()->setWindowModality(Qt::ApplicationModal);
    if (!placed_) CenterWindow(false);
    ShowWindow(SW_SHOW);
    Widget()->activateWindow();
    // Showing the window can run code that ends the dialog. A quit sent before exec is lost, and
    // the loop would then wait with nothing left to stop it.
    if (!ended_) loop.exec(QEventLoop::DialogExec);
    quitLoop_ = nullptr;
    return result_;
}

bool Dialog::Create(bool show) {
    modal_ = false;
    ended_ = false;
    if (!CreateWindowFromTemplate()) return false;
    if (OnInitDialog() && !FocusedItem()) MoveFocus(true);
    // OnInitDialog may already have ended the dialog or destroyed its window. Create still reports
    // success, since the window was made.
    if (show && IsWindow() && !ended_) {
        if (!placed_ && !childPanel_) CenterWindow(false);
        ShowWindow(SW_SHOW);
    }
    return true;
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    // A modeless dialog is only hidden: its window and controls live on until DestroyWindow.
    if (!modal_) {
        ShowWindow(SW_HIDE);
        return;
    }
    // Empty while OnInitDialog or the automation handler runs; DoModal then learns of the end from
    // ended_ alone.
    if (quitLoop_) quitLoop_();
}

bool Dialog::UpdateData(bool save) {
    DataExchange dx(*this, save);
    try {
        DoDataExchange(dx);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

void Dialog::CenterWindow(bool onScreen) {
    if (!Widget()) return;
    // Keeps DoModal and Create from centring again, so a CenterWindow(true) made in OnInitDialog
    // holds.
    placed_ = true;
    QRect area;
    if (!onScreen && parentWnd_ && parentWnd_->IsWindowVisible()) area = parentWnd_->Widget()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
    else return;
    const QSize size = Widget()->size();
    Widget()->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

Rect Dialog::ItemRect(UINT id) const {
    Control* item = GetDlgItem(id);
    if (!item || !item->Widget()) return {};
    return FromQRect(item->Widget()->geometry());
}

Control* Dialog::GetDlgItem(UINT id) const {
    // The first match in creation order wins. CreateItems only appends to items_, so the IsWindow
    // test is what passes over controls whose window is gone.
    for (const auto& item : items_)
        if (item->GetDlgCtrlID() == id && item->IsWindow()) return item.get();
    return nullptr;
}

void Dialog::SetDlgItemText(UINT id, const std::string& text) {
    if (Control* item = GetDlgItem(id)) item->SetText(text);
}

std::string Dialog::GetDlgItemText(UINT id) const {
    Control* item = GetDlgItem(id);
    return item ? item->GetText() : std::string();
}

void Dialog::SetFocusTo(UINT id) {
    if (Control* item = GetDlgItem(id)) item->SetFocus();
}

UINT Dialog::FocusedItem() const {
    if (!Widget()) return 0;
    // The window's focus child, which is kept while the window is hidden too.
    const QWidget* focus = Widget()->focusWidget();
    // The focus may sit on an inner widget, such as the line edit of a combo box, so the search
    // climbs the parents until it meets a control's own widget.
    for (const QWidget* w = focus; w && w != Widget(); w = w->parentWidget())
        for (const auto& item : items_)
            if (item->Widget() == w) return item->GetDlgCtrlID();
    return 0;
}

bool Dialog::ClickButton(UINT id) {
    auto* button = Item<Button>(id);
    if (!button || !button->IsWindowEnabled()) return false;
    button->Click();
    return true;
}

void Dialog::PressEnter() {
    const UINT id = DefaultButton();
    // A disabled default button swallows Enter. When no control has the id the command is still
    // sent, so Enter reaches OnOK in a dialog without an OK button.
    if (Control* item = GetDlgItem(id); item && !item->IsWindowEnabled()) return;
    OnCommand(MAKEWPARAM(int(id), int(BN_CLICKED)), 0);
}

void Dialog::PressEscape() { OnCommand(MAKEWPARAM(IDCANCEL, int(BN_CLICKED)), 0); }

void Dialog::SetDefID(UINT id) {
    // Has to be read before defaultId_ changes, or the old button would keep its frame.
    const UINT previous = DefaultButton();
    defaultId_ = id;
    // The default button wears the thicker frame.
    if (auto* old = qobject_cast<QPushButton*>(GetDlgItem(previous) ? GetDlgItem(previous)->Widget() : nullptr))
        old->setDefault(false);
    if (auto* now = qobject_cast<QPushButton*>(GetDlgItem(id) ? GetDlgItem(id)->Widget() : nullptr)) now->setDefault(true);
}

UINT Dialog::DefaultButton() const {
    if (defaultId_ != 0) return defaultId_;
    if (const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId_))
        for (const DialogItem& item : dialogTemplate->items)
            if (item.kind == DialogItemKind::Button && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return item.id;
    return IDOK;
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    // A failed check leaves the dialog open for the user to correct the entry.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::MapNotify(UINT id, UINT code, std::function<void()> handler) {
    // A second handler for the same control and code replaces the first.
    notifications_[{id, code}] = std::move(handler);
}

bool Dialog::OnCommand(WPARAM wParam, LPARAM) {
    // Packed as in WM_COMMAND: the control id in the low word, the notification code in the high
    // word.
    const UINT id = UINT(LOWORD(LPARAM(wParam)));
    const UINT code = UINT(HIWORD(LPARAM(wParam)));
    // Mapped handlers come first, even for IDOK and IDCANCEL; OnOK or OnCancel then runs only if
    // the handler calls it.
    if (auto it = notifications_.find({id, code}); it != notifications_.end()) {
        auto handler = it->second;  // the handler may end and destroy the dialog
        handler();
        return true;
    }
    if (code != BN_CLICKED) return false;
    if (OnCmdMsg(id, nullptr)) return true;
    if (id == UINT(IDOK)) OnOK();
    else if (id == UINT(IDCANCEL)) OnCancel();
    else return false;
    return true;
}

void Dialog::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    // Only Enter and Escape go up to the owner. Tab stays here and cycles through the panel's own
    // controls.
    if (auto* owner = dynamic_cast<Dialog*>(parentWnd_); childPanel_ && owner && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        owner->OnKeyDown(vk, repeat, flags);
        return;
    }
    switch (vk) {
        case VK_RETURN: PressEnter(); break;
        case VK_ESCAPE: PressEscape(); break;
        // The high bit of GetKeyState means the key is down, so Shift+Tab moves backwards.
        case VK_TAB: MoveFocus(!(GetKeyState(VK_SHIFT) & 0x8000)); break;
        default: break;
    }
}

void Dialog::MoveFocus(bool forward) {
    std::vector<Control*> stops;
    for (const auto& item : items_)
        if ((item->GetStyle() & WS_TABSTOP) && (item->GetStyle() & WS_VISIBLE) && item->IsWindowEnabled())
            stops.push_back(item.get());
    if (stops.empty()) return;
    const UINT current = FocusedItem();
    int at = -1;
    for (int i = 0; i < int(stops.size()); ++i)
        if (stops[size_t(i)]->GetDlgCtrlID() == current) at = i;
    const int n = int(stops.size());
    // Stepping back adds n - 1 so the remainder can't be negative: with 4 stops, going back from 0
    // gives (0 + 3) % 4 = 3. When no stop has the focus, the move starts at the first or the last
    // one.
    const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    stops[size_t(next)]->SetFocus();
}

// Calls OnCancel directly, so a handler mapped to IDCANCEL does not see the window being closed.
void Dialog::OnClose() { OnCancel(); }

void Dialog::PostNcDestroy() {
    // Needs a dialog allocated with new. The object is gone after this line, so nothing up the
    // call chain may touch it.
    if (deleteOnDestroy_) delete this;
}

}  // namespace platform
