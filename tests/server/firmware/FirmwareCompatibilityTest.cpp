// The tests that decide whether a segment fits the connected drive.

#include <gtest/gtest.h>

#include "tests/server/firmware/FirmwareBurnProbe.h"

// An FPGA or co-processor image is compared with the FPGA boot-loader id, a MAIN image with the
// boot-loader id. An equal id gives 2 or 1, and the wide flag adds 32: 5 against 5 gives 1 on a
// narrow board and 33 on a wide one. An id of 0 gives -1, and ids that do not fit give 0.
TEST(FirmwareCompatibility, HardwareMatchLevels)
{
    struct Case {
        std::string imageType;
        int32_t bootLoaderId;
        int32_t fpgaBootLoaderId;
        uint8_t wide;
        int32_t required;
        int32_t level;
    };
    const Case cases[] = {
        {"MAIN", 40, 0x8001, 1, 0x8001, 2},  // wide board, another id: 0x8001 gives 2
        {"MAIN", 40, 0x8001, 0, 0x8001, 0},  // the same with the flag clear
        {"MAIN", 5, 0x8001, 0, 5, 1},
        {"MAIN", 5, 0x8001, 1, 5, 33},
        {"MAIN", 0, 0x8001, 1, 5, -1},
        {"MAIN", 40, 0x8001, 1, 7, 7},  // 1..32 on a wide board returns the level itself
        {"MAIN", 40, 0x8001, 1, 33, 0},
        {"MAIN", 20, 0x8001, 1, 7, 0},  // the boot-loader id is not above 32
        {"FPGA", 1, 0, 0, 0x8001, -1},
        {"FPGA", 1, 0x8001, 0, 0x8001, 2},
        {"FPGA", 1, 0x8001, 1, 0x8001, 34},
        {"QB COPROC", 40, 0x8002, 1, 0x8001, 2},
        {"QB COPROC", 40, 0x8002, 0, 0x8001, 0},
    };
    for (const Case& c : cases) {
        CFirmwareBurnProbe burn;
        burn.versionTexts_[CFirmwareBurnProbe::IMAGE_TYPE] = c.imageType;
        burn.bootLoaderId_ = c.bootLoaderId;
        burn.fpgaBootLoaderId_ = c.fpgaBootLoaderId;
        burn.wideBoard_ = c.wide;
        // The braces turn the uint8_t flag into an int, since a stream would print it as a
        // character.
        EXPECT_EQ(burn.GetHardwareMatchLevel(c.required), c.level)
            << c.imageType << " M=" << c.bootLoaderId << " F=" << c.fpgaBootLoaderId << " W=" << int{c.wide}
            << " r=" << c.required;
    }
}

// A MAIN segment fits only when its match level is positive and the name equals a whole entry of
// the list. The exact type DOWNGRADE skips the list, while "DOWNGRADE 2" does not.
TEST(FirmwareCompatibility, SegmentsForThisHardware)
{
    struct Case {
        std::string imageType;
        int32_t fpgaBootLoaderId;
        int32_t required;
        std::string list;
        std::string name;
        bool fits;
    };
    const Case cases[] = {
        {"MAIN", 0x8001, 1, "BL 1.0, BL 2.0", "BL 2.0", true},
        {"MAIN", 0x8001, 1, "BL 1.0, BL 2.0", "BL 3.0", false},
        {"MAIN", 0x8001, 9, "BL 2.0", "BL 2.0", false},        // level 0
        {"FPGA", 0, 0x8001, "BL 2.0", "BL 2.0", false},        // level -1 whatever the list holds
        {"DOWNGRADE", 0x8001, 0, "anything", "BL 2.0", true},  // required 0 counts as level 1
        {"DOWNGRADE 2", 0x8001, 0, "anything", "BL 2.0", false},
        {"MAIN", 0x8001, 0, "BL 1.0, , BL 2.0,", "", false},  // empty entries match no empty name
        {"MAIN", 0x8001, 0, ",", "", false},
        {"MAIN", 0x8001, 0, "", "", false},
    };
    for (const Case& c : cases) {
        CFirmwareBurnProbe burn;
        // Must run before the row's values are set: it writes 0x8001 into fpgaBootLoaderId_ and
        // would replace the 0 that the FPGA row needs to reach level -1.
        burn.SetNarrowDrive();
        burn.fpgaBootLoaderId_ = c.fpgaBootLoaderId;
        burn.versionTexts_[CFirmwareBurnProbe::IMAGE_TYPE] = c.imageType;
        EXPECT_EQ(burn.IsSegmentForThisHardware(c.required, c.list, c.name), c.fits)
            << c.imageType << " list '" << c.list << "' name '" << c.name << "'";
    }
}

// Entries are compared whole, never as substrings: "XQB-200, 112" contains both "QB-200" and "12"
// and still does not list the board.
TEST(FirmwareCompatibility, ControlBoardLists)
{
    struct Case {
        std::string boardName;
        int32_t number;
        std::string list;
        bool listed;
    };
    const Case cases[] = {
        {"QB-200", 12, "QB-100, QB-200", true},
        {"QB-200", 12, "QB-900, 12", true},  // the hardware number in decimal
        {"QB-200", 12, "QB-900, 13", false},
        {"QB-200", 12, "XQB-200, 112", false},
        {"C-Board", 3, "X1, C-Board", true},
        {"XC-Board", 3, "C-Board", true},  // a "C" entry is also taken with "X" in front
        {"", 12, "QB-100, , 7,", false},   // empty entries never match an empty name
        {"", 12, ", ", false},
        {"", 12, "", false},
    };
    for (const Case& c : cases) {
        CFirmwareBurnProbe burn;
        burn.versionTexts_[CFirmwareBurnProbe::BOARD_NAME] = c.boardName;
        burn.boardHardwareNumber_ = c.number;
        burn.versionTexts_[CFirmwareBurnProbe::BOARD_LIST] = c.list;
        EXPECT_EQ(burn.IsControlBoardListed(), c.listed) << "'" << c.boardName << "' in '" << c.list << "'";
    }
}

// The comparison has a side effect: for a boot-loader image it sets bit 0x01 in kindsCurrent_
// whatever the result, so even the failed match with "BL 2.0" leaves the bit set. A MAIN image
// leaves the field alone.
TEST(FirmwareCompatibility, ABootLoaderSegmentComparedWithTheDriveCountsAsCurrent)
{
    CFirmwareBurnProbe burn;
    burn.SetNarrowDrive();
    burn.imageKind_ = IMAGE_KIND_MAIN;
    EXPECT_TRUE(burn.MatchesDriveFirmware("BL 1.0"));
    EXPECT_EQ(burn.kindsCurrent_, 0);
    burn.imageKind_ = IMAGE_KIND_BOOTLOADER;
    EXPECT_FALSE(burn.MatchesDriveFirmware("BL 2.0"));
    EXPECT_EQ(burn.kindsCurrent_, 0x01);
    EXPECT_TRUE(burn.MatchesDriveFirmware("BL 1.0"));
    EXPECT_EQ(burn.kindsCurrent_, 0x01);
}

// A restart is expected when the provided id belongs to the other board width: above 32 on a
// narrow board, or low on a wide one. The narrow rows 32 and 33 pin the boundary.
TEST(FirmwareCompatibility, BootLoaderRestarts)
{
    struct Case {
        uint8_t wide;
        uint16_t providedId;
        bool restart;
    };
    const Case cases[] = {{0, 40, true}, {0, 5, false}, {1, 40, false}, {1, 5, true}, {0, 32, false}, {0, 33, true}};
    for (const Case& c : cases) {
        CFirmwareBurnProbe burn;
        burn.SetNarrowDrive();
        // Differs from the "BL 1.0" that SetNarrowDrive stores, and stays the same in each row, so
        // only the width flag and the provided id decide.
        burn.versionTexts_[CFirmwareBurnProbe::IMAGE_VERSION] = "BL 2.0";
        burn.wideBoard_ = c.wide;
        burn.providedBootLoaderId_ = c.providedId;
        EXPECT_EQ(burn.IsBootloaderRestartNeeded(), c.restart) << "W=" << int{c.wide} << " id=" << c.providedId;
    }
}
