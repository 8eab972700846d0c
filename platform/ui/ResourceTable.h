#pragma once
// The program's resources by id: dialog templates, the string table and
// images. The program registers its tables once at start-up; tests register
// their own. Dialog ids, string ids and image ids are separate id spaces.

#include <QImage>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/DialogTemplate.h"

struct StringEntry {
    UINT id = 0;
    const char* text = "";  // Windows-1252
};

class CResourceTable {
public:
    static CResourceTable& Instance();

    void AddDialog(const DlgTemplate& dialog);
    void AddDialogs(std::span<const DlgTemplate> dialogs);
    void AddStrings(std::span<const StringEntry> strings);
    void AddImage(UINT id, const QImage& image);
    // What every image passes through on its way into the table (the program
    // puts its icon theme's pictures in place of drawn ones); the images
    // already in the table pass through it at once. Null removes it.
    using ImageFilter = std::function<QImage(UINT id, const QImage& image)>;
    void SetImageFilter(ImageFilter filter);

    const DlgTemplate* FindDialog(UINT id) const;
    // The ids of the dialog templates registered, in ascending order.
    std::vector<UINT> DialogIds() const;
    bool FindString(UINT id, std::string& text) const;
    QImage FindImage(UINT id) const;

private:
    std::map<UINT, const DlgTemplate*> m_dialogs;
    std::map<UINT, std::string> m_strings;
    std::map<UINT, QImage> m_images;
    ImageFilter m_imageFilter;
};

// A string of the table; empty when the id has none.
std::string AfxLoadString(UINT nID);
BOOL AfxLoadString(UINT nID, std::string& text);
