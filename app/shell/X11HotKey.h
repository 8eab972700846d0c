#pragma once
// The disable hot key held system-wide under X11: the key is grabbed on the
// root window through the X connection Qt uses, with the Caps Lock and Num
// Lock variants, so it works whatever those say and whichever program has the
// focus. A grab refused because another client holds the key is the
// registration's failure. Elsewhere (Wayland, offscreen) it is not offered.

#include <QAbstractNativeEventFilter>
#include <functional>
#include <memory>

#include "platform/ui/UiDefs.h"

class CX11HotKey : public QAbstractNativeEventFilter {
public:
    enum class Result { Grabbed, Refused, NotOffered };

    // Grabs the key (a virtual-key code, modifiers 1 Alt, 2 Ctrl, 4 Shift);
    // `onPress` runs on the user-interface thread for each press. Null with
    // Refused or NotOffered otherwise.
    static std::unique_ptr<CX11HotKey> Grab(UINT modifiers, UINT key, std::function<void()> onPress, Result* result);
    ~CX11HotKey() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    CX11HotKey() = default;
    void Ungrab();

    void* m_connection = nullptr;
    unsigned m_root = 0;
    unsigned m_keycode = 0;
    unsigned m_modifiers = 0;
    std::function<void()> m_onPress;
};
