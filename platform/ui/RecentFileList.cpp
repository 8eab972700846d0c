/*
 * Keeps a fixed number of path places, newest first, with the unused ones empty at the end. Add,
 * Remove and ReadList all preserve that order, and UpdateMenu relies on it by stopping at the
 * first empty place. The menu is rebuilt from the list on each update, with properties on its Qt
 * objects remembering which items are entries and what the original text was. Profile access goes
 * through the functions the caller passes in.
 */
#include "platform/ui/RecentFileList.h"

#include <QAction>
#include <algorithm>
#include <stdexcept>

#include "platform/ui/Cp1252.h"
#include "platform/ui/Menu.h"

namespace {
const char* const kEntryMark = "qvxRecentFileEntry";
const char* const kOriginal = "qvxRecentFileOriginal";
}  // namespace

CRecentFileList::CRecentFileList(UINT nStart, std::string section, std::string entryFormat, int nSize, int nMaxDispLen)
    : m_nStart(nStart),
      m_section(std::move(section)),
      m_entryFormat(std::move(entryFormat)),
      m_maxDispLen(nMaxDispLen),
      m_names(static_cast<size_t>(std::max(nSize, 0)))
{
}

const std::string& CRecentFileList::operator[](int index) const
{
    if (index < 0 || index >= GetSize())
        throw std::invalid_argument("recent file index outside the list");
    return m_names[index];
}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty() || m_names.empty())
        return;
    auto it = std::find(m_names.begin(), m_names.end(), path);
    // With a, b, c in the list, adding c gives c, a, b, while adding d overwrites c and gives d,
    // a, b. Paths are compared exactly, including case.
    if (it == m_names.end())
        it = m_names.end() - 1;  // the oldest place makes room
    std::rotate(m_names.begin(), it, it + 1);
    m_names.front() = path;
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        throw std::invalid_argument("recent file index outside the list");
    m_names.erase(m_names.begin() + index);
    // An empty place is appended so that the size, and with it the range of command ids, stays the
    // same.
    m_names.emplace_back();
}

// A limit of 0 or less turns shortening off. "/home/user/projects/scope/run1.kdf" becomes
// "/home/.../run1.kdf" at 30, ".../run1.kdf" at 15 and "run1.kdf" at 10. A name that alone reaches
// the limit comes back whole.
std::string CRecentFileList::AbbreviateName(const std::string& path, int maxLen)
{
    if (maxLen <= 0 || static_cast<int>(path.size()) <= maxLen)
        return path;
    const auto lastSep = path.find_last_of('/');
    const std::string name = lastSep == std::string::npos ? path : path.substr(lastSep + 1);
    if (static_cast<int>(name.size()) >= maxLen || lastSep == std::string::npos)
        return name;
    // The first folder (with a leading "/" kept), then "...", then the name.
    const auto firstSep = path.find('/', path.front() == '/' ? 1 : 0);
    const std::string head = firstSep == std::string::npos ? std::string() : path.substr(0, firstSep + 1);
    std::string shortened = head + ".../" + name;
    if (static_cast<int>(shortened.size()) > maxLen)
        shortened = ".../" + name;
    return static_cast<int>(shortened.size()) <= maxLen ? shortened : name;
}

std::string CRecentFileList::GetMenuText(int index) const
{
    std::string name = AbbreviateName((*this)[index], m_maxDispLen);
    std::string escaped;
    for (char c : name) {
        escaped += c;
        // A single "&" would mark a shortcut letter, so it is doubled to show as itself.
        if (c == '&')
            escaped += '&';
    }
    return "&" + std::to_string(index + 1) + " " + escaped;
}

void CRecentFileList::UpdateMenu(CMenu& menu)
{
    const UINT last = m_nStart + static_cast<UINT>(GetSize());
    int position = -1;
    for (int i = 0; i < menu.GetMenuItemCount() && position < 0; ++i) {
        const UINT id = menu.GetMenuItemID(i);
        if (id < m_nStart || id >= last)
            continue;
        position = i;
        // The menu's own item (not one this list put there) holds the text shown
        // while the list is empty.
        // It is kept on the menu, so that any list sees it.
        QAction* item = menu.FindAction(i, MF_BYPOSITION);
        if (item && !item->property(kEntryMark).toBool())
            menu.GetQMenu()->setProperty(kOriginal, item->text());
    }
    // A menu without an item in the id range is left alone, since nothing tells where the entries
    // belong.
    if (position < 0)
        return;
    // Backwards, so that a removal does not shift the positions still to be visited.
    for (int i = menu.GetMenuItemCount() - 1; i >= position; --i) {
        const UINT id = menu.GetMenuItemID(i);
        if (id >= m_nStart && id < last)
            menu.RemoveMenu(i, MF_BYPOSITION);
    }
    int inserted = 0;
    for (int i = 0; i < GetSize(); ++i) {
        if (m_names[i].empty())
            break;
        menu.InsertMenu(position + inserted, MF_BYPOSITION | MF_STRING, m_nStart + i, GetMenuText(i));
        // The mark keeps the next update from saving this file name as the menu's original text.
        if (QAction* item = menu.FindAction(position + inserted, MF_BYPOSITION))
            item->setProperty(kEntryMark, true);
        ++inserted;
    }
    // The placeholder takes the first id, so the next update finds the position again, and it
    // carries no mark, so its text is saved anew.
    if (inserted == 0) {
        menu.InsertMenu(position, MF_BYPOSITION | MF_STRING | MF_GRAYED, m_nStart,
                        QStringToCp1252(menu.GetQMenu()->property(kOriginal).toString()));
    }
}

std::string CRecentFileList::EntryName(int index) const
{
    // The format holds one "%d" for the entry's number (1 for the newest).
    std::string name = m_entryFormat;
    // "File%d" gives "File1" for index 0; a format without "%d" gets the number appended.
    const auto at = name.find("%d");
    if (at == std::string::npos)
        return name + std::to_string(index + 1);
    return name.replace(at, 2, std::to_string(index + 1));
}

void CRecentFileList::ReadList(const ReadFn& read)
{
    std::vector<std::string> names;
    for (int i = 0; i < GetSize(); ++i) {
        std::string value = read(m_section, EntryName(i));
        // Blanks and repeats are dropped and the gaps closed: a, blank, a, b reads as a, b. The
        // resize below then restores the full number of places.
        if (!value.empty() && std::find(names.begin(), names.end(), value) == names.end())
            names.push_back(value);
    }
    names.resize(m_names.size());
    m_names = std::move(names);
}

void CRecentFileList::WriteList(const WriteFn& write) const
{
    // Empty places are written too, so that a removed file does not survive in the profile under
    // its old entry.
    for (int i = 0; i < GetSize(); ++i)
        write(m_section, EntryName(i), m_names[i]);
}
