#pragma once
// A frame's keyboard accelerators: key plus modifiers to command id, loaded
// from a template (FrameTemplates.h). Entries may be changed while the program
// runs; Reset returns to the loaded template.

#include <vector>

#include "platform/ui/FrameTemplates.h"

class CAcceleratorTable {
public:
    BOOL LoadAccelerators(UINT nIDResource);
    BOOL LoadAccelerators(const AcceleratorTemplate& tpl);

    // The command of a virtual key with these modifiers; 0 when none.
    UINT Find(UINT vk, bool ctrl, bool shift, bool alt) const;
    // The command of a key message (WM_KEYDOWN or WM_SYSKEYDOWN with the
    // modifiers given); 0 for other messages.
    UINT Translate(UINT message, WPARAM vk, bool ctrl, bool shift, bool alt) const;

    const std::vector<ACCEL>& GetEntries() const { return m_entries; }
    void SetEntries(std::vector<ACCEL> entries) { m_entries = std::move(entries); }
    void Reset() { m_entries = m_loaded; }

private:
    std::vector<ACCEL> m_loaded;
    std::vector<ACCEL> m_entries;
};
