// A project saved from a drive, closed and opened again in a server that
// never saw the drive: the project keeps its firmware's release, so it is
// asked to be converted only when that firmware is older than the release
// the program needs; unconverted it saves again byte for byte, and a
// conversion keeps every value the user set.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/SessionRig.h"

namespace {

using namespace sessionrig;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "section/key" -> value of every line of a project text.
std::map<std::string, std::string> Values(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.front() == '\r'))
            line.erase(line.back() == '\r' ? line.size() - 1 : 0, 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            section = line;
            continue;
        }
        const std::size_t equals = line.find('=');
        values[section + "/" + line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
    }
    return values;
}

// The first line where two project texts differ; empty when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return {};
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const std::size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = line == std::string::npos ? 0 : line + 1;
    return "'" + a.substr(start, a.find('\n', at) - start) + "' became '" + b.substr(start, b.find('\n', at) - start) +
           "' (" + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " bytes)";
}

std::int32_t Int(CDriveParameterStore& store, std::uint32_t id)
{
    std::int32_t value = 0;
    store.GetParameterValueInt(id, value);
    return value;
}

// Values a user sets: the first analog output's source (as its two halves)
// and scale, and the gearing.
struct UserValue {
    std::uint32_t id;
    std::int32_t value;
};
constexpr UserValue kUserValues[] = {
    {0x140009, 0x0001}, {0x140008, 0x0203}, {0x140003, 4}, {0x5F0000, 3}, {0x5F0002, -7},
};
// The output's gain, which with the shift gives its scale.
constexpr std::uint32_t kOutputGain = 0x140002;
constexpr double kGain = 2560.0;

double Double(CDriveParameterStore& store, std::uint32_t id)
{
    double value = 0;
    store.GetParameterValueDouble(id, value);
    return value;
}

}  // namespace

TEST(SessionProjectVersion, ASavedProjectOpensAsSavedAndAConversionKeepsTheUsersValues)
{
    const struct {
        const char* name;
        drivesim::DriveProfile profile;
        // IsProjectVersionEarlierThan for 7.0, 7.1, 7.2 and 7.3.
        char earlier[4];
    } cases[] = {
        {"the simulator's firmware", drivesim::DriveProfile{}, {0, 0, 0, 0}},
        {"a firmware of release 1536", ProfileOfLevel(50), {0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig(c.profile);
        ASSERT_TRUE(rig.Connect());
        rig.Session().ReadProjectFromDrive();
        ASSERT_TRUE(rig.Session().Manager().WaitForIdle(10s));
        for (const UserValue& v : kUserValues)
            rig.Store().SetParameterValueInt(v.id, v.value);
        rig.Store().SetParameterValueDouble(kOutputGain, kGain);
        ASSERT_EQ(Double(rig.Store(), kOutputGain), kGain);
        const std::filesystem::path saved = rig.Folder().File("saved.kdf");
        ASSERT_TRUE(rig.Session().SaveProject(saved.string(), 0));
        ASSERT_EQ(rig.Session().Disconnect(), 1);
        const std::string first = ReadFile(saved);
        ASSERT_NE(Values(first).count("[User Storage Memory]/User Storage"), 0u) << first.substr(0, 400);

        // Another server opens the file.
        FixedSettings settings(rig.Folder().Prefix());
        CDriveSession fresh(settings);
        ASSERT_EQ(fresh.OpenProject(saved.string()), 1);
        for (std::int32_t version = ProjectVersion_7_0; version <= ProjectVersion_7_3; ++version)
            EXPECT_EQ(fresh.IsProjectVersionEarlierThan(version), c.earlier[version]) << "version " << version;
        for (const UserValue& v : kUserValues)
            EXPECT_EQ(Int(fresh.Store(), v.id), v.value) << std::hex << v.id;
        EXPECT_EQ(Double(fresh.Store(), kOutputGain), kGain);

        const std::filesystem::path again = rig.Folder().File("again.kdf");
        if (c.earlier[ProjectVersion_7_1] == 0) {
            // Saved again unconverted: the same file.
            ASSERT_TRUE(fresh.SaveProject(again.string(), 0));
            EXPECT_EQ(FirstDifference(first, ReadFile(again)), "");
            continue;
        }
        // Converted as the program converts it: every value of the old file
        // stands unchanged in the converted one, but for the version it names.
        // 0: converted (1 would be "already that version", 2 "units not converted").
        ASSERT_EQ(fresh.ConvertProjectVersionTo(ProjectVersionLatest), 0);
        for (const UserValue& v : kUserValues)
            EXPECT_EQ(Int(fresh.Store(), v.id), v.value) << "converted, " << std::hex << v.id;
        EXPECT_EQ(Double(fresh.Store(), kOutputGain), kGain) << "converted";
        ASSERT_TRUE(fresh.SaveProject(again.string(), 1));
        std::map<std::string, std::string> converted = Values(ReadFile(again));
        // Keys of the older layout that the newer one has no more are left out,
        // and the signatures: a converted project is no drive's.
        std::size_t compared = 0;
        for (const auto& [key, value] : Values(first)) {
            const auto found = converted.find(key);
            if (key == "[Drive Configuration Parameters]/Config_Version" ||
                key.starts_with("[Drive Signature Parameters]/") || found == converted.end())
                continue;
            ++compared;
            EXPECT_EQ(found->second, value) << key;
        }
        EXPECT_GT(compared, 900u);
        EXPECT_EQ(fresh.IsProjectVersionEarlierThan(ProjectVersion_7_1), 0);
    }
}
