// The analog output view inside parameter stores: each store's view reads
// the layouts of its own store, also when another store was built after it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "interfaces/PellixTypes.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {

constexpr uint32_t kSourceOne = 0x80010000;
constexpr uint32_t kGainOne = 0x80010004;

std::unique_ptr<CDriveParameterStore> StoreOfLevel(uint32_t level)
{
    auto store = std::make_unique<CDriveParameterStore>();
    EXPECT_EQ(store->ApplyFirmwareVersion(FirmwareTextOfLevel(level), true), 1);
    return store;
}

TEST(AnalogOutputViewInTheStore, TwoStoresConvertEachWithTheirOwnLayouts)
{
    const auto six = StoreOfLevel(6);
    const auto seven = StoreOfLevel(7);  // built last
    for (CDriveParameterStore* store : {six.get(), seven.get()}) {
        // The whole code says motor temperature, the halves velocity target.
        ASSERT_EQ(store->SetParameterValueInt(0x140000, 0x003E003D), PARAMETER_OK);
        ASSERT_EQ(store->SetParameterValueInt(0x140009, 0x15), PARAMETER_OK);
        ASSERT_EQ(store->SetParameterValueInt(0x140008, 0x14), PARAMETER_OK);
        ASSERT_EQ(store->SetParameterValueDouble(0x140002, 0.75), PARAMETER_OK);
        ASSERT_EQ(store->SetParameterValueInt(0x140003, 0), PARAMETER_OK);
    }
    int32_t code = 0;
    ASSERT_EQ(six->GetParameterValueInt(kSourceOne, code), PARAMETER_OK);
    EXPECT_EQ(code, 0x003E003D);
    ASSERT_EQ(seven->GetParameterValueInt(kSourceOne, code), PARAMETER_OK);
    EXPECT_EQ(code, 0x00150014);

    // Motor temperature: 16.16 without a unit, so 10 x 0.75.
    double gain = 0;
    ASSERT_EQ(six->GetParameterValueDouble(kGainOne, gain), PARAMETER_OK);
    EXPECT_DOUBLE_EQ(gain, 7.5);
    // Set back through the view of the earlier store: its mantissa and shift.
    ASSERT_EQ(six->SetParameterValueDouble(kGainOne, 0.001), PARAMETER_OK);
    double mantissa = 0;
    int32_t shift = 0;
    six->GetParameterValueDouble(0x140002, mantissa);
    six->GetParameterValueInt(0x140003, shift);
    EXPECT_NEAR(mantissa, 0.8192, 1e-12);
    EXPECT_EQ(shift, 13);

    // A code outside the table: refused, nothing changes.
    EXPECT_NE(seven->SetParameterValueInt(kSourceOne, 0x00150015), PARAMETER_OK);
    int32_t upper = 0;
    int32_t lower = 0;
    seven->GetParameterValueInt(0x140009, upper);
    seven->GetParameterValueInt(0x140008, lower);
    EXPECT_EQ(upper, 0x15);
    EXPECT_EQ(lower, 0x14);
    ASSERT_EQ(seven->SetParameterValueInt(kSourceOne, 0x003E003D), PARAMETER_OK);
    seven->GetParameterValueInt(0x140009, upper);
    seven->GetParameterValueInt(0x140008, lower);
    EXPECT_EQ(upper, 0x3E);
    EXPECT_EQ(lower, 0x3D);
    int32_t whole = 0;
    seven->GetParameterValueInt(0x140000, whole);
    EXPECT_EQ(whole, 0x003E003D) << "the earlier value of the whole code, untouched";
    ASSERT_EQ(seven->GetParameterValueDouble(kGainOne, gain), PARAMETER_OK);
    EXPECT_DOUBLE_EQ(gain, 7.5);

    // A gain that is not finite is refused and leaves the block alone.
    EXPECT_NE(seven->SetParameterValueDouble(kGainOne, INFINITY), PARAMETER_OK);
    seven->GetParameterValueDouble(0x140002, mantissa);
    EXPECT_EQ(mantissa, 0.75);
}

}  // namespace
