/*
 * Translates key codes between Qt and Windows virtual keys in both directions. Letters, digits,
 * function keys and keypad digits form consecutive runs and are converted by offset; the other
 * keys are looked up in one table that both directions search from the front. A key without a
 * counterpart gives 0 one way and Qt::Key_unknown the other.
 */
#include "platform/ui/VirtualKeys.h"

#include <array>
#include <utility>

namespace {

// Keys whose code is neither a letter, a digit nor a function key.
constexpr std::array<std::pair<int, UINT>, 38> kKeys = {{
    {Qt::Key_Backspace, VK_BACK},    {Qt::Key_Tab, VK_TAB},           {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},     {Qt::Key_Enter, VK_RETURN},      {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},   {Qt::Key_Alt, VK_MENU},          {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},  {Qt::Key_Escape, VK_ESCAPE},     {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},      {Qt::Key_PageDown, VK_NEXT},     {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},         {Qt::Key_Left, VK_LEFT},         {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},         {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},     {Qt::Key_Meta, VK_LWIN},         {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Semicolon, VK_OEM_1},   {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},     {Qt::Key_Comma, VK_OEM_COMMA},   {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},       {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5},   {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},  {Qt::Key_Asterisk, VK_MULTIPLY},
}};

// Returns 0 for keys that have no keypad code of their own, and the caller then carries on with
// the ordinary rules: keypad Enter ends up as VK_RETURN through the table.
UINT KeypadKey(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return VK_NUMPAD0 + UINT(qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Period:
        return VK_DECIMAL;
    case Qt::Key_Comma:
        return VK_SEPARATOR;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    default:
        return 0;
    }
}

}  // namespace

// The keypad test has to come first, because Qt uses the same key code for both digit rows: Key_5
// gives VK_NUMPAD0 + 5 with the keypad modifier and '5' without it.
UINT QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier) {
        if (const UINT vk = KeypadKey(qtKey))
            return vk;
    }
    // Windows codes for letters and digits equal their upper-case ASCII characters, so Key_C
    // becomes 'C'.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return UINT('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return UINT('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + UINT(qtKey - Qt::Key_F1);
    for (const auto& [q, vk] : kKeys) {
        if (q == qtKey)
            return vk;
    }
    return 0;
}

// Not an exact inverse, since several Qt keys share one code: Key_Enter goes to VK_RETURN and
// comes back as Key_Return.
int VirtualKeyToQtKey(UINT vk, bool* keypad)
{
    // Cleared up front so that each return path leaves the optional flag defined.
    if (keypad)
        *keypad = false;
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + int(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + int(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24)
        return Qt::Key_F1 + int(vk - VK_F1);
    // Sixteen consecutive codes, ten digits followed by six operators. With five operators named
    // in the switch, its default can only be VK_DIVIDE.
    if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) {
        if (keypad)
            *keypad = true;
        if (vk <= VK_NUMPAD0 + 9)
            return Qt::Key_0 + int(vk - VK_NUMPAD0);
        switch (vk) {
        case VK_MULTIPLY:
            return Qt::Key_Asterisk;
        case VK_ADD:
            return Qt::Key_Plus;
        case VK_SEPARATOR:
            return Qt::Key_Comma;
        case VK_SUBTRACT:
            return Qt::Key_Minus;
        case VK_DECIMAL:
            return Qt::Key_Period;
        default:
            return Qt::Key_Slash;
        }
    }
    // The first match wins, so table order decides: VK_TAB gives Key_Tab, not Key_Backtab, and
    // VK_OEM_PLUS gives Key_Equal, not Key_Plus.
    for (const auto& [q, code] : kKeys) {
        if (code == vk)
            return q;
    }
    return Qt::Key_unknown;
}
