/*
 * Turns Qt events into window messages and keeps the tables that lead from handle to CWnd and from
 * widget to handle. WindowHub filters the application's events and passes each kind to its handler
 * here. Keys and mouse input go through PreTranslate, then DispatchInput, whose result decides
 * whether the widget still sees the Qt event; posted messages travel through the Qt queue to the
 * hub and are pre-translated too. Since handlers may destroy windows, code looks handles up again
 * after sending. The mutex guards the tables and registered names, and is released before messages
 * are sent.
 */
#include "platform/ui/WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/CtlColor.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/StateMessages.h"
#include "platform/ui/Static.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/Wnd.h"

namespace {

// Null until the first Instance call; Existing reads it without creating a manager.
std::atomic<CWindowManager*> g_instance{nullptr};

// The number is registered once, on first use, so the sender and customEvent agree on it.
QEvent::Type PostedMessageType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Carries the handle and not a CWnd pointer, because the window may be gone by the time the event
// is delivered. Qt owns the event once it is posted.
class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(PostedMessageType()),
          hwnd(h),
          message(m),
          wParam(w),
          lParam(l)
    {
    }
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Lives on the UI thread: receives posted messages, watches keys and focus.
class WindowHub : public QObject {
public:
    explicit WindowHub(CWindowManager& mgr) : m_mgr(mgr) {}

    // Returning true keeps the event from the widget. Results start as false, so the event goes on
    // unless a handler claims it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
            // The system's colours changed: every window hears of it.
            std::vector<QPointer<QWidget>> widgets;
            // The widgets are gathered first, as guarded pointers, because a handler may delete
            // some of them during the round.
            for (QWidget* w : QApplication::allWidgets())
                widgets.emplace_back(w);
            for (const QPointer<QWidget>& w : widgets) {
                if (!w)
                    continue;
                if (CWnd* wnd = m_mgr.FromWidgetExact(w.data())) {
                    SafeCall("WM_SYSCOLORCHANGE", [&] { wnd->SendMessage(WM_SYSCOLORCHANGE, 0, 0); });
                }
            }
            return false;
        }
        if ((type == QEvent::Polish || type == QEvent::Paint) && watched->isWidgetType()) {
            // A control about to be drawn takes the colours its parent chooses.
            QPointer<QWidget> widget = static_cast<QWidget*>(watched);
            SafeCall("WM_CTLCOLOR", [&] { m_mgr.AskControlColors(widget.data()); });
            // A colour handler deleted the widget, so the event must not travel on to it.
            if (!widget)
                return true;
            // Polish only settles the colours; Paint goes on to WM_PAINT.
            if (type == QEvent::Polish)
                return false;
            bool painted = false;
            SafeCall("WM_PAINT", [&] { painted = m_mgr.HandlePaintEvent(widget.data()); });
            return painted;
        }
        if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide || type == QEvent::EnabledChange) {
            if (watched->isWidgetType()) {
                SafeCall("window geometry", [&] { m_mgr.HandleGeometryEvent(static_cast<QWidget*>(watched), event); });
            }
            return false;
        }
        if (type == QEvent::ApplicationStateChange && watched == QCoreApplication::instance()) {
            const bool active =
                static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive;
            SafeCall("WM_ACTIVATEAPP", [&] { m_mgr.HandleApplicationState(active); });
            return false;
        }
        // Qt passes this event to child widgets as well; only the top-level one is acted on.
        if (type == QEvent::WindowDeactivate && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            SafeCall("WM_CAPTURECHANGED", [&] { m_mgr.HandleWindowDeactivate(static_cast<QWidget*>(watched)); });
            return false;
        }
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
             type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove || type == QEvent::Wheel) &&
            watched->isWidgetType()) {
            bool eaten = false;
            SafeCall("mouse message", [&] {
                eaten = m_mgr.HandleMouseEvent(static_cast<QWidget*>(watched), static_cast<QSinglePointEvent*>(event));
            });
            return eaten;
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick) {
            // Widgets have returned above, so the receiver here is some other object, such as a
            // QWindow. Only the mouse position is recorded.
            const QPoint p = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            m_mgr.NoteMousePosition(p.x(), p.y());
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        // A key event climbing from the focus widget to its parents was seen once.
        QWidget* focus = QApplication::focusWidget();
        if (focus && w != focus && w->isAncestorOf(focus))
            return false;
        bool eaten = false;
        SafeCall("keyboard pre-translate", [&] { eaten = m_mgr.HandleKeyEvent(w, static_cast<QKeyEvent*>(event)); });
        return eaten;
    }

    void customEvent(QEvent* event) override
    {
        if (event->type() != PostedMessageType())
            return;
        auto* e = static_cast<PostedMessageEvent*>(event);
        SafeCall("posted message", [&] { m_mgr.DeliverPosted(e->hwnd, e->message, e->wParam, e->lParam); });
    }

private:
    CWindowManager& m_mgr;
};

bool InPopup(const QWidget* w)
{
    return w && w->window() && w->window()->windowType() == Qt::Popup;
}

}  // namespace

// The first Instance call belongs on the UI thread once the QApplication exists: the hub lives on
// the creating thread, where posted messages are then delivered, and without a QApplication
// neither the filter nor the focus connection is set up.
CWindowManager::CWindowManager()
{
    auto* hub = new WindowHub(*this);
    m_hub = hub;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->installEventFilter(hub);
        QObject::connect(app, &QApplication::focusChanged, hub,
                         [this](QWidget*, QWidget* now) { SafeCall("focus change", [&] { HandleFocusChange(now); }); });
    }
}

CWindowManager& CWindowManager::Instance()
{
    CWindowManager* m = g_instance.load();
    if (!m) {
        // A static local is initialised once even if several threads arrive together, so they all
        // get the same manager.
        static CWindowManager* created = new CWindowManager();  // lives as long as the process
        m = created;
        g_instance.store(m);
    }
    return *m;
}

CWindowManager* CWindowManager::Existing()
{
    return g_instance.load();
}

bool CWindowManager::IsUiThread() const
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Handles are numbers counted up by 4, not addresses: after h comes h + 4. A closed window's
// handle is therefore not handed to the next one. The widget's destruction is watched from here
// on, so a widget that goes by itself also leaves the tables.
HWND CWindowManager::Register(CWnd* wnd, QWidget* widget)
{
    HWND h;
    {
        std::lock_guard lock(m_mutex);
        h = reinterpret_cast<HWND>(m_nextHandle);
        m_nextHandle += 4;
        m_byHandle[h] = wnd;
        m_byWidget[widget] = h;
    }
    QObject::connect(widget, &QObject::destroyed, m_hub, [this, h] {
        CWnd* owner = nullptr;
        {
            std::lock_guard lock(m_mutex);
            // Looked up by handle because Rebind may have changed the owner since registration. If
            // Unregister came first, there is nothing left to do.
            auto it = m_byHandle.find(h);
            if (it == m_byHandle.end())
                return;
            owner = it->second;
            m_byHandle.erase(it);
            for (auto w = m_byWidget.begin(); w != m_byWidget.end(); ++w) {
                if (w->second == h) {
                    m_byWidget.erase(w);
                    break;
                }
            }
        }
        // Called after the lock is released, so the owner can use the manager's tables from there.
        owner->DetachAfterWidgetGone();
    });
    return h;
}

// Gives an existing handle to another CWnd while the widget keeps the same handle. An unknown
// handle is ignored.
void CWindowManager::Rebind(HWND hWnd, CWnd* wnd)
{
    std::lock_guard lock(m_mutex);
    auto it = m_byHandle.find(hWnd);
    if (it != m_byHandle.end())
        it->second = wnd;
}

void CWindowManager::Unregister(HWND hWnd)
{
    std::lock_guard lock(m_mutex);
    m_byHandle.erase(hWnd);
    for (auto w = m_byWidget.begin(); w != m_byWidget.end(); ++w) {
        if (w->second == hWnd) {
            m_byWidget.erase(w);
            break;
        }
    }
    // Focus, capture and press target must not keep naming a window that has gone; a leftover
    // capture would draw all mouse input to a dead handle.
    if (m_trackedFocus == hWnd)
        m_trackedFocus = nullptr;
    if (m_capture == hWnd)
        m_capture = nullptr;
    if (m_pressTarget == hWnd)
        m_pressTarget = nullptr;
}

CWnd* CWindowManager::FromHandle(HWND hWnd) const
{
    if (!hWnd)
        return nullptr;
    std::lock_guard lock(m_mutex);
    auto it = m_byHandle.find(hWnd);
    return it == m_byHandle.end() ? nullptr : it->second;
}

// Goes from widget to handle to CWnd under one lock. The pointer serves only as a key and is not
// dereferenced.
CWnd* CWindowManager::FromWidgetExact(const QObject* widget) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_byWidget.find(widget);
    if (it == m_byWidget.end())
        return nullptr;
    auto h = m_byHandle.find(it->second);
    return h == m_byHandle.end() ? nullptr : h->second;
}

// The walk does not stop at a top-level widget: parentWidget of a dialog is its owner, so the
// owner's window can be found too.
CWnd* CWindowManager::FromWidgetOrAncestor(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (CWnd* c = FromWidgetExact(w))
            return c;
    }
    return nullptr;
}

bool CWindowManager::IsLive(HWND hWnd) const
{
    std::lock_guard lock(m_mutex);
    return m_byHandle.count(hWnd) != 0;
}

// True means queued, not handled. The window may still go before delivery, so DeliverPosted checks
// the handle again.
bool CWindowManager::Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd || !IsLive(hWnd))
        return false;
    QCoreApplication::postEvent(m_hub, new PostedMessageEvent(hWnd, message, wParam, lParam));
    return true;
}

// The same name gives the same id. New ids count up from 0xC000, so the first name gets 0xC000 and
// the second 0xC001. After 16384 names the next id would be 0x10000, beyond the range, and the
// result is 0.
UINT CWindowManager::RegisterMessage(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    auto it = m_registered.find(name);
    if (it != m_registered.end())
        return it->second;
    const UINT id = 0xC000 + static_cast<UINT>(m_registered.size());
    if (id > 0xFFFF)
        return 0;
    m_registered.emplace(name, id);
    return id;
}

void CWindowManager::SetPreTranslateHook(std::function<bool(MSG*)> hook)
{
    m_hook = std::move(hook);
}

// Offers the message to the target, then to its parents up to and including the top-level window,
// and last to the hook. A dialog's owner is not asked, as the climb ends at the dialog. Handlers
// may alter the message, and callers read it afterwards.
bool CWindowManager::PreTranslate(MSG* msg)
{
    HWND h = msg->hwnd;
    while (CWnd* wnd = FromHandle(h)) {
        // The next window is taken first: a handler may destroy this one.
        CWnd* parent = wnd->GetWidget() && !wnd->GetWidget()->isWindow() ? wnd->GetParent() : nullptr;
        const HWND next = parent ? parent->m_hWnd : nullptr;
        BOOL eaten = FALSE;
        SafeCall("PreTranslateMessage", [&] { eaten = wnd->PreTranslateMessage(msg); });
        if (eaten)
            return true;
        h = next;
    }
    if (m_hook) {
        bool eaten = false;
        SafeCall("pre-translate hook", [&] { eaten = m_hook(msg); });
        return eaten;
    }
    return false;
}

// True means the widget does not see the key. The key message is pre-translated and dispatched
// first; a key exchanged by a window is then sent in its place; otherwise the typed text is
// offered as WM_CHAR. Keys in popups and keys sent from here itself are left to Qt.
bool CWindowManager::HandleKeyEvent(QWidget* receiver, QKeyEvent* event)
{
    if (m_synthesizing || InPopup(receiver))
        return false;
    CWnd* target = FromWidgetOrAncestor(receiver);
    if (!target)
        return false;
    const bool press = event->type() == QEvent::KeyPress;
    const UINT vk = QtKeyToVirtualKey(event->key(), event->modifiers());
    // The Alt key itself does not count as pressed with Alt, so it gives WM_KEYDOWN and not
    // WM_SYSKEYDOWN.
    const bool alt = (event->modifiers() & Qt::AltModifier) && event->key() != Qt::Key_Alt;

    if (vk != 0) {
        MSG msg;
        msg.hwnd = target->m_hWnd;
        msg.message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        msg.wParam = vk;
        // Repeat count 1 in the low bits, bit 30 for a key that was already down, bit 31 for a
        // release. A first press gives 1, an auto-repeated press 0x40000001, and a release has
        // 0xC0000001 in its low 32 bits.
        msg.lParam = 1 | (event->isAutoRepeat() ? (1 << 30) : 0) | (press ? 0 : (3 << 30));
        if (PreTranslate(&msg))
            return true;
        // Keys with Alt are only pre-translated; they are not dispatched to the window here and go
        // on to the widget.
        if (msg.wParam == vk && (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)) {
            // The window's own key handler; without its default processing the
            // widget does not see the key (a character still follows, as typed).
            if (DispatchInput(msg)) {
                if (press && !event->text().isEmpty()) {
                    const unsigned char ch = UnicodeToCp1252(event->text().at(0).unicode());
                    // A zero means there is no character to send. The key itself still counts as
                    // handled.
                    if (ch != 0) {
                        MSG chr = msg;
                        chr.message = WM_CHAR;
                        chr.wParam = ch;
                        chr.lParam = 1;
                        if (!PreTranslate(&chr))
                            DispatchInput(chr);
                    }
                }
                return true;
            }
        }
        if (msg.wParam != vk) {
            // A window exchanged the key: the widget gets the exchanged key instead.
            bool keypad = false;
            const int key = VirtualKeyToQtKey(static_cast<UINT>(msg.wParam), &keypad);
            Qt::KeyboardModifiers mods = event->modifiers();
            if (keypad)
                mods |= Qt::KeypadModifier;
            QKeyEvent replaced(event->type(), key, mods, QString(), event->isAutoRepeat());
            // The replacement passes through the same event filter; without this flag it would be
            // translated a second time.
            m_synthesizing = true;
            QCoreApplication::sendEvent(receiver, &replaced);
            m_synthesizing = false;
            return true;
        }
    }
    if (press && !event->text().isEmpty() && !alt) {
        const QString text = event->text();
        const unsigned char ch = UnicodeToCp1252(text.at(0).unicode());
        // A zero byte is sent only if the typed character is itself zero. For any other character
        // it yields no message, and the widget gets the Qt event with its Unicode text.
        if (ch != 0 || text.at(0).unicode() == 0) {
            MSG msg;
            msg.hwnd = target->m_hWnd;
            msg.message = WM_CHAR;
            msg.wParam = ch;
            msg.lParam = 1;
            if (PreTranslate(&msg))
                return true;
            if (DispatchInput(msg))
                return true;
        }
    }
    return false;
}

// Returns true if the window kept the message. The flag is cleared before sending; if it is set
// when the handler returns, the message is to go on to the widget.
bool CWindowManager::DispatchInput(MSG& msg)
{
    CWnd* wnd = FromHandle(msg.hwnd);
    if (!wnd)
        return false;
    // A handler may cause another dispatch. Saving and restoring the flag keeps the inner result
    // from changing the outer one.
    const bool outer = m_passInput;
    m_passInput = false;
    wnd->SendMessage(msg.message, msg.wParam, msg.lParam);
    const bool kept = !m_passInput;
    m_passInput = outer;
    return kept;
}

// A null handle ends the capture. The old Qt grab is released first, and m_capture is already
// changed when the previous window hears WM_CAPTURECHANGED. Setting the same window again sends no
// message but renews the grab.
void CWindowManager::SetCapture(HWND hWnd)
{
    const HWND previous = m_capture;
    if (CWnd* old = FromHandle(m_capture)) {
        if (QWidget* w = old->GetWidget(); w && QWidget::mouseGrabber() == w)
            w->releaseMouse();
    }
    m_capture = hWnd;
    if (previous && previous != hWnd) {
        if (CWnd* old = FromHandle(previous))
            old->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    }
    if (CWnd* now = FromHandle(hWnd)) {
        // Qt can grab the mouse only for a visible widget. For a hidden one m_capture still steers
        // events that reach the application.
        if (QWidget* w = now->GetWidget(); w && w->isVisible())
            w->grabMouse();
    }
}

// Chooses the target in this order: the capture window, the window where a button went down, the
// nearest window around the receiver. True keeps the event from the widget.
bool CWindowManager::HandleMouseEvent(QWidget* receiver, QSinglePointEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    const QEvent::Type type = event->type();
    // Propagation to the parents hands them copies of the same event.
    const SeenMouse seen{static_cast<int>(type), event->timestamp(), global.x(), global.y(),
                         static_cast<int>(event->buttons())};
    // All five values must match. The copy is let through unhandled, so Qt's own propagation goes
    // on.
    if (seen.type == m_lastMouse.type && seen.timestamp == m_lastMouse.timestamp && seen.x == m_lastMouse.x &&
        seen.y == m_lastMouse.y && seen.buttons == m_lastMouse.buttons) {
        return false;
    }
    m_lastMouse = seen;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) {
        NoteMousePosition(global.x(), global.y());
    }
    if (InPopup(receiver))
        return false;
    HWND target = m_capture;
    // After a press, moves and releases stay with the pressed window even when the mouse leaves
    // it. A new press and the wheel look for their target afresh.
    if (!target && m_pressTarget && type != QEvent::MouseButtonPress && type != QEvent::Wheel)
        target = m_pressTarget;
    if (!target) {
        CWnd* wnd = FromWidgetOrAncestor(receiver);
        target = wnd ? wnd->m_hWnd : nullptr;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (!m_capture)
            m_pressTarget = target;
    }
    CWnd* wnd = FromHandle(target);
    if (!wnd || !wnd->GetWidget())
        return false;

    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers mods = event->modifiers();
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        flags |= MK_CONTROL;

    MSG msg;
    msg.hwnd = target;
    if (type == QEvent::Wheel) {
        // Only vertical turning counts. One notch towards the user is -120, which becomes 0xFF88
        // in the high word of wParam, above the button and key flags.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta == 0)
            return false;
        msg.message = WM_MOUSEWHEEL;
        msg.wParam = MAKEWPARAM(flags, static_cast<UINT>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))));
        // The wheel message carries screen coordinates; the others below carry client coordinates.
        msg.lParam = MAKELPARAM(static_cast<UINT>(global.x()), static_cast<UINT>(global.y()));
    } else {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        const bool left = button == Qt::LeftButton;
        const bool right = button == Qt::RightButton;
        const bool middle = button == Qt::MiddleButton;
        if (type == QEvent::MouseMove) {
            msg.message = WM_MOUSEMOVE;
        } else if (type == QEvent::MouseButtonPress) {
            msg.message = left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : middle ? WM_MBUTTONDOWN : 0;
        } else if (type == QEvent::MouseButtonDblClick) {
            // Only the left button has a double-click message. With another button the result is 0
            // and the event goes to the widget as it is.
            msg.message = left ? WM_LBUTTONDBLCLK : 0;
        } else {
            msg.message = left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : middle ? WM_MBUTTONUP : 0;
        }
        if (msg.message == 0)
            return false;
        const QPoint client = wnd->GetWidget()->mapFromGlobal(global);
        // A held mouse can be left of or above the window. A client x of -5 is stored as 0xFFFB,
        // so a reader must take each half as a signed 16-bit number.
        msg.lParam = MAKELPARAM(static_cast<UINT>(client.x()), static_cast<UINT>(client.y()));
        msg.wParam = flags;
    }
    // Forgotten only when the last button is up. The target was chosen above, so this release
    // still reaches the pressed window.
    if (type == QEvent::MouseButtonRelease && buttons == Qt::NoButton)
        m_pressTarget = nullptr;
    if (type == QEvent::MouseMove) {
        // The window under the mouse may show a cursor of its own.
        SetCursorWindow(wnd);
        wnd->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        SetCursorWindow(nullptr);
        // The WM_SETCURSOR handler may have destroyed the window. The event then ends here, as
        // there is no window left to receive the move.
        wnd = FromHandle(target);
        if (!wnd)
            return true;
    }
    if (PreTranslate(&msg))
        return true;
    return DispatchInput(msg);
}

// Asks only the widget's own window, not an ancestor, and does not pre-translate. True means the
// window kept WM_PAINT, so the widget does not draw itself.
bool CWindowManager::HandlePaintEvent(QWidget* widget)
{
    CWnd* wnd = FromWidgetExact(widget);
    if (!wnd)
        return false;
    MSG msg;
    msg.hwnd = wnd->m_hWnd;
    msg.message = WM_PAINT;
    return DispatchInput(msg);
}

namespace {

// Red is in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF. Alpha is dropped.
COLORREF ToColorref(const QColor& c)
{
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

QColor FromColorref(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The control's palette before its parent first chose colours for it.
constexpr const char* kOwnPalette = "qvxOwnPalette";
// The background-fill flag from the same moment, used again when the parent no longer chooses a
// background.
constexpr const char* kOwnAutoFill = "qvxOwnAutoFill";

}  // namespace

// Once a parent has chosen colours, the saved palette is the base for every later question. It
// must change too, or the next paint would go back to the old one.
void CWindowManager::SetOwnPalette(QWidget* widget, const QPalette& palette)
{
    if (widget->property(kOwnPalette).isValid())
        widget->setProperty(kOwnPalette, QVariant::fromValue(palette));
    widget->setPalette(palette);
}

// Sends WM_CTLCOLOR to the parent, or to a dialog itself, and turns the answer into palette
// colours. The class of the control decides the message type and which two palette roles are set.
// Other classes, and top-level windows that are not dialogs, keep their palettes.
void CWindowManager::AskControlColors(QWidget* widget)
{
    CWnd* wnd = FromWidgetExact(widget);
    if (!wnd)
        return;
    UINT type = CTLCOLOR_STATIC;
    QPalette::ColorRole text = QPalette::WindowText;
    QPalette::ColorRole back = QPalette::Window;
    CWnd* asked = nullptr;
    if (dynamic_cast<CDialog*>(wnd)) {
        type = CTLCOLOR_DLG;
        asked = wnd;
    } else {
        if (widget->isWindow())
            return;
        if (dynamic_cast<CStatic*>(wnd)) {
            type = CTLCOLOR_STATIC;
        } else if (dynamic_cast<CEdit*>(wnd)) {
            type = CTLCOLOR_EDIT;
            text = QPalette::Text;
            back = QPalette::Base;
        } else if (dynamic_cast<CListBox*>(wnd)) {
            type = CTLCOLOR_LISTBOX;
            text = QPalette::Text;
            back = QPalette::Base;
        } else if (dynamic_cast<CButton*>(wnd)) {
            type = CTLCOLOR_BTN;
            text = QPalette::ButtonText;
            back = QPalette::Button;
        } else {
            return;
        }
        asked = wnd->GetParent();
    }
    if (!asked)
        return;

    const QVariant own = widget->property(kOwnPalette);
    // Starts from the control's own palette and not the one now shown. If a parent chose red text
    // last time and chooses nothing now, the text returns to its own colour.
    const QPalette base = own.isValid() ? own.value<QPalette>() : widget->palette();
    const COLORREF baseText = ToColorref(base.color(text));
    const COLORREF baseBack = ToColorref(base.color(back));
    CDC dc;
    // The device context starts with the control's own colours, so a later difference shows what
    // the handler set.
    dc.SetTextColor(baseText);
    dc.SetBkColor(baseBack);
    CTLCOLORINFO info;
    info.hWnd = wnd->m_hWnd;
    info.nCtlType = type;
    const HWND control = wnd->m_hWnd;
    const LRESULT r = asked->SendMessage(WM_CTLCOLOR, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(&info));
    if (FromHandle(control) != wnd)
        return;  // the handler destroyed the control

    QPalette chosen = base;
    bool filled = false;
    if (dc.GetTextColor() != baseText)
        chosen.setColor(text, FromColorref(dc.GetTextColor()));
    // A background colour counts only in opaque mode; in transparent mode only a returned brush
    // can fill.
    if (dc.GetBkMode() == OPAQUE && dc.GetBkColor() != baseBack) {
        chosen.setColor(back, FromColorref(dc.GetBkColor()));
        filled = true;
    }
    // A returned brush comes after the background colour and so takes its place.
    if (CBrush* brush = CBrush::FromHandle(reinterpret_cast<HBRUSH>(r))) {
        chosen.setBrush(back, brush->m_brush);
        filled = true;
    }
    const bool changed = filled || dc.GetTextColor() != baseText;
    // Nothing was chosen now or earlier, so the widget is left untouched. With a saved palette the
    // code goes on, because earlier colours may have to be taken back.
    if (!changed && !own.isValid())
        return;
    // Saved once, before the first change; saving later would record the parent's colours as the
    // control's own.
    if (!own.isValid()) {
        widget->setProperty(kOwnPalette, QVariant::fromValue(base));
        widget->setProperty(kOwnAutoFill, widget->autoFillBackground());
    }
    const bool autoFill = filled || widget->property(kOwnAutoFill).toBool();
    if (widget->autoFillBackground() != autoFill)
        widget->setAutoFillBackground(autoFill);
    // Setting an equal palette changes nothing, so a repaint settles.
    if (widget->palette() != chosen || widget->palette().resolveMask() != chosen.resolveMask())
        widget->setPalette(chosen);
}

// Tells only the widget's own window. The filter runs ahead of the widget, so these messages
// arrive before its own Qt event handler.
void CWindowManager::HandleGeometryEvent(QWidget* widget, QEvent* event)
{
    CWnd* wnd = FromWidgetExact(widget);
    if (!wnd)
        return;
    switch (event->type()) {
    case QEvent::Resize: {
        const UINT kind = widget->isMaximized()   ? SIZE_MAXIMIZED
                          : widget->isMinimized() ? SIZE_MINIMIZED
                                                  : SIZE_RESTORED;
        // Width is in the low word and height in the high word: 640 by 480 gives 0x01E00280.
        wnd->SendMessage(WM_SIZE, kind,
                         MAKELPARAM(static_cast<UINT>(widget->width()), static_cast<UINT>(widget->height())));
        break;
    }
    case QEvent::Show:
        if (widget->isWindow()) {
            // The window says how small and how large it may be made.
            MINMAXINFO info;
            info.ptMinTrackSize = CPoint(widget->minimumWidth(), widget->minimumHeight());
            info.ptMaxTrackSize = CPoint(widget->maximumWidth(), widget->maximumHeight());
            // Kept for comparison, so only a limit that the handler altered is written back to the
            // widget.
            const MINMAXINFO asked = info;
            wnd->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
            // The handler may have destroyed the window, and then neither the widget nor wnd may
            // be used.
            if (!FromWidgetExact(widget))
                return;
            if (info.ptMinTrackSize != asked.ptMinTrackSize) {
                widget->setMinimumSize(std::max(0, info.ptMinTrackSize.x), std::max(0, info.ptMinTrackSize.y));
            }
            if (info.ptMaxTrackSize != asked.ptMaxTrackSize) {
                // Qt accepts limits from 0 to QWIDGETSIZE_MAX, so -1 becomes 0 and a larger value
                // becomes that maximum.
                widget->setMaximumSize(std::clamp(info.ptMaxTrackSize.x, 0, QWIDGETSIZE_MAX),
                                       std::clamp(info.ptMaxTrackSize.y, 0, QWIDGETSIZE_MAX));
            }
        }
        wnd->SendMessage(WM_SHOWWINDOW, TRUE, 0);
        break;
    case QEvent::Hide:
        // A spontaneous hide comes from the window system, as when the window is minimised, and is
        // not reported as the program hiding it.
        if (!event->spontaneous())
            wnd->SendMessage(WM_SHOWWINDOW, FALSE, 0);
        break;
    case QEvent::EnabledChange:
        wnd->SendMessage(WM_ENABLE, widget->isEnabled() ? TRUE : FALSE, 0);
        break;
    default:
        break;
    }
}

// Focus in a popup is ignored, so an open menu does not take the focus from the tracked window. A
// null widget means no widget has the focus, and the old window is told so. Moves between widgets
// of one CWnd send nothing.
void CWindowManager::HandleFocusChange(QWidget* now)
{
    if (InPopup(now))
        return;
    CWnd* newWnd = now ? FromWidgetOrAncestor(now) : nullptr;
    const HWND newH = newWnd ? newWnd->m_hWnd : nullptr;
    if (newH == m_trackedFocus)
        return;
    const HWND oldH = m_trackedFocus;
    // Changed before either message goes out, so a handler that moves the focus again starts from
    // the new state.
    m_trackedFocus = newH;
    if (CWnd* old = FromHandle(oldH))
        old->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(newH));
    // Looked up only now, since the WM_KILLFOCUS handler may have destroyed the new window.
    if (CWnd* cur = FromHandle(newH))
        cur->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(oldH));
}

// The window is checked on arrival and again after pre-translation, which may destroy it. Changes
// made to the message and its parameters are kept, but it still goes to the window it was posted
// to.
void CWindowManager::DeliverPosted(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!FromHandle(hWnd))
        return;
    MSG msg;
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    if (PreTranslate(&msg))
        return;
    if (CWnd* wnd = FromHandle(hWnd))
        wnd->SendMessage(msg.message, msg.wParam, msg.lParam);
}

// Takes the mouse from the capture window, or else from the pressed one, and sends that window
// WM_CAPTURECHANGED. Both fields are cleared first, so a handler that captures again is not undone
// here.
void CWindowManager::LoseMouse(HWND taker)
{
    const HWND holder = m_capture ? m_capture : m_pressTarget;
    m_pressTarget = nullptr;
    if (m_capture) {
        if (CWnd* old = FromHandle(m_capture)) {
            if (QWidget* w = old->GetWidget(); w && QWidget::mouseGrabber() == w)
                w->releaseMouse();
        }
        m_capture = nullptr;
    }
    if (CWnd* wnd = FromHandle(holder))
        wnd->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(taker));
}

void CWindowManager::HandleWindowDeactivate(QWidget* window)
{
    const HWND holder = m_capture ? m_capture : m_pressTarget;
    CWnd* wnd = FromHandle(holder);
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    // Another window's deactivation does not concern a holder that lives elsewhere.
    if (!widget || widget->window() != window)
        return;
    LoseMouse(nullptr);
}

void CWindowManager::HandleApplicationState(bool active)
{
    // Repeated reports of the same state send nothing.
    if (active == m_applicationActive)
        return;
    m_applicationActive = active;
    if (!active && (m_capture || m_pressTarget))
        LoseMouse(nullptr);
    std::vector<HWND> handles;
    {
        // Only the handles are copied under the lock; the messages go out after it is released,
        // because handlers use the tables too.
        std::lock_guard lock(m_mutex);
        handles.reserve(m_byHandle.size());
        for (const auto& entry : m_byHandle)
            handles.push_back(entry.first);
    }
    // Handles count upwards, so sorting them tells the windows in order of creation.
    std::sort(handles.begin(), handles.end());
    // A handler may destroy windows: each handle is looked up again.
    for (HWND h : handles) {
        if (CWnd* wnd = FromHandle(h)) {
            SafeCall("WM_ACTIVATEAPP", [&] { wnd->SendMessage(WM_ACTIVATEAPP, active ? TRUE : FALSE, 0); });
        }
    }
}
