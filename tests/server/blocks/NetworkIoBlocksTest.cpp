// The network I/O blocks: nothing below level 52, every value from 52 with
// its object, sub-index and access; keys only for the configuration.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/blocks/NetworkAnalogInputValues.h"
#include "server/blocks/NetworkAnalogOutputValues.h"
#include "server/blocks/NetworkDigitalInputValues.h"
#include "server/blocks/NetworkDigitalOutputValues.h"
#include "server/blocks/NetworkIOConfigurationParameters.h"
#include "server/params/ProjectTextFile.h"
#include "server/params/UnitScalingTable.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {
namespace network_io_blocks_test {

// Runs five network I/O blocks through levels 51, 52 and 54 and compares their entries, image
// sizes and project lines with one table. The block objects are created once and levelled again on
// each pass, so the test also covers moving a block already in use to a higher level. The last
// part relies on the configuration block still being at level 54 after the loop, since it writes
// project lines only from 52.
const UnitScalingTable kNoUnits{};

// Keeps key and value in one string, so a single vector comparison checks names, values and order
// together.
class LineSink : public IProjectTextFile {
public:
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        lines.push_back(section + ":" + key + "=" + value);
        return true;
    }
    bool HasSection(const std::string&, std::vector<std::string>&) const override { return false; }
    std::vector<std::string> lines;
};

TEST(NetworkIoBlocks, NothingAt51AndEveryValueAt52)
{
    CNetworkAnalogInputValues analogInputs;
    CNetworkDigitalOutputValues digitalOutputs;
    CNetworkIOConfigurationParameters configuration;
    CNetworkDigitalInputValues digitalInputs;
    CNetworkAnalogOutputValues analogOutputs;
    // Rows point at the blocks declared above, so every level pass works on the same objects.
    const struct {
        CParameterData* block;
        uint32_t count;
        uint32_t serialIndex;
        uint32_t access;
        uint32_t keyLines;
    } blocks[] = {
        {&analogInputs, 8, 0xA4, 1, 0},  {&digitalOutputs, 4, 0xA7, 3, 0}, {&configuration, 4, 0xA0, 3, 4},
        {&digitalInputs, 4, 0xA3, 1, 0}, {&analogOutputs, 4, 0xA8, 3, 0},
    };
    // Counted at level 52 alone, so that the pass at 54 does not double it: 8 + 4 + 4 + 4 + 4 =
    // 24.
    uint32_t addressable = 0;
    for (const uint32_t level : {51u, 52u, 54u}) {
        for (const auto& b : blocks) {
            SCOPED_TRACE(testing::Message() << "level " << level << " block " << std::hex << b.block->BlockId());
            ApplyFirmwareLevel(*b.block, level);
            const bool on = level >= 52;
            // The number of entries does not depend on the level; below 52 they are present with
            // address, sub-index and access all 0.
            ASSERT_EQ(b.block->Entries().size(), b.count);
            uint32_t n = 0;
            for (const auto& [id, entry] : b.block->Entries()) {
                // Ids run without gaps from the block's own id byte, bits 16 to 23, and the
                // sub-index is the position plus one.
                EXPECT_EQ(id, (b.block->BlockId() & 0x00FF0000) + n);
                EXPECT_EQ(entry.address, on ? b.serialIndex : 0u);
                EXPECT_EQ(entry.subIndex, on ? n + 1 : 0u);
                EXPECT_EQ(entry.access, on ? b.access : 0u);
                addressable += on && level == 52 ? 1 : 0;
                ++n;
            }
            // Each value takes two bytes, so the eight analog inputs need 16.
            EXPECT_EQ(b.block->GetDataSize(b.block->BlockId()), on ? 2 * b.count : 0u);
            LineSink sink;
            EXPECT_TRUE(b.block->FormatTextEntries(sink, kNoUnits));
            EXPECT_EQ(sink.lines.size(), on ? b.keyLines : 0u);
        }
    }
    EXPECT_EQ(addressable, 24u);

    // Changing only the second selection shows which key it feeds: one line turns to 7 and the
    // other three stay 0.
    configuration.selections[1] = 7;
    LineSink sink;
    ASSERT_TRUE(configuration.FormatTextEntries(sink, kNoUnits));
    EXPECT_EQ(sink.lines, (std::vector<std::string>{
                              "Network IO Configuration:Drive_PDI_Source_Select=0",
                              "Network IO Configuration:Network_PDO_Control_Mux=7",
                              "Network IO Configuration:Drive_ADC_Source_Select=0",
                              "Network IO Configuration:Network_DAC_Control_Mux=0",
                          }));
}

}  // namespace network_io_blocks_test
}  // namespace
