// Bit views that the applied layout does not hold answer 1 and leave every
// word of the block as it was, whatever the block: before they reached
// bit 0 of their word.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "BlockLevels.h"
#include "server/blocks/ActiveModeSelectionRequest.h"
#include "server/blocks/AmplifierEnableData.h"
#include "server/blocks/FunctionalityIdValues.h"

namespace {
namespace bit_views_outside_the_layout_test {

// A block with its words set to a pattern, and a snapshot of those words.
struct Subject {
    // Owns the block. The callable in words reads it through a raw pointer, so words must not be
    // called after this Subject is gone.
    std::unique_ptr<CParameterData> block;
    // Copies the block's words on each call, so two calls around an operation can be compared for
    // equality.
    std::function<std::vector<uint32_t>()> words;
};

Subject ActiveModeRequest()
{
    // The raw pointer stays valid after the move below, because moving a unique_ptr hands over
    // ownership without relocating the object.
    auto block = std::make_unique<CActiveModeSelectionRequest>();
    CActiveModeSelectionRequest* b = block.get();
    // 0xAAAA has bit 0 clear, so a stray write of 5 at bit 0 would turn it into 0xAAAF and show up
    // in the snapshot.
    b->requestWord1 = 0xAAAA;
    b->requestWord2 = 0x5555;
    return {std::move(block), [b] { return std::vector<uint32_t>{b->requestWord1, b->requestWord2}; }};
}

Subject Functionality()
{
    auto block = std::make_unique<CFunctionalityIdValues>();
    CFunctionalityIdValues* b = block.get();
    for (uint32_t& w : b->words)
        w = 0xAAAA;
    // The flags are set to zero and appended to the snapshot after the words, so one vector
    // comparison covers both arrays.
    for (uint32_t& f : b->flags)
        f = 0;
    return {std::move(block), [b] {
                std::vector<uint32_t> all(std::begin(b->words), std::end(b->words));
                all.insert(all.end(), std::begin(b->flags), std::end(b->flags));
                return all;
            }};
}

Subject AmplifierEnable()
{
    auto block = std::make_unique<CAmplifierEnableData>();
    CAmplifierEnableData* b = block.get();
    // This block keeps its constructed state, and the snapshot goes through its getters.
    return {std::move(block), [b] { return std::vector<uint32_t>{b->GetControlWord(), b->GetDisableOption()}; }};
}

TEST(BitViewsOutsideTheLayout, AnswerOneAndChangeNoWord)
{
    struct Case {
        const char* name;
        std::function<Subject()> make;
        uint32_t level;  // 0: no layout applied
        uint32_t id;
        bool set;
        uint32_t value;
    };
    // Each id is paired with a level whose layout lacks it. Being absent is not just a matter of
    // being too early: 0x130001 is held at level 13 but no longer at 45.
    const Case cases[] = {
        {"request source modifier before level 48", ActiveModeRequest, 47, 0x700004, true, 5},
        {"request word before any layout", ActiveModeRequest, 0, 0x700000, true, 0x1234},
        {"request command source read before level 48", ActiveModeRequest, 47, 0x700007, false, 0},
        {"functionality W3 bit at level 49", Functionality, 49, 0x4E008E, true, 1},
        {"amplifier bit 1 at level 45", AmplifierEnable, 45, 0x130001, false, 0},
        {"amplifier bit 1 set at level 45", AmplifierEnable, 45, 0x130001, true, 1},
        {"amplifier control word before any layout", AmplifierEnable, 0, 0x130017, true, 0x43},
    };
    const UnitScalingTable units;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subject s = c.make();
        if (c.level != 0)
            ApplyFirmwareLevel(*s.block, c.level);
        // Taken after the layout is applied, so a change made by applying it would not count
        // against the access under test.
        const std::vector<uint32_t> before = s.words();
        if (c.set) {
            EXPECT_EQ(s.block->SetRawValue(c.id, c.value, units), kBlockUnsuitable);
        } else {
            // A refused read must leave the output argument alone, and starting from 0xDEAD makes
            // a stored 0 or 1 visible.
            uint32_t value = 0xDEAD;
            EXPECT_EQ(s.block->GetRawValue(c.id, value), kBlockUnsuitable);
            EXPECT_EQ(value, 0xDEADu);
        }
        EXPECT_EQ(s.words(), before);
    }
}

// The same ids once their layouts hold them.
TEST(BitViewsOutsideTheLayout, IdsTheLayoutHoldsKeepTheirBits)
{
    const UnitScalingTable units;
    CActiveModeSelectionRequest request;
    ApplyFirmwareLevel(request, 48);
    EXPECT_EQ(request.SetRawValue(0x700004, 5, units), kBlockOk);
    // The value 5 lands from bit 8 upwards, 5 << 8 = 0x500. Comparing the whole word also proves
    // that bit 0 stayed clear.
    EXPECT_EQ(request.requestWord1, 0x500u);

    CAmplifierEnableData amplifier;
    ApplyFirmwareLevel(amplifier, 13);
    EXPECT_EQ(amplifier.SetRawValue(0x130001, 1, units), kBlockOk);
    uint32_t value = 0;
    EXPECT_EQ(amplifier.GetRawValue(0x130001, value), kBlockOk);
    EXPECT_EQ(value, 1u);
    // Value 1 in bit 1 gives 0x2, while the read above returns it shifted back down to 1.
    EXPECT_EQ(amplifier.GetControlWord(), 0x2u);
}

}  // namespace bit_views_outside_the_layout_test
}  // namespace
