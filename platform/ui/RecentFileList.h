#pragma once
// The most recently used files, newest first, shown as numbered items of a
// menu with consecutive command ids from nStart. A file added again moves to
// the top. The list is kept in the application profile, one entry per file
// ("File1", "File2", ... in its section).

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/UiDefs.h"

class CMenu;

constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;  // 57616

class CRecentFileList {
public:
    CRecentFileList(UINT nStart, std::string section, std::string entryFormat, int nSize, int nMaxDispLen = 30);

    int GetSize() const { return static_cast<int>(m_names.size()); }
    // The entry at index (empty for an unused place); an index outside the list
    // throws std::invalid_argument.
    const std::string& operator[](int index) const;
    void Add(const std::string& path);
    void Remove(int index);

    // "&1 name" for the first entry, the name shortened to the display length.
    std::string GetMenuText(int index) const;
    // Puts the entries into the menu in place of its recent-file items; with no
    // entry the first item keeps its original text and is grayed.
    void UpdateMenu(CMenu& menu);

    // Profile access: the program's profile reader and writer for one section.
    using ReadFn = std::function<std::string(const std::string& section, const std::string& entry)>;
    using WriteFn = std::function<void(const std::string& section, const std::string& entry, const std::string& value)>;
    void ReadList(const ReadFn& read);
    void WriteList(const WriteFn& write) const;
    std::string EntryName(int index) const;
    const std::string& GetSection() const { return m_section; }

    // A path shortened to at most maxLen characters, keeping its first folder
    // and its file name ("/home/.../name.kdf").
    static std::string AbbreviateName(const std::string& path, int maxLen);

private:
    UINT m_nStart;
    std::string m_section;
    std::string m_entryFormat;
    int m_maxDispLen;
    std::vector<std::string> m_names;
};
