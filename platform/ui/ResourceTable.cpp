/*
 * Keeps three separate maps in one shared table that is built on first use. Registering an id
 * again replaces its earlier entry. Strings and images are held by value but dialogs by pointer,
 * so a registered DlgTemplate must outlive the table's use of it.
 */
#include "platform/ui/ResourceTable.h"

#include <utility>

CResourceTable& CResourceTable::Instance()
{
    static CResourceTable table;
    return table;
}

void CResourceTable::AddDialog(const DlgTemplate& dialog)
{
    m_dialogs[dialog.id] = &dialog;
}

void CResourceTable::AddDialogs(std::span<const DlgTemplate> dialogs)
{
    for (const DlgTemplate& d : dialogs)
        AddDialog(d);
}

void CResourceTable::AddStrings(std::span<const StringEntry> strings)
{
    // A null text is stored as an empty string, so FindString still finds the id.
    for (const StringEntry& s : strings)
        m_strings[s.id] = s.text ? s.text : "";
}

void CResourceTable::AddImage(UINT id, const QImage& image)
{
    m_images[id] = m_imageFilter ? m_imageFilter(id, image) : image;
}

void CResourceTable::SetImageFilter(ImageFilter filter)
{
    m_imageFilter = std::move(filter);
    if (!m_imageFilter)
        return;
    // Rewrites the images in place: a second filter works on the results of the first, and
    // removing a filter does not bring the earlier pictures back.
    for (auto& [id, image] : m_images)
        image = m_imageFilter(id, image);
}

const DlgTemplate* CResourceTable::FindDialog(UINT id) const
{
    auto it = m_dialogs.find(id);
    return it == m_dialogs.end() ? nullptr : it->second;
}

// On a miss, text keeps what the caller had in it.
bool CResourceTable::FindString(UINT id, std::string& text) const
{
    auto it = m_strings.find(id);
    if (it == m_strings.end())
        return false;
    text = it->second;
    return true;
}

QImage CResourceTable::FindImage(UINT id) const
{
    auto it = m_images.find(id);
    return it == m_images.end() ? QImage() : it->second;
}

std::string AfxLoadString(UINT nID)
{
    std::string text;
    CResourceTable::Instance().FindString(nID, text);
    return text;
}

BOOL AfxLoadString(UINT nID, std::string& text)
{
    return CResourceTable::Instance().FindString(nID, text) ? TRUE : FALSE;
}

std::vector<UINT> CResourceTable::DialogIds() const
{
    std::vector<UINT> ids;
    ids.reserve(m_dialogs.size());
    for (const auto& [id, dialog] : m_dialogs)
        ids.push_back(id);
    return ids;
}
