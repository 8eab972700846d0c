/*
 * Turns a key with its modifiers into a command id by scanning a list copied from a template. Two
 * copies are kept, so edits to the working list leave the loaded one intact for Reset.
 */
#include "platform/ui/AcceleratorTable.h"

#include <cctype>

#include "platform/ui/FrameResources.h"

BOOL CAcceleratorTable::LoadAccelerators(UINT nIDResource)
{
    const AcceleratorTemplate* tpl = CFrameResources::Instance().FindAccelerators(nIDResource);
    // An unknown id leaves the current entries in place.
    return tpl ? LoadAccelerators(*tpl) : FALSE;
}

BOOL CAcceleratorTable::LoadAccelerators(const AcceleratorTemplate& tpl)
{
    m_loaded.assign(tpl.entries.begin(), tpl.entries.end());
    m_entries = m_loaded;
    return TRUE;
}

UINT CAcceleratorTable::Find(UINT vk, bool ctrl, bool shift, bool alt) const
{
    for (const ACCEL& a : m_entries) {
        UINT key = a.key;
        // Character entries name letters; virtual keys of letters are upper case.
        if (!(a.fVirt & FVIRTKEY) && key < 0x80)
            key = static_cast<UINT>(std::toupper(static_cast<int>(key)));
        if (key != vk)
            continue;
        // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        if (bool(a.fVirt & FCONTROL) != ctrl || bool(a.fVirt & FSHIFT) != shift || bool(a.fVirt & FALT) != alt)
            continue;
        // The first matching entry wins.
        return a.cmd;
    }
    return 0;
}

UINT CAcceleratorTable::Translate(UINT message, WPARAM vk, bool ctrl, bool shift, bool alt) const
{
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN)
        return 0;
    return Find(static_cast<UINT>(vk), ctrl, shift, alt);
}
