#pragma once

// One ".kdf" project file in memory: named sections of text lines.
//
// Setting a key appends a line (an existing key is never replaced). Loading
// keeps the lines that belong to a section: a line opens a section when its
// first character, after one optional carriage return, is "["; a line whose
// first character (after the same optional carriage return) is ";" is a
// comment; blank lines and comments are skipped; lines before the first
// section are dropped. Saving writes the 47 known sections first, in their
// fixed order, then the others in byte-wise name order, every line end as
// CR LF, and replaces the file only once all of it is written.
//
// Values pass through the quoting of ProjectValueText.h, so any value reads
// back as it was set. Section names and keys that could not read back are
// refused.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/params/ProjectTextFile.h"
#include "server/projectfiles/ProjectResult.h"

class CProjectIniFile : public IProjectTextFile {
public:
    // The longest line that a file may hold; a longer one is reported and
    // skipped when loading, and refused when setting.
    static constexpr std::size_t kMaxLineLength = 1u << 20;

    static constexpr std::array<std::string_view, 47> kKnownSections = {
        "Drive Configuration Parameters",
        "Drive Parameters Section",
        "Software Parameters Section",
        "Motor Parameters Section",
        "Drive Connection Section",
        "Auxiliary Section",
        "Commanded Input Section",
        "I/O Section",
        "Communication Two Parameters",
        "Control Loops Configuration Section",
        "Commutation Section",
        "Voltage Section",
        "Current Section",
        "Velocity Section",
        "Position Section",
        "PVT Generator Section",
        "Waveform Generator Section",
        "Command Profiler Section",
        "Event Handling Section",
        "Scope Data Section",
        "Capture Configuration Parameters",
        "Reset Status History Events",
        "DeadBand Section",
        "Powerboard Section",
        "Controlboard Section",
        "Functionality ID Values",
        "Additional Data",
        "Firmware",
        "CanOpen Mode Of Operation",
        "CanOpen Pdo Mapping",
        "TPDO Timers",
        "CanOpen Commands",
        "CanOpen Tpdo 26 Mapping",
        "TPDO Change",
        "Pwm And Direction Input Parameters",
        "Cam Configuration",
        "Cam Table Entry One",
        "BiQuad Filter Parameters",
        "Next Gear Ratio",
        "Voltage Mode Parameters",
        "Drive Signature Parameters",
        "Jog Parameters",
        "Index Sequence Parameters",
        "User Storage Memory",
        "Network IO Configuration",
        "Motion Engine Configuration",
        "Programmable limit Switch",
    };

    CProjectIniFile() = default;

    // Text as a Windows text file stores it: every line feed becomes CR LF.
    static void AppendWindowsText(std::string& out, std::string_view text);

    // Binds the container to a file name; nothing is read or created yet.
    void Open(const std::string& fileName);
    const std::string& FileName() const { return fileName_; }

    // Replaces every section by those of the file. False when the file could
    // not be read whole; the container then holds what was read. Problems
    // (also over-long lines) are in LoadMessages().
    bool Load();
    const std::string& LoadMessages() const { return loadMessages_; }

    bool SetValue(std::string section, std::string key, std::string value) override;
    // The bytes as two lower-case hexadecimal digits each.
    bool SetByteArray(const std::string& section, const std::string& key, const std::vector<uint8_t>& bytes);
    // The value of the first line of the section (exact name) whose key is
    // `key` (exact); false and `value` untouched when there is none.
    bool GetValue(const std::string& section, const std::string& key, std::string& value) const;
    bool HasSection(const std::string& section, std::vector<std::string>& lines) const override;
    const std::vector<std::string>* SectionLines(const std::string& section) const override;
    // At most `count` bytes from the key's hexadecimal pairs (section found
    // as by HasSection); false and `bytes` untouched when section or key is
    // missing.
    bool GetByteArray(const std::string& section, const std::string& key, std::vector<uint8_t>& bytes,
                      std::size_t count) const;

    // The names of all sections, in byte-wise order.
    std::vector<std::string> SectionNames() const;

    // Adds an empty section unless one of that name exists.
    bool AddSection(const std::string& name);
    // Appends text to the section's comment written after its lines
    // (trailing) or before its header; creates the section when missing.
    bool AddComment(const std::string& section, const std::string& text, bool trailing);
    // Attaches the read-only and internal-use banners.
    void SaveWithBanners();

    // Writes every section that has lines to the file: a temporary file
    // beside it, flushed to disk, then renamed over it.
    ProjectResult Save() const;
    // Forgets the sections, comments and the file name.
    void Close();

private:
    struct Section {
        std::string leadingComment;
        std::string trailingComment;
        std::vector<std::string> lines;
    };

    const Section* FindSection(const std::string& name, bool ignoreCase) const;
    // The value of the first line whose key is `key`, as written.
    static const std::string* FindLine(const Section& section, const std::string& key);
    void TakeLine(std::string& line, Section*& current);
    static void AppendSection(std::string& out, const std::string& name, const Section& section);

    std::string fileName_;
    std::map<std::string, Section> sections_;
    std::string loadMessages_;
};
