#pragma once

// What a parameter block sees of a project text file: it appends the lines
// of its section and reads them back. The project container implements it;
// the blocks know nothing else of the file.

#include <string>
#include <vector>

class IProjectTextFile {
public:
    // Appends the line key "=" value to the section, creating the section
    // when it is missing. An existing line with the same key is not
    // replaced. False when the line cannot be stored so that it reads back
    // (the container refuses such section names and keys); nothing is
    // added then.
    virtual bool SetValue(std::string section, std::string key, std::string value) = 0;

    // The lines of the section (found by its exact name, else by a name
    // that differs only in letter case) as the file holds them: each a key,
    // "=" and the value in its written form (see ProjectValueText.h). False
    // when there is no such section; `lines` is then left alone.
    virtual bool HasSection(const std::string& section, std::vector<std::string>& lines) const = 0;
    // The same lines where the file keeps them, without a copy (valid while
    // the file is not changed); null when there is no such section, or when
    // the file gives its lines through HasSection only.
    virtual const std::vector<std::string>* SectionLines(const std::string& section) const
    {
        (void)section;
        return nullptr;
    }

protected:
    ~IProjectTextFile() = default;
};
