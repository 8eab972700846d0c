/*
 * Checks how firmware releases are ordered by name and which files a drive accepts. Three
 * comparisons are covered: the newer of two names, a name against the program's version, and a
 * candidate against a reference, which falls back on the program's version when the reference is a
 * placeholder. They split names differently, so the same pair can be ordered differently by each.
 * Compatibility is decided from the file name together with the drive's identity. All cases work
 * on plain strings; no firmware file is opened.
 */
#include "app/connection/FirmwareNameComparison.h"

#include <gtest/gtest.h>

using namespace kv_firmware;

TEST(FirmwareNameComparison, NewerOfTwoReleases)
{
    struct Case {
        const char* a;
        const char* b;
        const char* newer;
    };
    // The later fields compare as numbers, so 10 beats 2 in the third one. OldestReleaseName loses
    // on either side, which makes it usable as the start value of a search for the newest release.
    const Case cases[] = {
        {"pvr-7.3.2.0.kff", OldestReleaseName, "pvr-7.3.2.0.kff"},
        {OldestReleaseName, "pvr-7.3.2.0.kff", "pvr-7.3.2.0.kff"},
        {"pvr-7.3.2.0.kff", "pvr-7.3.10.0.kff", "pvr-7.3.10.0.kff"},
        {"pvr-7.4.0.0.kff", "pvr-7.3.9.9.kff", "pvr-7.4.0.0.kff"},
        {"pvr-7.3.2.0.kff", "pvr-7.3.2.1.kff", "pvr-7.3.2.1.kff"},
        // Field 1 is the single character before the first dot: 0 against 9.
        {"pvr-10.1.0.0.kff", "pvr-9.1.0.0.kff", "pvr-9.1.0.0.kff"},
        {"pvr-7.3.2.0.kff", "pvs-7.3.2.0.kff", "pvr-7.3.2.0.kff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersionStrings(c.a, c.b), c.newer) << c.a << " / " << c.b;
}

TEST(FirmwareNameComparison, AgainstTheProgramVersion)
{
    struct Case {
        const char* name;
        bool twoFields;
        int result;
    };
    // The results fit a program version of 7.3.2: 7.3.5 is newer (1), 7.2.9 older (-1), and a
    // fourth field of 0 changes nothing. With twoFields only 7.3 is compared, so 7.3.5 becomes
    // equal. A name without a dash, or a placeholder, counts as older.
    const Case cases[] = {
        {"pvr-7.3.5.kff", false, 1}, {"pvr-7.3.5.kff", true, 0},     {"pvr-7.2.9.kff", false, -1},
        {"pvr-7.2.9.kff", true, -1}, {"pvr-7.3.2.kff", false, 0},    {"pvr-7.3.2.0.kff", false, 0},
        {"pvr-8.kff", false, 1},     {"pvr-a-7.3.1.kff", false, -1}, {"pvr7.3.5.kff", false, -1},
        {"Unavailable", false, -1},  {"pvr-7.3.5", false, 1},        {"pvr-6", true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareWithProgramVersion(c.name, c.twoFields), c.result) << c.name << " " << c.twoFields;
    // The version can also be passed in, with its fields separated by commas; 7.3.5 is older than
    // 7,4.
    EXPECT_EQ(CompareWithProgramVersion("pvr-7.3.5.kff", false, "7,4"), -1);
}

TEST(FirmwareNameComparison, OrderOfTwoNames)
{
    // A value the ordinary comparison does not produce in these cases, so seeing it in the order
    // proves that the callback supplied it.
    constexpr int kFromLastRecommended = -5;
    struct Case {
        const char* what;
        const char* candidate;
        const char* reference;
        bool twoFields;
        int result;
        int order;
    };
    const Case cases[] = {
        {"placeholder reference, newer candidate ordered by the last recommended", "pvr-7.3.5.kff", "Unavailable",
         false, 1, kFromLastRecommended},
        {"placeholder reference, candidate equal to the program", "pvr-7.3.2.kff", "Undefined", false, 1, 0},
        {"placeholder reference, equal over two fields", "pvr-7.3.5.kff", "Undefined", true, 1, 0},
        {"placeholder reference, older candidate", "pvr-7.2.9.kff", "Unavailable", false, 1, -1},
        {"placeholder candidate", "Unavailable", "pvr-7.3.1.0.kff", false, 1, -1},
        {"placeholder candidate and reference", "Undefined", "Unavailable", false, 1, -1},
        {"the same release", "pvr-7.3.1.0.kff", "pvr-7.3.1.0.kff", false, 1, 1},
        {"the same release in another folder", "C:\\fw\\pvr-7.3.1.0.kff", "pvr-7.3.1.0.kff", false, 1, 1},
        {"an older release", "pvr-7.2.9.0.kff", "pvr-7.3.1.0.kff", false, 1, -1},
        {"a newer release", "pvr-7.4.0.0.kff", "pvr-7.3.1.0.kff", false, 1, 1},
        {"fields compared as text", "pvr-10.0.0.0.kff", "pvr-9.0.0.0.kff", false, 1, -1},
        {"beyond three fields the versions are equal", "pvr-7.3.0.9.kff", "pvr-7.3.1.0.kff", false, 1, 0},
        {"\"-PM-\" names", "pvr-PM-7.3.1.0.kff", "pvr-PM-7.2.0.0.kff", false, 1, 1},
        {"a \"-PM-\" name against a plain one", "pvr-PM-7.3.1.0.kff", "pvr-7.3.1.0.kff", false, 1, 1},
        {"no dot, commas", "pvr-7,4,0", "pvr-7.3.1.0.kff", false, 1, 1},
        {"no dot, commas, older", "pvr-7,2,0", "pvr-7.3.1.0.kff", false, 1, -1},
        {"no dot, no comma", "pvr-7", "pvr-7.3.1.0.kff", false, 0, 99},
        {"too few fields", "pvr-7.3.kff", "pvr-7.3.1.0.kff", false, 0, 99},
        {"a reference without a dot is emptied", "pvr-7.3.1.0.kff", "garbage", false, 1, 1},
        {"a reference of one field", "pvr-7.3.1.0.kff", "pvr.kff", false, 1, 1},
    };
    for (const Case& c : cases) {
        // Set again for each case, so that an order left over from the previous one cannot pass
        // for an untouched value.
        int order = 99;
        const int result = CompareFirmwareNames(c.candidate, c.reference, order, c.twoFields,
                                                [](const std::string&) { return kFromLastRecommended; });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(order, c.order) << c.what;
    }
    // Without a last recommended entry to compare with, the program decides.
    int order = 99;
    EXPECT_EQ(CompareFirmwareNames("pvr-7.3.5.kff", "Unavailable", order, false), 1);
    EXPECT_EQ(order, 1);
}

TEST(FirmwareNameComparison, CompatibilityByFamily)
{
    struct Case {
        int hardwareType;
        const char* accepted;  // null: the type accepts no family
        const char* refused;
    };
    // The family is matched without regard to case and anywhere in the file name, as in x-pvxr-1,
    // but not in the folder: /fw/pvrx/pme-1.kff is refused for type 0. Types 2, 7 and -1 stand for
    // those without a family.
    const Case cases[] = {
        {0, "/fw/PVR-7.3.2.kff", "/fw/pvc-7.3.2.kff"},
        {0, "/fw/pmr-1.kff", "/fw/pms-1.kff"},
        {0, "/fw/x-pvxr-1.kff", "/fw/pvrx/pme-1.kff"},
        {1, "/fw/pnc-7.3.2.kff", "/fw/pvr-7.3.2.kff"},
        {1, "/fw/pmc-7.3.2.kff", "/fw/pvp-7.3.2.kff"},
        {3, "/fw/pvp-7.3.2.kff", "/fw/pvc-7.3.2.kff"},
        {4, "/fw/pmp-7.3.2.kff", "/fw/pvr-7.3.2.kff"},
        {4, "/fw/pvxp-7.3.2.kff", "/fw/pvs-7.3.2.kff"},
        {5, "/fw/pvs-7.3.2.kff", "/fw/pvp-7.3.2.kff"},
        {5, "/fw/pvxs-1.kff", "/fw/pve-1.kff"},
        {6, "/fw/pve-7.3.2.kff", "/fw/pvs-7.3.2.kff"},
        {6, "/fw/pme-7.3.2.kff", "/fw/pvr-7.3.2.kff"},
        {2, nullptr, "/fw/pvr-7.3.2.kff"},
        {2, nullptr, "/fw/pvc-7.3.2.kff"},
        {7, nullptr, "/fw/pve-7.3.2.kff"},
        {-1, nullptr, "/fw/pvr-7.3.2.kff"},
    };
    for (const Case& c : cases) {
        // Firmware type 3 is outside the pveant types tested below, so the hardware type alone
        // decides here.
        FirmwareDriveIdentity drive{"pvr-7.3.1.kff", c.hardwareType, 3};
        if (c.accepted) {
            EXPECT_TRUE(IsFirmwareFileCompatible(c.accepted, drive)) << c.hardwareType << " " << c.accepted;
        }
        EXPECT_FALSE(IsFirmwareFileCompatible(c.refused, drive)) << c.hardwareType << " " << c.refused;
        // The engineering mode and the list-everything flag accept any file.
        FirmwareDriveIdentity engineering = drive;
        // Each flag is set on its own copy, which shows that either one is enough, even for a
        // hardware type that accepts no family.
        engineering.engineeringMode = true;
        EXPECT_TRUE(IsFirmwareFileCompatible(c.refused, engineering));
        FirmwareDriveIdentity everything = drive;
        everything.listEverything = true;
        EXPECT_TRUE(IsFirmwareFileCompatible(c.refused, everything));
    }
}

TEST(FirmwareNameComparison, PveantDrivesTakePveantFilesOnly)
{
    for (int firmwareType : {51, 52, 54, 56, 58}) {
        // Hardware type 0 would normally take pvr files; the pveant rule comes before the family
        // table and refuses them. The drive's name is in capitals to show that its case does not
        // matter.
        const FirmwareDriveIdentity drive{"PVEANT-7.3.1.kff", 0, firmwareType};
        EXPECT_TRUE(IsFirmwareFileCompatible("/fw/pveant-7.3.2.kff", drive)) << firmwareType;
        EXPECT_FALSE(IsFirmwareFileCompatible("/fw/pvr-7.3.2.kff", drive)) << firmwareType;
    }
    // Other firmware types follow the family table.
    for (int firmwareType : {50, 53, 55, 57, 59}) {
        const FirmwareDriveIdentity drive{"pveant-7.3.1.kff", 0, firmwareType};
        EXPECT_FALSE(IsFirmwareFileCompatible("/fw/pveant-7.3.2.kff", drive)) << firmwareType;
        EXPECT_TRUE(IsFirmwareFileCompatible("/fw/pvr-7.3.2.kff", drive)) << firmwareType;
    }
    // A "pveant" file on a drive with another name follows the family table.
    EXPECT_TRUE(IsFirmwareFileCompatible("/fw/pveant-7.3.2.kff", {"pve-7.3.1.kff", 6, 52}));
    EXPECT_FALSE(IsFirmwareFileCompatible("/fw/pveant-7.3.2.kff", {"pvr-7.3.1.kff", 0, 52}));
}
