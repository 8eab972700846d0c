/*
 * Grabs one key combination on the X root window and reports its presses through a callback. Grab
 * translates the key and modifiers to X terms, grabs every lock variant and only then installs the
 * object as a native event filter, which picks the matching presses out of Qt's event stream. The
 * returned object owns the grab: destroying it removes the filter and releases the key. A null
 * connection marks an object that has nothing to release. Built without X11 support, Grab gives
 * null and NotOffered.
 */
#include "app/shell/X11HotKey.h"

#include <QGuiApplication>
#include <cstdlib>

#ifdef QVX_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#endif

namespace {

#ifdef QVX_HAVE_X11
// The lock variants: none, Caps Lock, Num Lock (Mod2) and both.
constexpr unsigned kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Maps by offset within each run of codes: 0x73 is 3 past 0x70 and gives F4. Letters map to the
// lower-case symbols, as Shift is carried by the modifier mask. Other codes give NoSymbol, which
// Grab reports as NotOffered.
KeySym KeySymOf(UINT key)
{
    if (key >= 0x70 && key <= 0x87)
        return XK_F1 + (key - 0x70);
    if (key >= 'A' && key <= 'Z')
        return XK_a + (key - 'A');
    if (key >= '0' && key <= '9')
        return XK_0 + (key - '0');
    if (key == 0x20)
        return XK_space;
    return NoSymbol;
}

unsigned ModifiersOf(UINT modifiers)
{
    unsigned mask = 0;
    if (modifiers & 1)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & 2)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & 4)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}
#endif

}  // namespace

std::unique_ptr<CX11HotKey> CX11HotKey::Grab(UINT modifiers, UINT key, std::function<void()> onPress, Result* result)
{
    *result = Result::NotOffered;
#ifdef QVX_HAVE_X11
    // The native interface is null when Qt runs on another platform than X11, and the checks below
    // then end with NotOffered.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const KeySym symbol = KeySymOf(key);
    if (!display || !connection || symbol == NoSymbol)
        return nullptr;
    const KeyCode keycode = XKeysymToKeycode(display, symbol);
    // Keycode 0 means that no key of the current keyboard layout produces the symbol.
    if (keycode == 0)
        return nullptr;
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<CX11HotKey> grab(new CX11HotKey);
    grab->m_connection = connection;
    grab->m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    grab->m_keycode = keycode;
    grab->m_modifiers = ModifiersOf(modifiers);
    grab->m_onPress = std::move(onPress);
    // X matches a grab against the exact modifier state, so each lock combination needs a grab of
    // its own. The checked request waits for the server's answer, so a refusal is known before the
    // next variant is tried.
    for (unsigned lock : kLockVariants) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection, 1, grab->m_root, static_cast<uint16_t>(grab->m_modifiers | lock), keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            // Another client holds the key.
            std::free(error);
            // Releases the variants granted before the refusal; clearing the connection afterwards
            // keeps the destructor from releasing them again.
            grab->Ungrab();
            grab->m_connection = nullptr;
            *result = Result::Refused;
            return nullptr;
        }
    }
    xcb_flush(connection);
    qApp->installNativeEventFilter(grab.get());
    *result = Result::Grabbed;
    return grab;
#else
    (void)modifiers;
    (void)key;
    (void)onPress;
    return nullptr;
#endif
}

CX11HotKey::~CX11HotKey()
{
    // The application object may already be gone when the hot key is destroyed.
    if (qApp)
        qApp->removeNativeEventFilter(this);
    Ungrab();
}

void CX11HotKey::Ungrab()
{
#ifdef QVX_HAVE_X11
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    if (!connection)
        return;
    for (unsigned lock : kLockVariants)
        xcb_ungrab_key(connection, static_cast<xcb_keycode_t>(m_keycode), m_root,
                       static_cast<uint16_t>(m_modifiers | lock));
    // The ungrab requests are only buffered until this flush sends them.
    xcb_flush(connection);
#endif
}

bool CX11HotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
#ifdef QVX_HAVE_X11
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event sent by a client's SendEvent request; it is masked off to leave
    // the bare event type.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Drops the lock bits before comparing: Ctrl+Shift with Num Lock on arrives as 0x15 and is
    // reduced to 5, the stored mask.
    const unsigned relevant = XCB_MOD_MASK_1 | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    if (press->detail != m_keycode || press->event != m_root || (press->state & relevant) != m_modifiers)
        return false;
    if (m_onPress)
        m_onPress();
    // True ends the event's handling here, so Qt does not deliver it to a window as well.
    return true;
#else
    (void)eventType;
    (void)message;
    return false;
#endif
}
