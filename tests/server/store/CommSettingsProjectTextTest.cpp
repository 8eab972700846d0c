// The communication settings in text projects: at firmware levels that give
// the second port each of its layouts, a project holds the serial line's
// four keys and the second port's active keys (none where the port has no
// values), reads back to the same values, saves again byte for byte, and
// an independent INI reader finds the same keys.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/params/ProjectTextFile.h"
#include "server/params/UnitScalingTable.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {
namespace comm_settings_project_text_test {

// "section<TAB>key" lines as Python's configparser reads the file; empty
// when python3 is absent.
std::string IndependentListing(const std::string& path, bool& ran)
{
    // Asks the shell whether the interpreter exists, with its output discarded. ran lets the
    // caller tell a missing interpreter from a reader that found nothing.
    ran = std::system("command -v '" QVX_PYTHON3 "' >/dev/null 2>&1") == 0;
    if (!ran)
        return {};
    const std::string command = "'" QVX_PYTHON3 "' '" QVX_READ_INI_SCRIPT "' '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // A failed reader leaves this marker in the listing. If nothing else was read, KeysOf finds no
    // key in it and the comparison with the four serial keys fails.
    if (pipe == nullptr || ::pclose(pipe) != 0)
        out += "(the reader failed)";
    return out;
}

// Collects the keys of one section. The tab is part of the prefix, so asking for section "A" does
// not also pick up the keys of a section "AB" whose name merely begins the same.
std::set<std::string> KeysOf(const std::string& listing, const std::string& section)
{
    std::set<std::string> keys;
    const std::string prefix = section + "\t";
    for (std::size_t at = 0; at < listing.size();) {
        std::size_t end = listing.find('\n', at);
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0)
            keys.insert(line.substr(prefix.size()));
        // Steps over the newline. After a last line without one, at becomes size + 1, which also
        // ends the loop.
        at = end + 1;
    }
    return keys;
}

// A text starting with "X " is cut at its second space and gets ".0" appended: "X 12 rest" and "X
// 12" both become "X 12.0". Other texts, the empty one included, pass unchanged.
std::string StoreVersionText(uint32_t level)
{
    std::string text = FirmwareTextOfLevel(level);
    if (text.rfind("X ", 0) == 0)
        text = text.substr(0, text.find(' ', 2)) + ".0";
    return text;
}

// The keys a block writes under its active layout.
class KeyList : public IProjectTextFile {
public:
    // Section and value are ignored, and a key written twice counts once. Returning true tells the
    // block that the write succeeded.
    bool SetValue(std::string, std::string key, std::string) override
    {
        keys.insert(key);
        return true;
    }
    bool HasSection(const std::string&, std::vector<std::string>&) const override { return false; }
    std::set<std::string> keys;
};

// The file is written out only after SaveProject has succeeded, so a store that fails to fill it
// in gives false without reaching file.Save.
bool Save(CDriveParameterStore& store, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    const ProjectSaveResult saved = store.SaveProject(file, 0);
    return saved.result.ok && file.Save().ok;
}

}  // namespace comm_settings_project_text_test
}  // namespace

TEST(CommSettingsProjectText, BothSectionsRoundTripAndReadIndependently)
{
    TempFolder folder;
    const std::set<std::string> serialKeys = {"Rs232_Drive_Address", "Rs232_Baud_Rate", "Rs485_Drive_Address",
                                              "Rs485_Baud_Rate"};
    for (uint32_t level : {1u, 4u, 14u, 19u, 23u, 29u, 50u}) {
        const std::string version = comm_settings_project_text_test::StoreVersionText(level);
        if (version.empty())
            continue;
        SCOPED_TRACE(version);
        CDriveParameterStore source;
        ASSERT_EQ(source.ApplyFirmwareVersion(version, false), 1);
        {
            // The lock covers the direct writes to the blocks and is released at the end of this
            // scope, before the store is formatted and saved.
            std::lock_guard guard(source.StoreLock());
            source.rs232Data.rs232DriveAddress = 12;
            source.rs232Data.rs232BaudRateCode = 4;
            source.rs232Data.rs485DriveAddress = 13;
            source.rs232Data.rs485BaudRateCode = 7;  // accepted, though it names no rate
            source.commTwoParameters.driveAddress = 5;
            source.commTwoParameters.baudRate = 500;
            source.commTwoParameters.ipAddress = 0x0A000002;
            source.commTwoParameters.eplNodeId = 240;
        }
        comm_settings_project_text_test::KeyList secondPort;
        // The source block itself lists the keys of its active layout, so the expectation follows
        // the level. If it lists none, the two conditional checks below are skipped and the
        // section in the file must hold no keys.
        source.commTwoParameters.FormatTextEntries(secondPort, UnitScalingTable{});

        const std::string name = "comm" + std::to_string(level) + ".kdf";
        ASSERT_TRUE(comm_settings_project_text_test::Save(source, folder.Path(name)));
        CDriveParameterStore reader;
        ASSERT_EQ(reader.ApplyFirmwareVersion(version, false), 1);
        {
            CProjectIniFile file;
            file.Open(folder.Path(name));
            const ProjectResult read = reader.OpenProject(file);
            ASSERT_TRUE(read.ok) << read.messages;
        }
        EXPECT_EQ(reader.rs232Data.rs232DriveAddress, 12u);
        EXPECT_EQ(reader.rs232Data.rs232BaudRateCode, 4u);
        EXPECT_EQ(reader.rs232Data.rs485DriveAddress, 13u);
        EXPECT_EQ(reader.rs232Data.rs485BaudRateCode, 7u);
        // Code 7 survives the round trip as 7, while its text form shows 9600.
        EXPECT_EQ(reader.rs232Data.GetRs485BaudRateText(), "9600");
        // Fields outside the active layout are not expected in the file, so they are compared only
        // when their key was listed.
        if (secondPort.keys.count("Baud Rate")) {
            EXPECT_EQ(reader.commTwoParameters.baudRate, 500u);
            EXPECT_EQ(reader.commTwoParameters.driveAddress, 5u);
        }
        if (secondPort.keys.count("Ip Address")) {
            EXPECT_EQ(reader.commTwoParameters.ipAddress, 0x0A000002u);
            EXPECT_EQ(reader.commTwoParameters.eplNodeId, 240u);
        }
        const std::string again = "again" + std::to_string(level) + ".kdf";
        ASSERT_TRUE(comm_settings_project_text_test::Save(reader, folder.Path(again)));
        EXPECT_EQ(folder.Read(again), folder.Read(name));

        bool ran = false;
        const std::string listing = comm_settings_project_text_test::IndependentListing(folder.Path(name), ran);
        if (!ran)
            GTEST_SKIP() << "python3 is not installed: the independent INI reader was not run";
        // Comparing whole sets catches an extra key as well as a missing one.
        EXPECT_EQ(comm_settings_project_text_test::KeysOf(listing, "Drive Connection Section"), serialKeys);
        EXPECT_EQ(comm_settings_project_text_test::KeysOf(listing, "Communication Two Parameters"), secondPort.keys);
    }
}
