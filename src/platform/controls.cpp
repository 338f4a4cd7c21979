// The control classes BUTTON, EDIT and STATIC on real Qt controls. What the user does is
// posted to the parent as WM_COMMAND; what the program sends is done to the Qt control.
#include "platform/gdi.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

namespace platform {

namespace {

// Gives each window of a built-in control class a Qt widget and answers the messages sent to that
// window. createControlWidget chooses the widget by nControl and the style bits, stores the HWND
// in a property of it and installs the one shared event filter. Keys make a round trip: the filter
// queues them, they come to controlProc as messages, and onKey replays them into the widget, where
// replayingKey makes the filter let them pass. Clicks and edits leave through notify.
// registerBuiltinClasses has to run before windows of these classes are created.
enum ButtonKind { KIND_PUSH, KIND_CHECK, KIND_RADIO, KIND_GROUP };

// Buttons that do not check themselves: the dialog procedure checks them.
class ManualCheckBox : public QCheckBox {
  protected:
    // Qt calls this on a click to change the state. With nothing done here the mark stays, but
    // clicked is still emitted, so the parent gets its BN_CLICKED and can answer with BM_SETCHECK.
    void nextCheckState() override {}
};

class ManualRadioButton : public QRadioButton {
  protected:
    // Serves the automatic radio buttons too: their mark is set by checkInGroup, not by Qt.
    void nextCheckState() override {}
};

// Every control's widget hands its keys to the layer, which queues them for the control's
// window procedure (subclassed or not) by way of the dialog manager; the procedure hands them
// back to the widget. A click that gives a control Qt's focus becomes the layer's SetFocus.
// One filter serves every control; the widget names its window in a property.
const char *const s_szWindowProperty = "tqHwnd";

class ControlEvents : public QObject {
  protected:
    // Returning true ends the event here; returning false lets the widget have it as usual.
    bool eventFilter(QObject *pObject, QEvent *pEvent) override {
        HWND hwnd = (HWND)pObject->property(s_szWindowProperty).value<quintptr>();
        // The widget can still get events when its window is gone, so the stored handle is tested
        // before use.
        if (!isLive(hwnd))
            return false;
        switch (pEvent->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // This key comes from onKey. Queueing it again would send it round for ever and the
            // widget would never see it.
            if (replayingKey())
                return false;
            queueKeyEvent(hwnd, static_cast<QKeyEvent *>(pEvent),
                          pEvent->type() == QEvent::KeyPress, true);
            return true;
        case QEvent::ShortcutOverride:
            // The control's keys are the control's, not the menus' shortcuts.
            pEvent->accept();
            // An accepted override makes Qt deliver the key as an ordinary KeyPress, which then
            // comes through the case above.
            return true;
        case QEvent::FocusIn:
            // Focus that moves for another reason than the mouse, such as a setFocus call, is not
            // reported to the layer.
            if (static_cast<QFocusEvent *>(pEvent)->reason() == Qt::MouseFocusReason)
                noteQtFocus(hwnd);
            return false;
        default:
            return false;
        }
    }
};

ControlEvents *controlEvents() {
    static ControlEvents *p = new ControlEvents; // one for the process, like the application
    return p;
}

// The low four bits hold one number, not flags, so they are compared as a whole:
// BS_AUTORADIOBUTTON is 9 and shares a bit with BS_DEFPUSHBUTTON, which is 1.
ButtonKind kindOf(DWORD dwStyle) {
    switch (dwStyle & 0x0F) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return KIND_CHECK;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return KIND_RADIO;
    case BS_GROUPBOX:
        return KIND_GROUP;
    }
    return KIND_PUSH;
}

// Reads each byte as one character, so positions in the widget's text are also byte positions in
// szText.
QString text(HWND hwnd) {
    return QString::fromLatin1(hwnd->szText.c_str());
}

// Posts, so the parent acts from its message loop after the Qt signal has returned. The id is in
// the low word and the code in the high one: id 5 with EN_CHANGE (0x0300) gives 0x03000005.
void notify(HWND hwnd, WORD wCode) {
    HWND hwndParent = hwnd->hwndParent;
    if (isLive(hwndParent))
        PostMessage(hwndParent, WM_COMMAND, MAKEWPARAM(hwnd->nId, wCode), (LPARAM)hwnd);
}

// An automatic radio button checks itself and clears the others of its group: the siblings
// between the WS_GROUP controls around it.
void checkInGroup(HWND hwnd) {
    // A group may hold other controls as well, so the kind is tested before BM_SETCHECK goes out.
    // The comparison with hwnd checks the clicked button and clears the rest in the same pass.
    for (HWND w : groupOf(hwnd))
        if (w->pClass->nControl == CONTROL_BUTTON && kindOf(w->dwStyle) == KIND_RADIO)
            callProc(w, BM_SETCHECK, w == hwnd ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The "&x" shows underlined; the dialog manager, not a Qt shortcut, answers the key.
void setButtonText(QAbstractButton *pButton, HWND hwnd) {
    // setText makes a shortcut out of the "&x", so the empty shortcut has to be set after it, and
    // again at every change of the text.
    pButton->setText(text(hwnd));
    pButton->setShortcut(QKeySequence());
}

// A group box is returned at once: QGroupBox is no QAbstractButton and has neither a click nor a
// check state to connect.
QWidget *makeButton(HWND hwnd, QWidget *pParent) {
    DWORD s = hwnd->dwStyle;
    UINT uKind = s & 0x0F;
    QAbstractButton *pButton = nullptr;
    switch (kindOf(s)) {
    case KIND_GROUP:
        return new QGroupBox(text(hwnd), pParent);
    case KIND_CHECK:
        // Only the automatic kinds let Qt change the mark on a click; the others get the class
        // that leaves it alone.
        pButton = (uKind == BS_AUTOCHECKBOX || uKind == BS_AUTO3STATE) ? new QCheckBox(pParent)
                                                                       : new ManualCheckBox;
        if (uKind == BS_3STATE || uKind == BS_AUTO3STATE)
            static_cast<QCheckBox *>(pButton)->setTristate(true);
        break;
    case KIND_RADIO:
        pButton = new ManualRadioButton;
        // Qt would treat all radio buttons of one parent as a single group, so two WS_GROUP groups
        // in a dialog would clear each other. checkInGroup keeps the groups apart instead.
        pButton->setAutoExclusive(false);
        break;
    default: {
        QPushButton *pPush = new QPushButton(pParent);
        pPush->setDefault(uKind == BS_DEFPUSHBUTTON);
        // With auto-default on, Qt could make the focused button the default one; here the style
        // alone decides.
        pPush->setAutoDefault(false);
        pButton = pPush;
        break;
    }
    }
    // The two Manual classes were made without a parent. From here on the parent widget owns them,
    // as it does the others.
    pButton->setParent(pParent);
    setButtonText(pButton, hwnd);
    if (s & BS_LEFTTEXT)
        pButton->setLayoutDirection(Qt::RightToLeft);
    bool bAutoRadio = uKind == BS_AUTORADIOBUTTON;
    // clicked comes from the user and from click(), but not from setChecked, so BM_SETCHECK causes
    // no BN_CLICKED. The group is updated before the notice, so a parent that asks for BM_GETCHECK
    // gets the new state. With pButton as the context, the connection ends with the widget.
    QObject::connect(pButton, &QAbstractButton::clicked, pButton, [hwnd, bAutoRadio] {
        if (!isLive(hwnd))
            return;
        if (bAutoRadio)
            checkInGroup(hwnd);
        notify(hwnd, BN_CLICKED);
    });
    return pButton;
}

QWidget *makeEdit(HWND hwnd, QWidget *pParent) {
    QLineEdit *pEdit = new QLineEdit(text(hwnd), pParent);
    DWORD s = hwnd->dwStyle;
    pEdit->setFrame((s & WS_BORDER) != 0);
    if (s & ES_PASSWORD)
        pEdit->setEchoMode(QLineEdit::Password);
    if (s & ES_READONLY)
        pEdit->setReadOnly(true);
    // The alignment is a number in the low two bits, so both are masked out and compared together.
    if ((s & 3) == ES_CENTER)
        pEdit->setAlignment(Qt::AlignHCenter);
    else if ((s & 3) == ES_RIGHT)
        pEdit->setAlignment(Qt::AlignRight);
    // The same limit that EM_LIMITTEXT restores when it is given zero.
    pEdit->setMaxLength(32767);
    // textEdited is emitted for editing but not for setText, so a WM_SETTEXT from the program
    // posts no EN_CHANGE.
    QObject::connect(pEdit, &QLineEdit::textEdited, pEdit, [hwnd](const QString &) {
        if (isLive(hwnd))
            notify(hwnd, EN_CHANGE);
    });
    return pEdit;
}

// Used at creation and again on WM_SETTEXT. For SS_ICON the window's text is the name of an icon,
// not words to show.
void setStaticContent(HWND hwnd, QLabel *pLabel) {
    DWORD uKind = hwnd->dwStyle & 0x1F;
    if (uKind == SS_ICON) {
        // With a null instance LoadIcon would file the icon under the system's names, so the
        // program's own instance is used when the window has none.
        HICON hIcon =
            LoadIcon(hwnd->hInstance ? hwnd->hInstance : PlatformInstance(), hwnd->szText.c_str());
        QPixmap pixmap = iconPixmap(hIcon);
        pLabel->setPixmap(pixmap);
        // The label takes the picture's size; makeControls later reads that size to enlarge the
        // window. Without a picture the label keeps its size.
        if (!pixmap.isNull())
            pLabel->resize(pixmap.size());
        return;
    }
    QString sz = text(hwnd);
    pLabel->setText((hwnd->dwStyle & SS_NOPREFIX) ? sz : withoutPrefix(sz));
}

QWidget *makeStatic(HWND hwnd, QWidget *pParent) {
    QLabel *pLabel = new QLabel(pParent);
    // Left to itself, QLabel guesses the format and would take text that looks like HTML for
    // markup.
    pLabel->setTextFormat(Qt::PlainText);
    DWORD uKind = hwnd->dwStyle & 0x1F;
    Qt::Alignment a = Qt::AlignTop | Qt::AlignLeft;
    if (uKind == SS_CENTER)
        a = Qt::AlignTop | Qt::AlignHCenter;
    else if (uKind == SS_RIGHT)
        a = Qt::AlignTop | Qt::AlignRight;
    pLabel->setAlignment(a);
    // The kinds up to SS_RIGHT are the left, centred and right texts, which wrap.
    // SS_LEFTNOWORDWRAP has a higher number and stays on one line.
    pLabel->setWordWrap(uKind <= SS_RIGHT);
    if (uKind == SS_BLACKRECT || uKind == SS_GRAYRECT || uKind == SS_WHITERECT) {
        COLORREF cr = uKind == SS_BLACKRECT  ? sysColor(COLOR_WINDOWFRAME)
                      : uKind == SS_GRAYRECT ? sysColor(COLOR_BACKGROUND)
                                             : sysColor(COLOR_WINDOW);
        // A label normally leaves its background unpainted; the palette colour below shows only
        // with this set.
        pLabel->setAutoFillBackground(true);
        QPalette pal = pLabel->palette();
        pal.setColor(QPalette::Window, toQColor(cr));
        pLabel->setPalette(pal);
    }
    setStaticContent(hwnd, pLabel);
    return pLabel;
}

// Null for a group box as well as for other controls, so onButtonMessage answers 0 for a group
// box.
QAbstractButton *button(HWND hwnd) {
    return qobject_cast<QAbstractButton *>(hwnd->pWidget);
}

QLineEdit *edit(HWND hwnd) {
    return qobject_cast<QLineEdit *>(hwnd->pWidget);
}

// szText is stored first because text and setStaticContent read it back from the window. A null
// text counts as empty.
LRESULT onSetText(HWND hwnd, const char *szText) {
    hwnd->szText = szText ? szText : "";
    QWidget *pWidget = hwnd->pWidget;
    if (QLineEdit *pEdit = edit(hwnd))
        pEdit->setText(text(hwnd));
    else if (QAbstractButton *pButton = button(hwnd))
        setButtonText(pButton, hwnd);
    else if (QGroupBox *pGroup = qobject_cast<QGroupBox *>(pWidget))
        pGroup->setTitle(text(hwnd));
    else if (QLabel *pLabel = qobject_cast<QLabel *>(pWidget))
        setStaticContent(hwnd, pLabel);
    return TRUE;
}

// What the user types stays in the QLineEdit and is not copied to szText, so an edit control has
// to be asked for its text.
std::string currentText(HWND hwnd) {
    if (QLineEdit *pEdit = edit(hwnd))
        return pEdit->text().toLatin1().toStdString();
    return hwnd->szText;
}

// nMax counts the closing zero, the result does not: with nMax 5, "Hello!" gives "Hell" and 4.
// Refusing 0 also keeps nMax - 1 from wrapping round to a huge size.
LRESULT onGetText(HWND hwnd, WPARAM nMax, char *szOut) {
    if (!szOut || nMax == 0)
        return 0;
    std::string sz = currentText(hwnd);
    size_t n = std::min(sz.size(), (size_t)nMax - 1);
    std::memcpy(szOut, sz.data(), n);
    szOut[n] = '\0';
    return (LRESULT)n;
}

LRESULT onButtonMessage(HWND hwnd, UINT uMsg, WPARAM wParam) {
    QAbstractButton *pButton = button(hwnd);
    if (!pButton)
        return 0;
    QCheckBox *pCheck = qobject_cast<QCheckBox *>(pButton);
    switch (uMsg) {
    case BM_GETCHECK:
        // A partially checked box also answers true to isChecked, so this state has to be tested
        // first.
        if (pCheck && pCheck->checkState() == Qt::PartiallyChecked)
            return BST_INDETERMINATE;
        return pButton->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // A push button is left uncheckable, and BM_SETCHECK then changes nothing on it.
        if (!pButton->isCheckable() && kindOf(hwnd->dwStyle) != KIND_PUSH)
            pButton->setCheckable(true);
        if (pCheck && wParam == BST_INDETERMINATE)
            pCheck->setCheckState(Qt::PartiallyChecked);
        else if (pButton->isCheckable())
            pButton->setChecked(wParam == BST_CHECKED);
        return 0;
    case BM_GETSTATE:
        return (LRESULT)((pButton->isChecked() ? BST_CHECKED : 0) |
                         (pButton->isDown() ? BST_PUSHED : 0) |
                         (GetFocus() == hwnd ? BST_FOCUS : 0));
    case BM_SETSTATE:
        pButton->setDown(wParam != 0);
        // Paints now, without waiting for Qt's event loop, so the pressed look shows even if the
        // program takes no messages.
        pButton->repaint();
        return 0;
    case BM_CLICK:
        // Runs the same clicked handler as the mouse, so the parent gets BN_CLICKED. Qt ignores
        // the call on a disabled button.
        pButton->click();
        return 0;
    }
    return 0;
}

LRESULT onEditMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    QLineEdit *pEdit = edit(hwnd);
    if (!pEdit)
        return 0;
    switch (uMsg) {
    // Start 0 with end -1 selects everything; a negative start drops the selection. Ends past the
    // text are cut: in a text of 5, the range 2 to 99 becomes setSelection(2, 3).
    case EM_SETSEL: {
        int nLength = pEdit->text().size();
        int nStart = (int)(intptr_t)wParam;
        int nEnd = (int)lParam;
        if (nStart < 0) {
            pEdit->deselect();
            return 0;
        }
        if (nEnd < 0 || nEnd > nLength)
            nEnd = nLength;
        nStart = std::min(nStart, nLength);
        pEdit->setSelection(nStart, nEnd - nStart);
        return 0;
    }
    case EM_GETSEL: {
        // Without a selection both ends are the cursor's position: a cursor at 3 gives 3 in both
        // words.
        int nStart = pEdit->hasSelectedText() ? pEdit->selectionStart() : pEdit->cursorPosition();
        int nEnd = pEdit->hasSelectedText() ? nStart + (int)pEdit->selectedText().size() : nStart;
        return MAKELONG(nStart, nEnd);
    }
    case EM_LIMITTEXT:
        pEdit->setMaxLength(wParam ? (int)wParam : 32767);
        return 0;
    }
    return 0;
}

// What the dialog manager leaves to each kind of control.
LRESULT dialogCode(HWND hwnd) {
    // Edits and statics are settled by their class alone; just the buttons go on to the style.
    switch (hwnd->pClass->nControl) {
    case CONTROL_EDIT:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case CONTROL_STATIC:
        return DLGC_STATIC;
    }
    switch (hwnd->dwStyle & 0x0F) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    }
    return DLGC_BUTTON;
}

// Rebuilt from the layer's key state, since the Qt event that first carried the modifiers is gone
// by the time the message arrives. GetKeyState is negative while a key is down.
Qt::KeyboardModifiers modifiersNow() {
    Qt::KeyboardModifiers mods;
    if (GetKeyState(VK_SHIFT) < 0)
        mods |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) < 0)
        mods |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) < 0)
        mods |= Qt::AltModifier;
    return mods;
}

// A key message the control's procedure passed on is handed to its Qt control: the key itself
// on WM_KEYDOWN and WM_KEYUP (editing keys, the space bar of a button), the character on
// WM_CHAR, so that a procedure that swallows a character keeps it from being typed.
LRESULT onKey(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    QWidget *pWidget = hwnd->pWidget;
    if (!pWidget)
        return 0;
    bool bEdit = hwnd->pClass->nControl == CONTROL_EDIT;
    bool bButton = hwnd->pClass->nControl == CONTROL_BUTTON;
    if (uMsg == WM_CHAR) {
        // Control characters are dropped because their keys already acted on WM_KEYDOWN: Backspace
        // arrives here as 0x08 and must not count twice.
        if (!bEdit || wParam < 0x20)
            return 0;
        // The character is one Latin-1 byte, whose value is also its Unicode code: 0xE9 becomes
        // U+00E9.
        QString szText(QChar((char16_t)(BYTE)wParam));
        QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, modifiersNow(), szText);
        // Has to live until sendEvent returns, so that eventFilter recognises the key as a
        // replayed one.
        KeyReplay replay;
        QCoreApplication::sendEvent(pWidget, &event);
        return 0;
    }
    UINT uVk = (UINT)wParam;
    int nKey = qtKeyOf(uVk);
    // An edit is not given Tab, Return or Escape, a button gets the space bar alone, and a static
    // gets nothing.
    bool bWanted =
        bEdit ? uVk != VK_TAB && uVk != VK_RETURN && uVk != VK_ESCAPE : bButton && uVk == VK_SPACE;
    if (!nKey || !bWanted)
        return 0;
    // Bit 30 says the key was already down before this message, which on WM_KEYDOWN means a
    // repeat. It is set on every WM_KEYUP too, hence the test of the message.
    bool bRepeat = uMsg == WM_KEYDOWN && (lParam & ((LPARAM)1 << 30));
    // The event carries no text, otherwise the edit would insert the character now and once more
    // on WM_CHAR.
    QKeyEvent event(uMsg == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, nKey,
                    modifiersNow(), QString(), bRepeat);
    KeyReplay replay;
    QCoreApplication::sendEvent(pWidget, &event);
    return 0;
}

// Sent, not posted like the other notices: the parent has dealt with it before the focus change
// goes on. Buttons and statics report nothing.
LRESULT onFocus(HWND hwnd, UINT uMsg) {
    if (hwnd->pClass->nControl == CONTROL_EDIT && isLive(hwnd->hwndParent))
        SendMessage(hwnd->hwndParent, WM_COMMAND,
                    MAKEWPARAM(hwnd->nId, uMsg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS),
                    (LPARAM)hwnd);
    return 0;
}

} // namespace

QWidget *createControlWidget(HWND hwnd, QWidget *pParent) {
    QWidget *pWidget = nullptr;
    switch (hwnd->pClass->nControl) {
    case CONTROL_BUTTON:
        pWidget = makeButton(hwnd, pParent);
        break;
    case CONTROL_EDIT:
        pWidget = makeEdit(hwnd, pParent);
        break;
    default:
        pWidget = makeStatic(hwnd, pParent);
        break;
    }
    DWORD s = hwnd->dwStyle;
    // Statics and group boxes take no focus, not even from a click.
    bool bFocusable = hwnd->pClass->nControl != CONTROL_STATIC &&
                      !(hwnd->pClass->nControl == CONTROL_BUTTON && kindOf(s) == KIND_GROUP);
    // Without WS_TABSTOP a click still gives the control the focus, but Qt's Tab order passes it
    // over.
    pWidget->setFocusPolicy(!bFocusable        ? Qt::NoFocus
                            : (s & WS_TABSTOP) ? Qt::StrongFocus
                                               : Qt::ClickFocus);
    if (s & WS_DISABLED)
        pWidget->setEnabled(false);
    // The filter finds the window through this property, so it is set before the filter is
    // installed.
    pWidget->setProperty(s_szWindowProperty, QVariant::fromValue((quintptr)hwnd));
    pWidget->installEventFilter(controlEvents());
    // Starts hidden even with WS_VISIBLE in the style; showing it is a separate step.
    pWidget->hide();
    return pWidget;
}

LRESULT controlProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!isLive(hwnd))
        return 0;
    switch (uMsg) {
    case WM_SETTEXT:
        return onSetText(hwnd, (const char *)lParam);
    case WM_GETTEXT:
        return onGetText(hwnd, wParam, (char *)lParam);
    case WM_GETTEXTLENGTH:
        // Goes through currentText, so that for an edit the length matches what WM_GETTEXT would
        // copy.
        return (LRESULT)currentText(hwnd).size();
    case WM_SETFONT:
        // The font is the control's from now on; the flag only asks for the repaint at once.
        if (hwnd->pWidget) {
            hwnd->pWidget->setFont(qfontOfObject((HFONT)wParam));
            if (lParam)
                hwnd->pWidget->update();
        }
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return onKey(hwnd, uMsg, wParam, lParam);
    case WM_GETDLGCODE:
        return dialogCode(hwnd);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return onFocus(hwnd, uMsg);
    case BM_GETCHECK:
    case BM_SETCHECK:
    case BM_GETSTATE:
    case BM_SETSTATE:
    case BM_CLICK:
        return onButtonMessage(hwnd, uMsg, wParam);
    case EM_SETSEL:
    case EM_GETSEL:
    case EM_LIMITTEXT:
        return onEditMessage(hwnd, uMsg, wParam, lParam);
    // Qt paints the widget itself. Validating the window takes the paint request away, and the 1
    // says that the background needs no erasing.
    case WM_PAINT:
    case WM_ERASEBKGND:
        ValidateRect(hwnd, nullptr);
        return 1;
    }
    return DefWindowProc(hwnd, uMsg, wParam, lParam);
}

void registerBuiltinClasses() {
    struct Builtin {
        const char *szName;
        int nControl;
        WNDPROC pfn;
    };
    const Builtin aBuiltins[] = {{"BUTTON", CONTROL_BUTTON, controlProc},
                                 {"EDIT", CONTROL_EDIT, controlProc},
                                 {"STATIC", CONTROL_STATIC, controlProc},
                                 {"#32770", CONTROL_DIALOG, dialogFrameProc},
                                 {"#32769", CONTROL_DESKTOP, DefWindowProc}};
    for (const Builtin &b : aBuiltins) {
        WNDCLASS wc{};
        wc.lpfnWndProc = b.pfn;
        wc.lpszClassName = b.szName;
        // A system colour stands in for a brush as its number plus one, so that colour 0 is not
        // mistaken for a null brush.
        wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_BTNFACE + 1);
        wc.cbWndExtra = 32;
        RegisterClass(&wc);
        // WNDCLASS has no place for the control kind, so it is written to the class after
        // registration. Both createControlWidget and controlProc's helpers choose by it.
        findClass(b.szName)->nControl = b.nControl;
    }
}

} // namespace platform
