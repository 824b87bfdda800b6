#pragma once
// Dialogs built from a template: modal (DoModal runs until EndDialog) or
// modeless (Create shows it and returns). Fields move between members and
// controls with UpdateData, which runs DoDataExchange. Modal dialogs pass
// through the automation layer right after OnInitDialog, so tests and
// scripts answer them.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Controls.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"

namespace platform {

class DataExchange;

class Dialog : public Wnd {
public:
    Dialog(UINT templateId, Wnd* parent);
    ~Dialog() override;

    // Runs the dialog; IDOK, IDCANCEL or what EndDialog was given; -1 when
    // it could not be created.
    virtual int DoModal();
    // Creates and shows a modeless dialog.
    bool Create(bool show = true);
    // A topmost window stays above the other windows (set before Create).
    void SetTopmost(bool on) { topmost_ = on; }
    // A modeless dialog that deletes itself when its window is destroyed.
    void SetDeleteOnDestroy(bool on) { deleteOnDestroy_ = on; }
    // A panel: a modeless dialog that lives inside its parent's client area
    // (set before Create; place it with MoveWindow). Enter and Escape in it
    // act on the parent dialog.
    void SetChildPanel(bool on) { childPanel_ = on; }
    bool IsChildPanel() const { return childPanel_; }

    UINT TemplateId() const { return templateId_; }
    bool IsModal() const { return modal_; }
    bool Ended() const { return ended_; }
    int Result() const { return result_; }
    Wnd* ParentWnd() const { return parentWnd_; }

    // Ends a modal dialog with `result`; hides a modeless one.
    void EndDialog(int result);
    // Moves member values into the controls (save false) or takes and checks
    // them (save true); false when a check failed (the user was told).
    bool UpdateData(bool save = true);
    // Centres the dialog on its parent's window, or on the screen.
    void CenterWindow(bool onScreen = false);
    // The rectangle of a control in the dialog's client coordinates.
    Rect ItemRect(UINT id) const;

    Control* GetDlgItem(UINT id) const;
    template <class T>
    T* Item(UINT id) const { return dynamic_cast<T*>(GetDlgItem(id)); }
    void SetDlgItemText(UINT id, const std::string& text);
    std::string GetDlgItemText(UINT id) const;
    void SetFocusTo(UINT id);
    // The control that has the focus, or 0.
    UINT FocusedItem() const;

    // As if the user pressed the button: BN_CLICKED goes to the dialog. False
    // when there is no such button or it is disabled.
    bool ClickButton(UINT id);
    // As if the user pressed Enter or Escape in the dialog.
    void PressEnter();
    void PressEscape();
    // The button Enter presses: the template's default push button (IDOK
    // without one) until SetDefID names another.
    UINT GetDefID() const { return DefaultButton(); }
    void SetDefID(UINT id);

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

protected:
    virtual void DoDataExchange(DataExchange&) {}
    // The control object for a template item: a dialog that wants its own
    // class for an item (a read-only edit that keeps its text, a list that
    // forwards keys) makes it here; null takes the standard control.
    virtual std::unique_ptr<Control> CreateControl(const DialogItem& item);
    // Runs `handler` when control `id` sends notification `code`.
    void MapNotify(UINT id, UINT code, std::function<void()> handler);

    QWidget* CreateWidget(QWidget* parent) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    void OnClose() override;
    void PostNcDestroy() override;

private:
    bool CreateWindowFromTemplate();
    void CreateItems(const DialogTemplate& dialogTemplate);
    void MoveFocus(bool forward);
    UINT DefaultButton() const;

    UINT templateId_;
    Wnd* parentWnd_;
    std::vector<std::unique_ptr<Control>> items_;
    std::map<std::pair<UINT, UINT>, std::function<void()>> notifications_;
    bool modal_ = false;
    UINT defaultId_ = 0;   // the default button set by SetDefID, 0 for the template's
    bool placed_ = false;  // the dialog chose its own place; otherwise it opens centred on its owner
    bool ended_ = false;
    int result_ = 0;
    bool deleteOnDestroy_ = false;
    bool topmost_ = false;
    bool childPanel_ = false;
    int averageWidth_ = 6;  // of the dialog font, for dialog units
    int fontHeight_ = 12;
    std::function<void()> quitLoop_;
};

}  // namespace platform
