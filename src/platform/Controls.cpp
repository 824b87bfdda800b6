/*
 * Puts Qt widgets behind the program's message-based control classes. CreateWidget builds a
 * ControlWidget around a Qt class, except for painted statics; its event() offers events to the
 * control's BeforeEvent, which turns some of them into WindowProc messages, and then calls
 * AfterEvent. Qt signals come back through lambdas, many of which end in Notify, the WM_COMMAND
 * sent to the parent or owner. The flags settingText_ and syncing_ tell the program's own changes
 * from the user's. Widget and control can go in either order, so the control cuts the link with
 * Detach when it goes first.
 */
#include "platform/Controls.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QValidator>

#include <algorithm>

#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/ImageDc.h"
#include "platform/SysColors.h"
#include "platform/WndWidget.h"

namespace platform {
namespace {

// The link from a control's widget back to its window, cut when the window goes.
class ControlLink {
public:
    virtual ~ControlLink() = default;
    virtual void Detach() = 0;
};

// A scrolling widget gets its mouse through its viewport, past the widget's
// own event(): the control's hook sees those events here, for as long as
// the control and the widget both live.
class ViewportHook : public QObject {
public:
    ViewportHook(QAbstractScrollArea* area, Control* control) : QObject(area), control_(control) {
        // The filter sits on the viewport, not on the area; the hook itself is a child of the
        // area, so Qt deletes it together with the widget.
        area->viewport()->installEventFilter(this);
    }
    void Detach() { control_ = nullptr; }

protected:
    // True swallows the event before the viewport sees it. Once detached the hook answers false,
    // and the viewport works as a plain Qt one.
    bool eventFilter(QObject*, QEvent* e) override { return control_ && control_->BeforeEvent(e); }

private:
    Control* control_;
};

template <class Base>
class ControlWidget : public Base, public ControlLink {
public:
    template <class... Args>
    explicit ControlWidget(Control* control, Args&&... args) : Base(std::forward<Args>(args)...), control_(control) {}
    // The viewport outlives this part of the widget while it goes.
    ~ControlWidget() override { DetachHooks(); }
    // For a scrolling widget: its viewport's events reach the control too.
    void HookViewport() { hook_ = new ViewportHook(this, control_); }
    // Runs when the control goes before its widget. From here on event() takes the plain Qt path
    // and no call reaches the control.
    void Detach() override {
        control_ = nullptr;
        DetachHooks();
    }

protected:
    bool event(QEvent* e) override {
        if (!control_) return Base::event(e);
        // Handlers run inside BeforeEvent and may delete this widget. The guard turns null in that
        // case, and returning true at once keeps deleted members from being touched.
        QPointer<QWidget> guard(this);
        if (control_->BeforeEvent(e)) return true;
        if (!guard) return true;
        const bool result = Base::event(e);
        // control_ is read again here because the handling in Base::event may have ended the
        // control while the widget stayed.
        if (guard && control_) control_->AfterEvent(e);
        return result;
    }

private:
    // The hook is only told to stop, not deleted: it is a child object and goes with the widget.
    // hook_ stays null for widgets that never called HookViewport.
    void DetachHooks() {
        if (hook_) hook_->Detach();
    }

    Control* control_;
    ViewportHook* hook_ = nullptr;
};

// Byte order of GBK texts, which is how the system's sorted lists order them.
bool GbkLess(const std::string& a, const std::string& b) {
    // Compared as unsigned, since char may be signed and would then put GBK lead bytes, 0x81 and
    // up, before the ASCII letters.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // Keeps the loop inside text. An empty prefix matches every text, and callers that want a
    // whole match compare the sizes first.
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

// Edits keep CR LF line breaks, as the program's texts and files have them.
QString ToEditText(const std::string& gbk) {
    QString text = ToQString(gbk);
    // The editor counts a line break as one character. "a\r\nb" is shown as "a\nb", and
    // FromEditText makes it "a\r\nb" again.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string FromEditText(QString text) {
    // Each break becomes CR LF, so a text that was set with bare line feeds is read back longer
    // than it went in.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromQString(text);
}

// Refuses input that would make the text longer than the limit in GBK bytes.
class ByteLimitValidator : public QValidator {
public:
    explicit ByteLimitValidator(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
    // Invalid makes the line edit refuse the keystroke. The size is taken after conversion: a
    // limit of 4 admits four ASCII letters or two double-byte characters. Text set by the program
    // is not held back, as QLineEdit does not validate setText.
    State validate(QString& input, int&) const override {
        return FromQString(input).size() > std::size_t(limit_) ? Invalid : Acceptable;
    }

private:
    int limit_;
};

// Draws the fields of an entry at the list's tab stops.
class TabStopDelegate : public QStyledItemDelegate {
public:
    explicit TabStopDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    std::vector<int> stops;  // pixels

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QStringList fields = o.text.split(QLatin1Char('\t'));
        // With the text removed the style draws just the background and the selection; the fields
        // are then drawn over it one by one.
        o.text.clear();
        const QWidget* widget = o.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
        painter->save();
        painter->setFont(o.font);
        const bool selected = o.state & QStyle::State_Selected;
        painter->setPen(selected ? o.palette.highlightedText().color() : o.palette.text().color());
        const int left = o.rect.left() + 2;
        int x = left;
        for (int i = 0; i < fields.size(); ++i) {
            // The next field starts at the first stop beyond the end of the previous one, so a
            // long field pushes its successors to later stops instead of being overdrawn. Stops
            // count from left, not from the widget's edge.
            if (i > 0) x = NextStop(x - left) + left;
            const QRect area(x, o.rect.top(), std::max(0, o.rect.right() - x), o.rect.height());
            painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fields[i]);
            x += o.fontMetrics.horizontalAdvance(fields[i]);
        }
        painter->restore();
    }

private:
    // The first stop right of `x`; the last distance between stops repeats.
    int NextStop(int x) const {
        // With stops 40 and 100, x = 30 gives 40 and x = 40 gives 100. Beyond them the distance of
        // 60 repeats: x = 130 gives 100 + (30 / 60 + 1) * 60 = 160. Without stops the fields fall
        // on multiples of 48.
        int previous = 0;
        int step = 48;
        for (int stop : stops) {
            if (stop > x) return stop;
            // At least 1, because equal or descending stops would otherwise lead to a division by
            // zero below.
            step = std::max(1, stop - previous);
            previous = stop;
        }
        return previous + ((x - previous) / step + 1) * step;
    }
};

// Average character width of a widget's font, the base of dialog units.
int AverageCharWidth(const QWidget* widget) {
    const QFontMetrics metrics(widget->font());
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halves the width per letter pair with rounding: 364 pixels for the 52 letters give (14 + 1)
    // / 2 = 7, and 390 give (15 + 1) / 2 = 8.
    return (width / 26 + 1) / 2;
}

}  // namespace

// ---- Control ---------------------------------------------------------------

Control::~Control() { DetachWidget(); }

void Control::DetachWidget() {
    // The cast goes through ControlLink because each ControlWidget has a different Qt base. It
    // yields null, and nothing happens, when there is no widget or when the widget is a plain
    // window such as a painted static's.
    if (auto* link = dynamic_cast<ControlLink*>(Widget())) link->Detach();
}

void Control::OnDestroy() { DetachWidget(); }

void Control::SetText(const std::string& text) { Wnd::SetWindowText(text); }
std::string Control::GetText() const { return Wnd::GetWindowText(); }

// The font goes straight to the widget and is not remembered, so a call before the widget exists
// has no effect.
void Control::UseFont(const Font& font) {
    LogFont description;
    if (Widget() && font.GetLogFont(description)) Widget()->setFont(ToQFont(description));
}

// Returning true means the event is used up and the Qt widget never sees it; false lets the widget
// handle it as well. Subclasses that override this pass on what they do not treat themselves.
bool Control::BeforeEvent(QEvent* event) {
    switch (event->type()) {
        // The focus messages are sent in addition to Qt's handling, which the widget still needs
        // for its own focus state.
        case QEvent::FocusIn: WindowProc(WM_SETFOCUS, 0, 0); return false;
        case QEvent::FocusOut:
            // wParam names the window that gains the focus, looked up from the widget Qt now
            // reports as focused.
            WindowProc(WM_KILLFOCUS, WPARAM(Wnd::FromWidget(QApplication::focusWidget())), 0);
            return false;
        case QEvent::Close:
            // Ignored so that Qt does not close the widget on its own; what happens is left to the
            // WM_CLOSE handler.
            static_cast<QCloseEvent*>(event)->ignore();
            WindowProc(WM_CLOSE, 0, 0);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Left and middle buttons stay with the widget, which needs them to press, select or
            // place the cursor.
            if (mouse->button() != Qt::RightButton) return false;
            // Button messages carry a position inside the widget, while the context menu below
            // carries a screen position.
            const QPoint at = mouse->position().toPoint();
            return !OfferedToToolkit(event->type() == QEvent::MouseButtonPress ? WM_RBUTTONDOWN : WM_RBUTTONUP,
                                     MK_RBUTTON, MAKELPARAM(at.x(), at.y()));
        }
        case QEvent::ContextMenu: {
            const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
            return !OfferedToToolkit(WM_CONTEXTMENU, WPARAM(this), MAKELPARAM(at.x(), at.y()));
        }
        default: return false;
    }
}

bool Control::OfferedToToolkit(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Cleared before each message and set again by the base handlers below. A subclass handler
    // that does not call its base leaves it false, which marks the message as taken and keeps the
    // event from the widget.
    toolkitDefault_ = false;
    WindowProc(msg, wParam, lParam);
    return toolkitDefault_;
}

// The right button and the context menu keep the toolkit's own handling
// unless a control's handler takes them.
void Control::OnRButtonDown(UINT, Point) { toolkitDefault_ = true; }
void Control::OnRButtonUp(UINT, Point) { toolkitDefault_ = true; }
void Control::OnContextMenu(Wnd*, Point) { toolkitDefault_ = true; }

void Control::AfterEvent(QEvent*) {}

void Control::Notify(UINT code) {
    // A pop-up control has no dialog to tell; its own class speaks to its owner.
    if (GetStyle() & WS_POPUP) return;
    // A control without a parent still reports to its owner; with neither, the notification is
    // dropped.
    Wnd* target = GetParent() ? GetParent() : GetOwner();
    // The low word holds the control's id and the high word the notification code; lParam carries
    // the Control pointer itself.
    if (target) target->SendMessage(WM_COMMAND, MAKEWPARAM(int(GetDlgCtrlID()), int(code)), LPARAM(this));
}

// ---- Edit ------------------------------------------------------------------

QWidget* Edit::CreateWidget(QWidget* parent) {
    // One control class stands on two unrelated Qt widgets, which is why the other methods try a
    // cast to QLineEdit and then to QPlainTextEdit.
    if (Multiline()) {
        auto* edit = new ControlWidget<QPlainTextEdit>(this, parent);
        edit->setReadOnly(GetStyle() & ES_READONLY);
        edit->setVerticalScrollBarPolicy((GetStyle() & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // With a horizontal bar long lines stay whole and scroll sideways;
        // without one they wrap at the edit's width.
        edit->setHorizontalScrollBarPolicy((GetStyle() & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode((GetStyle() & WS_HSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        // Tab moves on to the next control instead of entering a tab character.
        edit->setTabChangesFocus(true);
        // Needed for the right button and the context menu, which a scrolling editor receives on
        // its viewport. QLineEdit below has no viewport.
        edit->HookViewport();
        QObject::connect(edit, &QPlainTextEdit::textChanged, [this] { Changed(); });
        return edit;
    }
    auto* edit = new ControlWidget<QLineEdit>(this, parent);
    edit->setReadOnly(GetStyle() & ES_READONLY);
    if (GetStyle() & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    QObject::connect(edit, &QLineEdit::textChanged, [this] { Changed(); });
    return edit;
}

void Edit::OnSetFocus(Wnd*) { Notify(EN_SETFOCUS); }

void Edit::OnKillFocus(Wnd*) { Notify(EN_KILLFOCUS); }

// While settingText_ is on, Changed skips the limit check and the update of lastText_ but still
// sends EN_CHANGE. A text set by the program may therefore be longer than the limit.
void Edit::SetText(const std::string& text) {
    settingText_ = true;
    if (auto* line = qobject_cast<QLineEdit*>(Widget())) line->setText(ToQString(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(Widget())) plain->setPlainText(ToEditText(text));
    settingText_ = false;
    // Stored after the widget has changed, as the text Changed returns to when typing goes over
    // the limit.
    lastText_ = text;
}

std::string Edit::GetText() const {
    if (auto* line = qobject_cast<QLineEdit*>(Widget())) return FromQString(line->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(Widget())) return FromEditText(plain->toPlainText());
    return {};
}

void Edit::SetLimitText(int bytes) {
    // Zero or a negative number means no limit. A single-line edit enforces it with a validator;
    // QPlainTextEdit takes none, so Changed checks the multi-line text after each edit.
    limit_ = std::max(0, bytes);
    if (auto* line = qobject_cast<QLineEdit*>(Widget()))
        line->setValidator(limit_ > 0 ? new ByteLimitValidator(limit_, line) : nullptr);
}

void Edit::SetReadOnly(bool on) {
    if (auto* line = qobject_cast<QLineEdit*>(Widget())) line->setReadOnly(on);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(Widget())) plain->setReadOnly(on);
}

void Edit::SetSel(int start, int end) {
    if (auto* line = qobject_cast<QLineEdit*>(Widget())) {
        const int length = int(line->text().size());
        // A negative or too large end means the end of the text. For five characters, SetSel(2,
        // -1) gives to = 5 and selects three from position 2. Positions count characters of the Qt
        // string, not GBK bytes.
        const int to = (end < 0 || end > length) ? length : end;
        line->setSelection(std::clamp(start, 0, to), to - std::clamp(start, 0, to));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(Widget())) {
        // In a multi-line edit only the range (0, -1), the whole text, is acted on.
        if (start == 0 && end < 0) plain->selectAll();
    }
}

void Edit::Changed() {
    if (!settingText_ && limit_ > 0 && Multiline()) {
        // Typing beyond the limit is refused, as the system's edit refuses it.
        const std::string text = GetText();
        if (text.size() > std::size_t(limit_)) {
            auto* plain = qobject_cast<QPlainTextEdit*>(Widget());
            // Taken before SetText, because replacing the whole text moves the cursor to the
            // start.
            const int cursor = plain ? plain->textCursor().position() : 0;
            // lastText_ can itself exceed the limit, after a long SetText or a limit lowered
            // later. Going back to it would then solve nothing, so the new text is cut at a
            // character boundary instead.
            SetText(lastText_.size() <= std::size_t(limit_) ? lastText_ : CutGbk(text, std::size_t(limit_)));
            if (plain) {
                QTextCursor c = plain->textCursor();
                // The restored text can be shorter than the refused one, so the old position is
                // held within it.
                c.setPosition(std::min(cursor, int(plain->toPlainText().size())));
                plain->setTextCursor(c);
            }
            // No Notify here: replacing the text inside SetText has already run Changed a second
            // time, with settingText_ on, and that call sent EN_CHANGE.
            return;
        }
    }
    if (!settingText_) lastText_ = GetText();
    Notify(EN_CHANGE);
}

// ---- Static ----------------------------------------------------------------

bool Static::Painted() const {
    // These types have no label. They use the plain window surface, where OnEraseBkgnd and OnPaint
    // draw; the other types are left to QLabel.
    const UINT type = GetStyle() & SS_TYPEMASK;
    return type == SS_BLACKFRAME || type == SS_ETCHEDFRAME || type == SS_BITMAP || type == SS_OWNERDRAW;
}

QWidget* Static::CreateWidget(QWidget* parent) {
    if (Painted()) return Wnd::CreateWidget(parent);
    auto* label = new ControlWidget<QLabel>(this, parent);
    // QLabel would otherwise guess whether a text is rich text and could read angle brackets as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    Qt::Alignment align = Qt::AlignTop | Qt::AlignLeft;
    if ((GetStyle() & SS_TYPEMASK) == SS_CENTER) align = Qt::AlignTop | Qt::AlignHCenter;
    if ((GetStyle() & SS_TYPEMASK) == SS_RIGHT) align = Qt::AlignTop | Qt::AlignRight;
    label->setAlignment(align);
    return label;
}

void Static::SetText(const std::string& text) {
    // Kept here because a painted static has no widget that could hold its text.
    text_ = text;
    if (auto* label = qobject_cast<QLabel*>(Widget())) label->setText(ToQString(text));
    else Invalidate();
}

std::string Static::GetText() const { return text_; }

void Static::SetPainter(std::function<void(Dc&, const Rect&)> painter) {
    // Replaces an earlier painter; an empty function brings back the standard frame. It matters
    // only for painted types, since a label draws itself.
    painter_ = std::move(painter);
    Invalidate();
}

bool Static::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_BTNFACE));
    return true;
}

void Static::OnPaint(Dc& dc) {
    const Rect rect = GetClientRect();
    // The painter takes over the whole face, so a frame type with a painter gets no frame unless
    // the painter draws one.
    if (painter_) {
        painter_(dc, rect);
        return;
    }
    // Of the painted types only the two frames have a look of their own. The bitmap and owner-draw
    // types show the bare background until a painter is set.
    const UINT type = GetStyle() & SS_TYPEMASK;
    if (type == SS_BLACKFRAME) dc.Draw3dRect(rect, RGB(0, 0, 0), RGB(0, 0, 0));
    if (type == SS_ETCHEDFRAME) dc.Draw3dRect(rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// ---- Button ----------------------------------------------------------------

namespace {

// A push button whose face is the window's own surface, painted by the
// button's DrawItem rather than by the toolkit's style.
class OwnerDrawnButtonWidget : public ControlWidget<QPushButton> {
public:
    OwnerDrawnButtonWidget(Button* button, QWidget* parent) : ControlWidget<QPushButton>(button, parent), button_(button) {}
    void Detach() override {
        // The base keeps its own private pointer to the control, so both have to be cleared; this
        // one is what paintEvent reads.
        button_ = nullptr;
        ControlWidget<QPushButton>::Detach();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        // QPushButton's paintEvent is never called, so the face holds nothing but what the
        // button's handlers draw. After Detach nothing is painted.
        if (button_) WndEvents::Paint(button_, this, e);
    }

private:
    Button* button_;
};

}  // namespace

QWidget* Button::CreateWidget(QWidget* parent) {
    QAbstractButton* button = nullptr;
    switch (GetStyle() & BS_TYPEMASK) {
        // Returns at once, because a group box is no QAbstractButton and has no clicked signal to
        // connect below.
        case BS_GROUPBOX: return new ControlWidget<QGroupBox>(this, parent);
        case BS_OWNERDRAW: {
            auto* push = new OwnerDrawnButtonWidget(this, parent);
            push->setAutoDefault(true);
            // Pressed and released use the same action. DrawItem tells them apart by ODS_SELECTED,
            // which DrawState reads from the button at that moment.
            QObject::connect(push, &QAbstractButton::pressed, [this] { DrawNow(ODA_SELECT); });
            QObject::connect(push, &QAbstractButton::released, [this] { DrawNow(ODA_SELECT); });
            button = push;
            break;
        }
        case BS_AUTOCHECKBOX: button = new ControlWidget<QCheckBox>(this, parent); break;
        case BS_AUTORADIOBUTTON: button = new ControlWidget<QRadioButton>(this, parent); break;
        default: {
            auto* push = new ControlWidget<QPushButton>(this, parent);
            // Enter on a focused button presses it, as in the system's dialogs.
            push->setAutoDefault(true);
            button = push;
            break;
        }
    }
    // Qt emits clicked for the user's presses and for Click(), but not for setChecked, so SetCheck
    // sends no BN_CLICKED.
    QObject::connect(button, &QAbstractButton::clicked, [this] { Notify(BN_CLICKED); });
    return button;
}

void Button::SetText(const std::string& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(Widget())) button->setText(ToQString(text));
    else if (auto* group = qobject_cast<QGroupBox*>(Widget())) group->setTitle(ToQString(text));
}

std::string Button::GetText() const {
    if (auto* button = qobject_cast<QAbstractButton*>(Widget())) return FromQString(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(Widget())) return FromQString(group->title());
    return {};
}

int Button::GetCheck() const {
    auto* button = qobject_cast<QAbstractButton*>(Widget());
    // Push buttons are not checkable and report 0, as does a control without a widget.
    return button && button->isCheckable() && button->isChecked() ? 1 : 0;
}

void Button::SetCheck(int check) {
    auto* button = qobject_cast<QAbstractButton*>(Widget());
    if (button && button->isCheckable()) button->setChecked(check != 0);
}

void Button::Click() {
    // Runs the same signals as a mouse press, so the parent gets BN_CLICKED. Qt ignores the call
    // on a disabled button.
    if (auto* button = qobject_cast<QAbstractButton*>(Widget())) button->click();
}

void Button::DrawItem(const DrawItemInfo&) {}

UINT Button::DrawState() const {
    auto* button = qobject_cast<QAbstractButton*>(Widget());
    UINT state = 0;
    if (button && button->isDown()) state |= ODS_SELECTED;
    if (!IsWindowEnabled()) state |= ODS_DISABLED;
    if (HasFocus()) state |= ODS_FOCUS;
    return state;
}

// Draws at once, outside a paint event, and passes the reason as action. The device context is
// owned here and ends with this call, so DrawItem must not keep the pointer.
void Button::DrawNow(UINT action) {
    std::unique_ptr<Dc> dc = GetDC();
    if (!dc) return;
    DrawItem(DrawItemInfo{GetDlgCtrlID(), action, DrawState(), dc.get(), GetClientRect()});
}

void Button::OnPaint(Dc& dc) {
    // Called for a full repaint. ODA_DRAWENTIRE tells DrawItem to draw everything, not just a
    // changed state.
    if (OwnerDrawn()) DrawItem(DrawItemInfo{GetDlgCtrlID(), ODA_DRAWENTIRE, DrawState(), &dc, GetClientRect()});
}

// The owner draws the whole face; nothing is erased under it.
bool Button::OnEraseBkgnd(Dc& dc) { return OwnerDrawn() || Control::OnEraseBkgnd(dc); }

void Button::AfterEvent(QEvent* event) {
    Control::AfterEvent(event);
    // By this time BeforeEvent has sent the focus message, so its handler runs before the focus
    // mark is redrawn.
    if (OwnerDrawn() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) DrawNow(ODA_FOCUS);
}

// ---- ScrollBar -------------------------------------------------------------

QWidget* ScrollBar::CreateWidget(QWidget* parent) {
    const bool vertical = (GetStyle() & SBS_VERT) != 0;
    auto* bar = new ControlWidget<QScrollBar>(this, vertical ? Qt::Vertical : Qt::Horizontal, parent);
    // The focus stays with the control the bar serves, as a dialog's bars leave it.
    bar->setFocusPolicy(Qt::NoFocus);
    // The range leaves one step of room on either side of 0, so both arrows keep working however
    // often they are pressed.
    bar->setRange(-1, 1);
    bar->setValue(0);
    // Qt emits actionTriggered after moving the slider position but before taking it over as the
    // value, which is the moment when a step can still be undone. With bar as context the
    // connection ends together with the widget.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar, vertical](int action) {
        const UINT code = ScrollCodeOfAction(action);
        // Actions that map to no scrolling code are dropped before the slider is reset.
        if (code == SB_ENDSCROLL) return;
        // A spin has no position: after the step it goes back to the middle.
        bar->setSliderPosition(0);
        Wnd* target = GetParent() ? GetParent() : GetOwner();
        // The position in the high word is read after the reset and is therefore 0; the receiver
        // has to go by the code alone.
        if (target)
            target->SendMessage(vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(int(code), bar->sliderPosition()),
                                LPARAM(this));
    });
    return bar;
}

// ---- ListBox ---------------------------------------------------------------

QWidget* ListBox::CreateWidget(QWidget* parent) {
    // items_, cur_ and top_ are the list's real state, and the widget is a mirror of it. Methods
    // change the state first and then the widget, with syncing_ on so that Qt's signals are not
    // taken for the user's.
    auto* list = new ControlWidget<QListWidget>(this, parent);
    list->setSelectionMode(MultiSelect() ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    list->setItemDelegate(new TabStopDelegate(list));
    // Qt then measures one row and uses its size for all, which suits SetItemHeight giving each
    // row the same height.
    list->setUniformItemSizes(true);
    // A pop-up list shows beside the typing; the typing keeps the focus.
    if (GetStyle() & WS_POPUP) list->setAttribute(Qt::WA_ShowWithoutActivating);
    QObject::connect(list, &QListWidget::currentRowChanged, [this](int row) {
        if (!syncing_) SelectByUser(row);
    });
    QObject::connect(list, &QListWidget::itemSelectionChanged, [this, list] {
        if (syncing_ || !MultiSelect()) return;
        // The user changed the widget first here, so the selection is copied the other way, from
        // the rows into items_.
        for (int i = 0; i < GetCount(); ++i) items_[size_t(i)].selected = list->item(i)->isSelected();
    });
    return list;
}

int ListBox::GetItemHeight() const {
    // An explicit height wins, then the height of the widget's font; 16 stands in while there is
    // no widget.
    if (itemHeight_ > 0) return itemHeight_;
    return Widget() ? Widget()->fontMetrics().height() : 16;
}

void ListBox::SetItemHeight(int pixels) {
    itemHeight_ = std::max(1, pixels);
    auto* list = qobject_cast<QListWidget*>(Widget());
    if (!list) return;
    // Covers the rows present now. Later ones get the stored height in InsertString and ShowItems.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(0, itemHeight_));
}

void Control::SetColors(Color background, Color text) {
    QWidget* widget = Widget();
    if (!widget) return;
    QPalette palette = widget->palette();
    // The lowest byte is red: 0x0000FF gives red 255 and blue 0.
    const QColor back(int(background & 0xFF), int((background >> 8) & 0xFF), int((background >> 16) & 0xFF));
    const QColor fore(int(text & 0xFF), int((text >> 8) & 0xFF), int((text >> 16) & 0xFF));
    // Base and Window are both set, because some widgets fill their background from the one and
    // some from the other.
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::Text, fore);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

int ListBox::AddString(const std::string& text) {
    if (!Sorted()) return InsertString(-1, text);
    // The upper bound puts a text behind its equals, so duplicates keep the order in which they
    // were added. The search relies on items_ being in GbkLess order, which InsertString with an
    // index of one's own can break.
    const auto at = std::upper_bound(items_.begin(), items_.end(), text,
                                     [](const std::string& t, const Item& item) { return GbkLess(t, item.text); });
    return InsertString(int(at - items_.begin()), text);
}

// Replaces the whole content with a single rebuild of the widget. Item data and selection start
// afresh, and no notification is sent.
void ListBox::SetStrings(std::vector<std::string> texts) {
    if (Sorted()) std::stable_sort(texts.begin(), texts.end(), GbkLess);
    items_.clear();
    top_ = 0;
    items_.reserve(texts.size());
    for (std::string& text : texts) items_.push_back(Item{std::move(text)});
    cur_ = -1;
    ShowItems();
}

int ListBox::InsertString(int index, const std::string& text) {
    // An index outside the list means the end, which is how AddString appends with -1.
    if (index < 0 || index > GetCount()) index = GetCount();
    items_.insert(items_.begin() + index, Item{text});
    // Keeps the same entry selected: with cur_ = 2, an insertion at 1 moves it to 3.
    if (cur_ >= index) ++cur_;
    if (auto* list = qobject_cast<QListWidget*>(Widget())) {
        // Qt may move its current row during the insertion; without the flag that would pass for a
        // choice by the user.
        syncing_ = true;
        list->insertItem(index, ToQString(text));
        if (itemHeight_ > 0 && list->item(index)) list->item(index)->setSizeHint(QSize(0, itemHeight_));
        syncing_ = false;
        ShowSelection();
    }
    return index;
}

int ListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) return LB_ERR;
    items_.erase(items_.begin() + index);
    // Deleting the selected entry leaves none selected, and deleting one above it moves cur_ up
    // with its entry.
    if (cur_ == index) cur_ = -1;
    else if (cur_ > index) --cur_;
    if (auto* list = qobject_cast<QListWidget*>(Widget())) {
        syncing_ = true;
        // takeItem hands the row over to the caller, who has to delete it.
        delete list->takeItem(index);
        syncing_ = false;
        // Qt picks a neighbour when its current row goes; this puts back the selection that cur_
        // describes.
        ShowSelection();
    }
    return GetCount();
}

void ListBox::ResetContent() {
    items_.clear();
    cur_ = -1;
    top_ = 0;
    ShowItems();
}

std::string ListBox::GetText(int index) const {
    if (index < 0 || index >= GetCount()) return {};
    return items_[size_t(index)].text;
}

std::string ListBox::GetText() const { return GetText(cur_); }

int ListBox::SetCurSel(int index) {
    // -1 is a valid request for no selection. Any other index outside the list also clears the
    // selection but is reported as an error.
    if (index < -1 || index >= GetCount()) {
        cur_ = -1;
        ShowSelection();
        return LB_ERR;
    }
    cur_ = index;
    ShowSelection();
    return cur_;
}

int ListBox::SetTopIndex(int index) {
    if (index < 0 || index >= GetCount()) return LB_ERR;
    top_ = index;
    if (auto* list = qobject_cast<QListWidget*>(Widget())) list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

int ListBox::FindString(int start, const std::string& prefix) const {
    const int n = GetCount();
    for (int k = 1; k <= n; ++k) {
        // The search begins behind start, wraps round and tests start last: with five entries and
        // start = 3 the order is 4, 0, 1, 2, 3. A negative start begins at 0, and an empty list
        // never enters the loop.
        const int i = ((start < 0 ? -1 : start) + k) % n;
        if (StartsWithNoCase(items_[size_t(i)].text, prefix)) return i;
    }
    return LB_ERR;
}

int ListBox::FindStringExact(int start, const std::string& text) const {
    const int n = GetCount();
    for (int k = 1; k <= n; ++k) {
        const int i = ((start < 0 ? -1 : start) + k) % n;
        // Equal length together with a matching prefix means the whole text matches, apart from
        // the case of ASCII letters.
        if (items_[size_t(i)].text.size() == text.size() && StartsWithNoCase(items_[size_t(i)].text, text)) return i;
    }
    return LB_ERR;
}

int ListBox::SelectString(int start, const std::string& prefix) {
    const int found = FindString(start, prefix);
    if (found == LB_ERR) return LB_ERR;
    return SetCurSel(found);
}

void ListBox::SetItemData(int index, LPARAM data) {
    if (index >= 0 && index < GetCount()) items_[size_t(index)].data = data;
}

LPARAM ListBox::GetItemData(int index) const {
    // Data equal to LB_ERR cannot be told from a bad index by the result alone.
    return (index >= 0 && index < GetCount()) ? items_[size_t(index)].data : LPARAM(LB_ERR);
}

bool ListBox::GetSel(int index) const {
    if (index < 0 || index >= GetCount()) return false;
    return MultiSelect() ? items_[size_t(index)].selected : index == cur_;
}

void ListBox::SetSel(int index, bool select) {
    if (!MultiSelect()) {
        // With single selection, clearing any index clears whatever is selected. Only a multiple
        // selection reads -1 as all entries.
        SetCurSel(select ? index : -1);
        return;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (index == -1 || i == index) items_[size_t(i)].selected = select;
    ShowSelection();
}

int ListBox::GetSelCount() const {
    if (!MultiSelect()) return cur_ >= 0 ? 1 : 0;
    return int(std::count_if(items_.begin(), items_.end(), [](const Item& item) { return item.selected; }));
}

void ListBox::SetTabStops(const std::vector<int>& dialogUnits) {
    tabStops_ = dialogUnits;
    auto* list = qobject_cast<QListWidget*>(Widget());
    if (!list) return;
    // The unchecked cast holds because CreateWidget gives each list this delegate; a subclass that
    // sets another one must not call this.
    auto* delegate = static_cast<TabStopDelegate*>(list->itemDelegate());
    const int average = AverageCharWidth(list);
    delegate->stops.clear();
    // Four dialog units are one average character: with an average of 7 pixels, 40 units become
    // 70. The result belongs to the current font, so the stops have to be set again when it
    // changes.
    for (int units : tabStops_) delegate->stops.push_back(units * average / 4);
    list->viewport()->update();
}

// Clicks, arrow keys and typed letters meet here, the one place that sends LBN_SELCHANGE. Choosing
// the row that is already current sends nothing, and SetCurSel bypasses this method and stays
// silent.
void ListBox::SelectByUser(int index) {
    if (index == cur_) return;
    cur_ = (index >= 0 && index < GetCount()) ? index : -1;
    ShowSelection();
    if (GetStyle() & LBS_NOTIFY) Notify(LBN_SELCHANGE);
}

void ListBox::ShowItems() {
    auto* list = qobject_cast<QListWidget*>(Widget());
    if (!list) return;
    syncing_ = true;
    list->clear();
    QStringList texts;
    texts.reserve(qsizetype(items_.size()));
    for (const Item& item : items_) texts << ToQString(item.text);
    // Added in one batch, with the item heights applied afterwards because addItems creates the
    // rows itself.
    list->addItems(texts);
    if (itemHeight_ > 0)
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(0, itemHeight_));
    syncing_ = false;
    ShowSelection();
}

void ListBox::ShowSelection() {
    auto* list = qobject_cast<QListWidget*>(Widget());
    if (!list) return;
    // A simple flag, not a counter: it is off again when this method returns. Callers therefore
    // finish their own changes to the widget before they call it.
    syncing_ = true;
    if (MultiSelect()) {
        // Relies on the widget having exactly as many rows as items_, which the insert, delete and
        // rebuild paths keep up.
        for (int i = 0; i < GetCount(); ++i) list->item(i)->setSelected(items_[size_t(i)].selected);
    } else {
        list->setCurrentRow(cur_);
        if (cur_ < 0) list->clearSelection();
        else list->scrollToItem(list->item(cur_));
    }
    syncing_ = false;
}

bool ListBox::BeforeEvent(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return Control::BeforeEvent(event);
    // Keys go through the window's handlers, so a subclass can take them over.
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter, Escape and Tab belong to the dialog the list sits in: they go on
    // to the parent unseen, which confirms, leaves or moves the focus. A list
    // that is a window of its own (a pop-up) keeps them.
    const UINT dialogKey = WndEvents::VirtualKey(key);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && (dialogKey == VK_RETURN || dialogKey == VK_ESCAPE || dialogKey == VK_TAB) && Widget() &&
        !Widget()->isWindow()) {
        // An ignored key is offered by Qt to the parent widget, while returning true keeps it from
        // the list itself.
        key->ignore();
        return true;
    }
    // The low word is a repeat count of 1; 0x4000 in the high word is bit 30, set when the key was
    // already down.
    const LPARAM lp = MAKELPARAM(1, key->isAutoRepeat() ? 0x4000 : 0);
    // A key handler may close the list, so the guard is tested before each further message.
    QPointer<QWidget> guard(Widget());
    if (const UINT vk = WndEvents::VirtualKey(key)) WindowProc(WM_KEYDOWN, vk, lp);
    // Characters travel as GBK bytes, so a double-byte character arrives as two WM_CHAR messages.
    for (unsigned char c : FromQString(key->text())) {
        if (!guard || !IsWindow()) break;
        WindowProc(WM_CHAR, c, lp);
    }
    // The Qt list never handles a key itself, so moving the selection is up to OnKeyDown and
    // OnChar.
    return true;
}

void ListBox::AfterEvent(QEvent* event) {
    if (event->type() != QEvent::MouseButtonDblClick) return;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return;
    WindowProc(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(int(mouse->position().x()), int(mouse->position().y())));
}

void ListBox::OnKeyDown(UINT vk, UINT, UINT) {
    const int n = GetCount();
    if (n == 0) return;
    auto* list = qobject_cast<QListWidget*>(Widget());
    const int rowHeight = list && n > 0 ? std::max(1, list->sizeHintForRow(0)) : 16;
    // One row less than fits, so that a page step keeps a row in common: 200 pixels with rows of
    // 20 give 9.
    const int page = list ? std::max(1, list->viewport()->height() / rowHeight - 1) : 10;
    int next = cur_;
    switch (vk) {
        // With nothing selected cur_ is -1, and both Up and Down lead to the first entry.
        case VK_UP: next = std::max(0, cur_ - 1); break;
        case VK_DOWN: next = std::min(n - 1, cur_ + 1); break;
        case VK_PRIOR: next = std::max(0, cur_ - page); break;
        case VK_NEXT: next = std::min(n - 1, (cur_ < 0 ? 0 : cur_) + page); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = n - 1; break;
        default: return;
    }
    SelectByUser(next);
}

void ListBox::OnChar(UINT ch, UINT, UINT) {
    if (ch < 0x20 || ch > 0xFF) return;
    // The search starts behind the current entry, so typing the same letter again goes through the
    // entries that begin with it.
    const int found = FindString(cur_, std::string(1, char(ch)));
    if (found != LB_ERR) SelectByUser(found);
}

void ListBox::OnLButtonDblClk(UINT, Point) {
    if (GetStyle() & LBS_NOTIFY) Notify(LBN_DBLCLK);
}

// ---- ComboBox --------------------------------------------------------------

QWidget* ComboBox::CreateWidget(QWidget* parent) {
    auto* combo = new ControlWidget<QComboBox>(this, parent);
    // The two lowest style bits hold the combo's type; only the drop-down type gets an edit field.
    combo->setEditable((GetStyle() & 0x3) == CBS_DROPDOWN);
    // Otherwise Enter in the edit field would add the typed text to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Qt emits activated only for a choice by the user, even when the same entry is picked again.
    QObject::connect(combo, &QComboBox::activated, [this](int) {
        if (!syncing_) Notify(CBN_SELCHANGE);
    });
    if (QLineEdit* edit = combo->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, [this] { Notify(CBN_EDITCHANGE); });
    return combo;
}

int ComboBox::AddString(const std::string& text) {
    auto* combo = qobject_cast<QComboBox*>(Widget());
    if (!combo) return CB_ERR;
    syncing_ = true;
    int index = combo->count();
    if (GetStyle() & CBS_SORT) {
        index = 0;
        while (index < combo->count() && !GbkLess(text, GetLBText(index))) ++index;
    }
    // Qt selects the first entry put into an empty combo, which would overwrite what is in the
    // edit field. The text is saved and put back; a combo without an edit field goes back to no
    // selection.
    const QString edit = combo->isEditable() ? combo->currentText() : QString();
    combo->insertItem(index, ToQString(text));
    if (combo->isEditable()) combo->setEditText(edit);
    else if (combo->count() == 1) combo->setCurrentIndex(-1);
    syncing_ = false;
    return index;
}

int ComboBox::DeleteString(int index) {
    auto* combo = qobject_cast<QComboBox*>(Widget());
    if (!combo || index < 0 || index >= combo->count()) return CB_ERR;
    syncing_ = true;
    combo->removeItem(index);
    syncing_ = false;
    return combo->count();
}

void ComboBox::ResetContent() {
    if (auto* combo = qobject_cast<QComboBox*>(Widget())) combo->clear();
}

int ComboBox::GetCount() const {
    auto* combo = qobject_cast<QComboBox*>(Widget());
    return combo ? combo->count() : 0;
}

std::string ComboBox::GetLBText(int index) const {
    auto* combo = qobject_cast<QComboBox*>(Widget());
    if (!combo || index < 0 || index >= combo->count()) return {};
    return FromQString(combo->itemText(index));
}

int ComboBox::GetCurSel() const {
    auto* combo = qobject_cast<QComboBox*>(Widget());
    if (!combo) return CB_ERR;
    // Once the user has typed something else, Qt still remembers the last index. A text that
    // differs from that entry therefore counts as no selection.
    if (combo->isEditable() && combo->currentIndex() >= 0 && combo->currentText() != combo->itemText(combo->currentIndex()))
        return CB_ERR;
    return combo->currentIndex();
}

int ComboBox::SetCurSel(int index) {
    auto* combo = qobject_cast<QComboBox*>(Widget());
    if (!combo) return CB_ERR;
    syncing_ = true;
    const bool valid = index >= 0 && index < combo->count();
    combo->setCurrentIndex(valid ? index : -1);
    // Having no current entry need not empty the edit field, so its text is cleared explicitly.
    if (!valid && combo->isEditable()) combo->setEditText(QString());
    syncing_ = false;
    return valid ? index : CB_ERR;
}

int ComboBox::FindStringExact(int start, const std::string& text) const {
    const int n = GetCount();
    for (int k = 1; k <= n; ++k) {
        const int i = ((start < 0 ? -1 : start) + k) % n;
        const std::string item = GetLBText(i);
        if (item.size() == text.size() && StartsWithNoCase(item, text)) return i;
    }
    return CB_ERR;
}

int ComboBox::SelectString(int start, const std::string& prefix) {
    const int n = GetCount();
    for (int k = 1; k <= n; ++k) {
        const int i = ((start < 0 ? -1 : start) + k) % n;
        if (StartsWithNoCase(GetLBText(i), prefix)) return SetCurSel(i);
    }
    return CB_ERR;
}

void ComboBox::SetText(const std::string& text) {
    auto* combo = qobject_cast<QComboBox*>(Widget());
    if (!combo) return;
    syncing_ = true;
    if (combo->isEditable()) {
        const int exact = FindStringExact(-1, text);
        // Selecting comes first, because it writes the entry's own spelling into the edit field;
        // the next step puts in the text as it was given.
        if (exact >= 0) combo->setCurrentIndex(exact);
        combo->setEditText(ToQString(text));
    } else {
        // Without a match the search returns CB_ERR, and the combo then shows no selection.
        combo->setCurrentIndex(FindStringExact(-1, text));
    }
    syncing_ = false;
}

std::string ComboBox::GetText() const {
    auto* combo = qobject_cast<QComboBox*>(Widget());
    return combo ? FromQString(combo->currentText()) : std::string();
}

// ---- ProgressCtrl ----------------------------------------------------------

QWidget* ProgressCtrl::CreateWidget(QWidget* parent) {
    auto* bar = new ControlWidget<QProgressBar>(this, parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

void ProgressCtrl::SetRange(int lower, int upper) {
    if (auto* bar = qobject_cast<QProgressBar*>(Widget())) bar->setRange(lower, upper);
}

void ProgressCtrl::SetPos(int pos) {
    // QProgressBar ignores a value outside its range, so the range has to be set before a position
    // beyond 100.
    if (auto* bar = qobject_cast<QProgressBar*>(Widget())) bar->setValue(pos);
}

int ProgressCtrl::GetPos() const {
    auto* bar = qobject_cast<QProgressBar*>(Widget());
    return bar ? bar->value() : 0;
}

// ---- TabCtrl ---------------------------------------------------------------

namespace {

// A tab bar that can show no tab as selected, as a tab control can: the
// toolkit's always keeps a current tab, which is then drawn like the others.
class TabBarWidget : public ControlWidget<QTabBar> {
public:
    using ControlWidget<QTabBar>::ControlWidget;
    bool marksCurrent = true;

protected:
    void initStyleOption(QStyleOptionTab* option, int tabIndex) const override {
        ControlWidget<QTabBar>::initStyleOption(option, tabIndex);
        // Only the drawing changes: the tab bar still has a current tab, but it looks like the
        // others.
        if (!marksCurrent) option->state &= ~QStyle::State_Selected;
    }
};

}  // namespace

QWidget* TabCtrl::CreateWidget(QWidget* parent) {
    auto* tabs = new TabBarWidget(this, parent);
    tabs->setShape((GetStyle() & TCS_BOTTOM) ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    tabs->setFocusPolicy(Qt::NoFocus);
    return tabs;
}

int TabCtrl::InsertItem(int index, const std::string& text, LPARAM param) {
    auto* tabs = qobject_cast<QTabBar*>(Widget());
    if (!tabs) return -1;
    index = std::clamp(index, 0, tabs->count());
    // params_ runs parallel to the tabs, so each insertion and removal must touch both at the same
    // index. An index beyond the end has been clamped to an append.
    params_.insert(params_.begin() + index, param);
    return tabs->insertTab(index, ToQString(text));
}

bool TabCtrl::DeleteItem(int index) {
    auto* tabs = qobject_cast<QTabBar*>(Widget());
    if (!tabs || index < 0 || index >= tabs->count()) return false;
    params_.erase(params_.begin() + index);
    tabs->removeTab(index);
    return true;
}

void TabCtrl::DeleteAllItems() {
    auto* tabs = dynamic_cast<TabBarWidget*>(Widget());
    if (!tabs) return;
    while (tabs->count() > 0) tabs->removeTab(tabs->count() - 1);
    params_.clear();
    // The first tab inserted again becomes the selected one.
    tabs->marksCurrent = true;
}

int TabCtrl::GetItemCount() const {
    auto* tabs = qobject_cast<QTabBar*>(Widget());
    return tabs ? tabs->count() : 0;
}

std::string TabCtrl::GetItemText(int index) const {
    auto* tabs = qobject_cast<QTabBar*>(Widget());
    return tabs ? FromQString(tabs->tabText(index)) : std::string();
}

LPARAM TabCtrl::GetItemParam(int index) const {
    return (index >= 0 && index < int(params_.size())) ? params_[size_t(index)] : 0;
}

int TabCtrl::GetCurSel() const {
    auto* tabs = dynamic_cast<TabBarWidget*>(Widget());
    // Hides Qt's current tab while it is not marked, so callers see -1 as they set it.
    return tabs && tabs->marksCurrent ? tabs->currentIndex() : -1;
}

// -1 selects no tab.
int TabCtrl::SetCurSel(int index) {
    auto* tabs = dynamic_cast<TabBarWidget*>(Widget());
    if (!tabs || index < -1 || index >= tabs->count()) return -1;
    const int previous = GetCurSel();
    // For -1 just the mark is taken away and Qt's current tab stays, hence the explicit update to
    // redraw it. OnSelChange is not called from here.
    tabs->marksCurrent = index >= 0;
    if (index >= 0) tabs->setCurrentIndex(index);
    tabs->update();
    return previous;
}

Rect TabCtrl::GetItemRect(int index) const {
    auto* tabs = qobject_cast<QTabBar*>(Widget());
    return tabs ? FromQRect(tabs->tabRect(index)) : Rect{};
}

int TabCtrl::HitTest(Point p) const {
    auto* tabs = qobject_cast<QTabBar*>(Widget());
    return tabs ? tabs->tabAt(QPoint(p.x, p.y)) : -1;
}

bool TabCtrl::BeforeEvent(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(int(mouse->position().x()), int(mouse->position().y())));
        // The press never reaches QTabBar, so Qt does not switch tabs by itself; OnLButtonDown
        // decides.
        return true;
    }
    return Control::BeforeEvent(event);
}

void TabCtrl::OnLButtonDown(UINT, Point p) {
    const int hit = HitTest(p);
    // A click beside the tabs or on the selected one changes nothing. While no tab is marked
    // GetCurSel is -1, so a click on Qt's hidden current tab still counts.
    if (hit < 0 || hit == GetCurSel()) return;
    SetCurSel(hit);
    // Called after the change, so the handler already finds the new tab in GetCurSel.
    OnSelChange();
}

}  // namespace platform
