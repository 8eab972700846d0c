/*
 * Checks a 16-bit checksum over arrays and lists, and a module-wide switch that replaces one entry
 * of its lookup table. The helpers build a new checksum object for each call, so the table choice
 * is the only state that passes from one computation to the next. The tests expect to start on the
 * standard table, and the fixture goes back to it after each one. The last test flips the switch
 * from a second thread while checksums are computed.
 */
#include "server/crc/CRC.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "server/guard/GuardValues.h"

namespace {
namespace crc_test {

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::uint16_t Crc(const std::vector<std::uint8_t>& bytes)
{
    return CCRC().Compute(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

std::uint16_t CrcList(const std::vector<std::uint8_t>& bytes)
{
    return CCRC().ComputeOverList(std::list<std::uint8_t>(bytes.begin(), bytes.end()));
}

class CrcTest : public ::testing::Test {
protected:
    // Runs after a failed test too, so a test that stops with the variant selected does not spoil
    // the next one.
    void TearDown() override { SelectCrcTableVariant(false); }
};

// The values are those of polynomial 0x1021 with a zero start and the high bit first: 0x01 gives
// 0x1021 and 0x02 the same shifted left, 0x2042.
TEST_F(CrcTest, KnownValuesWithTheStandardTable)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint16_t expected;
    };
    // A single byte i yields table entry i, so those rows check the table.
    const std::vector<Case> cases = {
        {{}, 0x0000},           {{0x00}, 0x0000},
        {{0x01}, 0x1021},       {{0x02}, 0x2042},
        {{0xFF}, 0x1EF0},       {Bytes("123456789"), 0x31C3},
        {Bytes("abc"), 0x9DD6}, {{0xA5, 0x3F, 0x05, 0x10, 0x00, 0x02}, 0x145A},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crc(c.bytes), c.expected) << "size " << c.bytes.size();
        EXPECT_EQ(CrcList(c.bytes), c.expected) << "size " << c.bytes.size();
    }
}

TEST_F(CrcTest, BytesFollowedByTheirChecksumGiveZero)
{
    std::vector<std::uint8_t> bytes = Bytes("123456789");
    const std::uint16_t c = Crc(bytes);
    // The high byte must go first. After the text the checksum is 0x31C3; appending 0x31 cancels
    // its upper half and 0xC3 the rest. In the other order they would not cancel.
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    EXPECT_EQ(Crc(bytes), 0);
}

TEST_F(CrcTest, ComputeAndListAgreeOnEveryPrefix)
{
    std::vector<std::uint8_t> bytes;
    // 37 is odd, so 256 consecutive values of i produce each byte value once.
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    for (std::size_t n = 0; n <= bytes.size(); n += 7) {
        std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + n);
        EXPECT_EQ(Crc(prefix), CrcList(prefix)) << n;
    }
    EXPECT_EQ(CCRC().Compute(bytes.data(), 0), 0);
    // A negative count is treated like an empty message.
    EXPECT_EQ(CCRC().Compute(bytes.data(), -3), 0);
}

TEST_F(CrcTest, ListArgumentIsACopy)
{
    std::list<std::uint8_t> list = {1, 2, 3};
    CCRC().ComputeOverList(list);
    EXPECT_EQ(list, (std::list<std::uint8_t>{1, 2, 3}));
}

TEST_F(CrcTest, VariantChangesOnlyComputationsThatUseTheSwitchedEntry)
{
    const std::uint8_t index = qvx::guard::kCrcVariantTableIndex;
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));

    const std::uint16_t standardIndexed = Crc({index});
    // The lowest bit flipped gives a neighbouring entry, which the switch must leave alone.
    const std::uint16_t standardOther = Crc({static_cast<std::uint8_t>(index ^ 1)});
    const std::uint16_t standardAll = Crc(all);

    SelectCrcTableVariant(true);
    EXPECT_TRUE(IsCrcTableVariantSelected());
    EXPECT_EQ(Crc({index}), qvx::guard::kCrcVariantTableValue);
    EXPECT_NE(Crc({index}), standardIndexed);
    EXPECT_EQ(Crc({static_cast<std::uint8_t>(index ^ 1)}), standardOther);
    EXPECT_EQ(Crc({}), 0);
    const std::uint16_t variantAll = Crc(all);
    // Later bytes look up an entry that depends on the checksum so far, so this check also shows
    // that the message reaches the switched entry.
    EXPECT_NE(variantAll, standardAll);
    EXPECT_EQ(CrcList(all), variantAll);

    // A second checksum object sees the same module-wide choice.
    CCRC other;
    EXPECT_EQ(other.Compute(all.data(), 256), variantAll);

    SelectCrcTableVariant(false);
    EXPECT_FALSE(IsCrcTableVariantSelected());
    EXPECT_EQ(Crc({index}), standardIndexed);
    EXPECT_EQ(Crc(all), standardAll);
}

// Every checksum computed while another thread flips the variant uses one
// table from start to end: the result is the standard or the variant value,
// never a mixture.
TEST_F(CrcTest, SwitchingWhileComputingYieldsOneOfTheTwoResults)
{
    std::vector<std::uint8_t> data(4096);
    // Byte 0 is the switched index itself, so the two tables part at the first lookup.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = (i % 3 == 0) ? qvx::guard::kCrcVariantTableIndex : static_cast<std::uint8_t>(i);
    const std::uint16_t standard = Crc(data);
    SelectCrcTableVariant(true);
    const std::uint16_t variant = Crc(data);
    SelectCrcTableVariant(false);
    // With equal results a mixture could not be told apart, so the test stops here.
    ASSERT_NE(standard, variant);

    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        bool on = false;
        while (!stop.load()) {
            on = !on;
            SelectCrcTableVariant(on);
        }
    });
    int mixed = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::uint16_t c = Crc(data);
        if (c != standard && c != variant)
            ++mixed;
    }
    // Must come before the join, or the flipping loop would never end. Either table may be
    // selected by then; the fixture restores the standard one.
    stop = true;
    flipper.join();
    EXPECT_EQ(mixed, 0);
}

}  // namespace crc_test
}  // namespace
