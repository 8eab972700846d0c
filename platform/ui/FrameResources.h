#pragma once
// The program's menus, accelerator tables and toolbar button lists by id
// (FrameTemplates.h). The program registers its templates once at start-up;
// tests register their own. Each kind is its own id space.

#include <map>

#include "platform/ui/FrameTemplates.h"

class CFrameResources {
public:
    static CFrameResources& Instance();

    void AddMenu(const MenuTemplate& menu) { m_menus[menu.id] = &menu; }
    void AddAccelerators(const AcceleratorTemplate& table) { m_accels[table.id] = &table; }
    void AddToolBar(const ToolBarTemplate& bar) { m_toolbars[bar.id] = &bar; }

    const MenuTemplate* FindMenu(UINT id) const { return Find(m_menus, id); }
    const AcceleratorTemplate* FindAccelerators(UINT id) const { return Find(m_accels, id); }
    const ToolBarTemplate* FindToolBar(UINT id) const { return Find(m_toolbars, id); }

private:
    template <class T>
    static const T* Find(const std::map<UINT, const T*>& map, UINT id)
    {
        auto it = map.find(id);
        return it == map.end() ? nullptr : it->second;
    }

    std::map<UINT, const MenuTemplate*> m_menus;
    std::map<UINT, const AcceleratorTemplate*> m_accels;
    std::map<UINT, const ToolBarTemplate*> m_toolbars;
};
