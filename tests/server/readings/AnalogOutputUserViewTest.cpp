// The analog output user view: source selection codes in both block forms,
// offsets, and the gain conversion to and from the user units of the
// source's reference parameter, including the references the drive
// configuration decides and the repairs of values that are not numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "server/blocks/AnalogOutputData.h"
#include "server/blocks/AnalogOutputUserData.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/blocks/RequestDescriptorSource.h"

namespace {

constexpr uint32_t kGainOne = CAnalogOutputUserData::kOutputOneGain;

// Request descriptors of a made-up drive: each listed id has an address and
// the scale and unit class given; every other id the empty descriptor.
class FakeDescriptors : public IRequestDescriptorSource {
public:
    struct Reference {
        double scale;
        uint32_t unitClass;
    };
    // The view learns about the drive only through this map, so listing an id also acts as a
    // switch: 0x140000 and 0x140004 select the 32-bit source form, and 0x2F0047 selects the later
    // reading of the limiter mode. Adding an id can therefore change behavior as well as a scale.
    std::map<uint32_t, Reference> ids;
    std::set<uint32_t> asked;

    // The first argument is ignored, so the answer depends on the id alone. An unlisted id is not
    // an error: the caller gets a default-constructed entry, and the gain test expects that to
    // convert like scale 1.
    ParameterEntry GetRequestDescriptor(uint8_t, uint32_t id) override
    {
        asked.insert(id);
        ParameterEntry entry;
        const auto found = ids.find(id);
        if (found == ids.end())
            return entry;
        // Every listed id gets the same address and subindex. Only the scale and the unit class
        // tell two references apart in a result.
        entry.address = 0x99;
        entry.subIndex = 1;
        entry.binding.scale = found->second.scale;
        entry.binding.unitClass = found->second.unitClass;
        return entry;
    }
};

// Unit classes: 1 converts nothing, 4 with the factor 0.05, 3 with a
// factor the test sets (0 at first).
struct Units {
    double five = 0.05;
    double zero = 0.0;
    // A test may change this after construction and the next conversion sees it, because the table
    // is given the address of the factor and not its value.
    double classThree = 0.0;
    UnitScalingTable table;

    Units()
    {
        // The table is handed pointers to this object's own doubles, so a Units has to stay alive
        // and in place while its table is used. A copy would start with a table still aimed at the
        // original's members.
        table.SetUnit(4, {{{{&five, &zero}, {nullptr, nullptr}, {nullptr, nullptr}}}});
        table.SetUnit(3, {{{{&classThree, &zero}, {nullptr, nullptr}, {nullptr, nullptr}}}});
    }
};

// Joins real output and configuration blocks to a fake drive. Tests write through the view and
// inspect `outputs` directly, or plant values in `outputs` and read them through the view, so each
// direction is checked without relying on the other.
struct ViewRig {
    CAnalogOutputData outputs;
    CDriveConfigurationData configuration;
    FakeDescriptors descriptors;
    CAnalogOutputUserData view;
    Units units;

    explicit ViewRig(bool wholeSources)
    {
        // Linking has to come before any access: a view without its blocks refuses sets with 1 and
        // leaves the caller's variable alone on reads.
        view.Link(&outputs, &configuration, &descriptors);
        // These two ids are the only difference between the rigs. With them the view uses the
        // 32-bit source fields, without them the upper and lower halves.
        if (wholeSources) {
            descriptors.ids[0x140000] = {1.0, 1};
            descriptors.ids[0x140004] = {1.0, 1};
        }
        // Distinct scales, so that each reference shows in the result.
        descriptors.ids[0x20000] = {PowerOfTwo(-8), 1};    // q-axis current target
        descriptors.ids[0x320002] = {PowerOfTwo(-10), 1};  // velocity target
        descriptors.ids[0x3B0001] = {PowerOfTwo(-12), 1};  // position target
        // Commanded inputs are expected to convert with scale 1 in spite of this entry. If the
        // view used it, mantissa 0.75 would read as 7.5 and not as 7.5 x 2^-16, so the mistake
        // would show.
        descriptors.ids[0x340000] = {PowerOfTwo(-16), 1};  // commanded input 1
        descriptors.ids[0x260001] = {PowerOfTwo(-16), 1};  // motor temperature
        descriptors.ids[0xC0000] = {PowerOfTwo(-14), 4};   // analog input 1
        descriptors.ids[0x70001] = {PowerOfTwo(-14), 3};   // phase A voltage
        descriptors.ids[0x5D0002] = {PowerOfTwo(-6), 1};   // bi-quad filter 3 output
    }

    // Output 1 follows `code`, its gain is (mantissa, shift).
    void Follow(uint32_t code, double mantissa = 0.75, uint32_t shift = 0)
    {
        // The source goes through the view so that an unknown code fails here. A failed ASSERT
        // leaves only this helper, not the calling test, and the gain and shift below are then not
        // planted.
        ASSERT_EQ(view.SetRawValue(CAnalogOutputUserData::kOutputOneSource, code, units.table), 0);
        // Gain and shift are written straight into the block, past the user unit conversion, so a
        // later read tests that direction alone.
        outputs.outputOneGain = mantissa;
        outputs.outputOneRightShift = shift;
    }
    double Gain()
    {
        // A read can answer 0 without storing anything, so the return code does not prove that a
        // value arrived. This improbable start value makes such a read stand out in the
        // comparison.
        double value = -12345.0;
        EXPECT_EQ(view.GetDoubleValue(kGainOne, value, units.table), 0);
        return value;
    }
};

// 10 x mantissa x 2^(n - shift - 16) for a reference of scale 2^-n and a
// unit that converts nothing.
double Expected(double mantissa, int n, int shift)
{
    // Worked example: mantissa 0.75 with n = 10 and shift 0 gives 7.5 x 2^-6 = 0.1171875, while n
    // = 12 gives 0.46875. Choosing the wrong reference is thus off by a factor of 4, far beyond
    // the tolerance.
    return std::ldexp(10.0 * mantissa, n - shift - 16);
}

TEST(AnalogOutputUserView, SourceCodesInTheWholeAndTheSplitForm)
{
    ViewRig before(true);  // levels before 7: one 32-bit code
    ViewRig after(false);  // level 7 on: two 16-bit halves
    uint32_t code = 0;

    before.outputs.outputOneSource = 0x00150014;
    ASSERT_EQ(before.view.GetRawValue(CAnalogOutputUserData::kOutputOneSource, code, before.units.table), 0);
    EXPECT_EQ(code, 0x00150014u);
    after.outputs.outputOneSourceUpper = 0x17;
    after.outputs.outputOneSourceLower = 0x16;
    ASSERT_EQ(after.view.GetRawValue(CAnalogOutputUserData::kOutputOneSource, code, after.units.table), 0);
    EXPECT_EQ(code, 0x00170016u);

    ASSERT_EQ(after.view.SetRawValue(CAnalogOutputUserData::kOutputOneSource, 0x00150014, after.units.table), 0);
    EXPECT_EQ(after.outputs.outputOneSourceUpper, 0x15u);
    EXPECT_EQ(after.outputs.outputOneSourceLower, 0x14u);
    // 131073 is 0x00020001, the value the field held before the set. In the split form a write
    // must leave it alone, just as the whole form leaves the halves alone below.
    EXPECT_EQ(after.outputs.outputOneSource, 131073u) << "the whole form is not live";

    ASSERT_EQ(before.view.SetRawValue(CAnalogOutputUserData::kOutputTwoSource, 0x00590058, before.units.table), 0);
    EXPECT_EQ(before.outputs.outputTwoSource, 0x00590058u);
    EXPECT_EQ(before.outputs.outputTwoSourceLower, 4u);

    // A code outside the table changes neither output; code 0 is taken.
    for (ViewRig* rig : {&before, &after}) {
        const CAnalogOutputData& o = rig->outputs;
        // Reads all six source fields, live or not, at the moment of the call, so calling it
        // before and after the refused sets shows a stray write in either form.
        auto sources = [&o] {
            return std::vector<uint32_t>{o.outputOneSource, o.outputOneSourceUpper, o.outputOneSourceLower,
                                         o.outputTwoSource, o.outputTwoSourceUpper, o.outputTwoSourceLower};
        };
        const std::vector<uint32_t> saved = sources();
        // 0x00150015 pairs an upper half used by a valid code, 0x00150014, with a wrong lower
        // half. The code has to be refused as a pair, before either half is stored.
        EXPECT_EQ(rig->view.SetRawValue(CAnalogOutputUserData::kOutputOneSource, 0x00150015, rig->units.table), 1);
        EXPECT_EQ(rig->view.SetRawValue(CAnalogOutputUserData::kOutputTwoSource, 0x00150015, rig->units.table), 1);
        EXPECT_EQ(sources(), saved);
        EXPECT_EQ(rig->view.SetRawValue(CAnalogOutputUserData::kOutputOneSource, 0, rig->units.table), 0);
        ASSERT_EQ(rig->view.GetRawValue(CAnalogOutputUserData::kOutputOneSource, code, rig->units.table), 0);
        EXPECT_EQ(code, 0u);
    }
}

TEST(AnalogOutputUserView, GainConversionBothWays)
{
    struct Case {
        double scale;
        double userGain;
        double mantissa;
        int32_t shift;
        int32_t result;
        double readBack;  // NaN: not read back
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    // The mantissa is brought to a magnitude from 0.5 up to 1 with an exponent k. A negative k
    // becomes the right shift: 0.001 / 10 = 0.8192 x 2^-13 gives shift 13. A positive k is
    // multiplied back into the mantissa: at scale 2^-14, 7.5 gives 0.75 x 2^2 = 3.0 with shift 0.
    const Case cases[] = {
        {PowerOfTwo(-16), 7.5, 0.75, 0, 0, 7.5},
        {PowerOfTwo(-14), 7.5, 3.0, 0, 0, 7.5},
        {PowerOfTwo(-16), 0.001, 0.8192, 13, 0, 0.001},
        {PowerOfTwo(-16), 1e-9, 1e-10 * std::ldexp(1.0, 33), 0, 1, none},
        {PowerOfTwo(-16), 0.0, 0.8192, 13, 0, 0.001},  // 0 is taken as 0.001
        {PowerOfTwo(-16), -7.5, -0.75, 0, 0, -7.5},
        {PowerOfTwo(-16), -0.001, -0.8192, 13, 0, -0.001},
        {1.0, 7.5, 0.75, 0, 1, none},  // n = 0: k = 16, outside -15..15
    };
    UnitScalingTable units;  // entry 1 converts nothing
    const UnitScalingTable::UnitEntry& unit = units.Unit(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " gain " << c.userGain);
        double mantissa = 0.0;
        // -1 is never a valid shift, so the refused rows also prove that the conversion writes its
        // outputs on failure: the normalized mantissa and shift 0. A caller must check the result
        // before storing them.
        int32_t shift = -1;
        const int32_t result =
            CAnalogOutputUserData::ConvertGainFromUserUnits(c.userGain, c.scale, unit, mantissa, shift);
        EXPECT_EQ(result, c.result);
        EXPECT_NEAR(mantissa, c.mantissa, 1e-12);
        EXPECT_EQ(shift, c.shift);
        if (!std::isnan(c.readBack)) {
            EXPECT_NEAR(CAnalogOutputUserData::ConvertGainToUserUnits(mantissa, c.scale, unit, shift), c.readBack,
                        std::fabs(c.readBack) * 1e-12);
        }
    }
    EXPECT_NEAR(CAnalogOutputUserData::ConvertGainToUserUnits(0.75, PowerOfTwo(-16), unit, 0), 7.5, 1e-12);
    // Reading is not the mirror of setting at zero: a zero mantissa reads as exactly 0, whereas a
    // user gain of 0 is stored as 0.001.
    EXPECT_EQ(CAnalogOutputUserData::ConvertGainToUserUnits(0.0, PowerOfTwo(-16), unit, 3), 0.0);
}

// A user gain that is not finite, or a unit whose factor is 0, has no
// exponent: the set answers 1 and the block keeps its gain.
TEST(AnalogOutputUserView, AGainWithoutExponentIsRefusedAndChangesNothing)
{
    ViewRig rig(false);
    rig.Follow(0x003E003D, 0.625, 3);  // motor temperature
    // The starting pair 0.625 and 3 differs from anything a conversion of these inputs would
    // plausibly leave, and both fields are checked since a half-stored gain would be as wrong as a
    // replaced one.
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(rig.view.SetDoubleValue(kGainOne, bad, rig.units.table), 1) << bad;
        EXPECT_EQ(rig.outputs.outputOneGain, 0.625);
        EXPECT_EQ(rig.outputs.outputOneRightShift, 3u);
    }
    // A reference of a unit whose factor is 0 (here the DC bus voltage
    // source, given unit class 3 in this made-up drive).
    rig.descriptors.ids[0x70000] = {PowerOfTwo(-14), 3};
    rig.Follow(0x004F0033, 0.625, 3);
    EXPECT_EQ(rig.view.SetDoubleValue(kGainOne, 7.5, rig.units.table), 1);
    EXPECT_EQ(rig.outputs.outputOneGain, 0.625);
    EXPECT_EQ(rig.outputs.outputOneRightShift, 3u);
    EXPECT_EQ(rig.Gain(), 0.0) << "the factor of 0 gives 0 back";
    // With the factor at 0.5 the same set succeeds: 7.5 = 10 x 0.5 x mantissa x 2^(14 - 16) gives
    // mantissa 6 and shift 0, which reads back as 7.5.
    rig.units.classThree = 0.5;
    EXPECT_EQ(rig.view.SetDoubleValue(kGainOne, 7.5, rig.units.table), 0);
    EXPECT_NEAR(rig.Gain(), 7.5, 1e-12);
}

TEST(AnalogOutputUserView, GainsThroughTheView)
{
    ViewRig rig(false);
    struct Case {
        const char* what;
        uint32_t code;
        // Runs on the fresh rig before the source is chosen; null keeps the configuration as
        // constructed.
        std::function<void(ViewRig&)> configure;
        double mantissa;
        uint32_t shift;
        double expected;
    };
    const double amplify = 0.05;  // analog input unit: h = 0.05
    const Case cases[] = {
        {"motor temperature, 2^-16", 0x003E003D, nullptr, 0.75, 0, 7.5},
        {"analog input 1, 2^-14 with unit factor 0.05", 0x004F0037, nullptr, 60.0, 0, 10 * amplify * 60.0 / 4},
        {"commanded input converts with scale 1", 0x00590058, nullptr, 0.75, 0, Expected(0.75, 0, 0)},
        {"limiter, level-1 mode, bit 6: velocity target", 0x003B003A,
         [](ViewRig& r) { r.configuration.SetRawValue(0x2F0027, 0x40, r.units.table); }, 0.75, 0,
         Expected(0.75, 10, 0)},
        {"limiter, level-1 mode, bits 6 and 7: position target", 0x003B003A,
         [](ViewRig& r) { r.configuration.SetRawValue(0x2F0027, 0xC0, r.units.table); }, 0.75, 0,
         Expected(0.75, 12, 0)},
        {"limiter, level-1 mode, neither bit: current target", 0x003B003A,
         [](ViewRig& r) { r.configuration.SetRawValue(0x2F0027, 0x3F, r.units.table); }, 0.75, 0, Expected(0.75, 8, 0)},
        {"limiter, later mode, (M >> 1) & 7 = 3: position target", 0x003B003A,
         [](ViewRig& r) {
             // Listing 0x2F0047 switches the limiter to the later mode field. The value 6 has bit
             // 6 clear, so the level-1 rule would pick the current target and the test would fail.
             r.descriptors.ids[0x2F0047] = {1.0, 1};
             r.configuration.SetRawValue(0x2F0027, 3 << 1, r.units.table);
         },
         0.75, 0, Expected(0.75, 12, 0)},
        {"limiter, later mode, 2: velocity target", 0x003B003A,
         [](ViewRig& r) {
             r.descriptors.ids[0x2F0047] = {1.0, 1};
             // The value is 0x84, and (0x84 >> 1) & 7 = 2. The extra bit 7 lies outside the field
             // and must not influence the choice.
             r.configuration.SetRawValue(0x2F0027, (2 << 1) | 0x80, r.units.table);
         },
         0.75, 0, Expected(0.75, 10, 0)},
        {"bi-quad 3 in the position and velocity masks: position target", 0x007C007B,
         [](ViewRig& r) {
             // Bit 2, value 4, stands for filter 3 in each mask. It is set in all three here,
             // which fixes the precedence: position (0x2F003B) before velocity (0x2F0038) before
             // current (0x2F0034).
             r.configuration.SetRawValue(0x2F003B, 4, r.units.table);
             r.configuration.SetRawValue(0x2F0038, 4, r.units.table);
             r.configuration.SetRawValue(0x2F0034, 4, r.units.table);
         },
         0.75, 0, Expected(0.75, 12, 0)},
        {"bi-quad 3 in the velocity mask", 0x007C007B,
         [](ViewRig& r) {
             r.configuration.SetRawValue(0x2F0038, 4, r.units.table);
             r.configuration.SetRawValue(0x2F0034, 4, r.units.table);
         },
         0.75, 0, Expected(0.75, 10, 0)},
        {"bi-quad 3 in the current mask", 0x007C007B,
         [](ViewRig& r) { r.configuration.SetRawValue(0x2F0034, 4 | 1, r.units.table); }, 0.75, 0,
         Expected(0.75, 8, 0)},
        {"bi-quad 3 in no mask: its own output", 0x007C007B,
         [](ViewRig& r) { r.configuration.SetRawValue(0x2F0034, 3, r.units.table); }, 0.75, 0, Expected(0.75, 6, 0)},
        {"a code of no listed reference: id 0, which this drive lacks", 0x00000000, nullptr, 0.75, 2,
         Expected(0.75, 0, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each case keeps configuration bits and added descriptors from leaking into
        // the next one.
        ViewRig r(false);
        if (c.configure)
            c.configure(r);
        r.Follow(c.code, c.mantissa, c.shift);
        const double got = r.Gain();
        EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * 1e-12);
        // Set back through the same reference: the same mantissa and shift.
        r.outputs.outputOneGain = 0.0;
        // No case expects shift 7 or gain 0, so the set must write both fields to pass.
        r.outputs.outputOneRightShift = 7;
        // The same pair returns only if the case is already normalized: a nonzero shift needs a
        // mantissa from 0.5 up to 1. A pair such as 0.375 with shift 0 would come back as 0.75
        // with shift 1.
        EXPECT_EQ(r.view.SetDoubleValue(kGainOne, got, r.units.table), 0);
        EXPECT_NEAR(r.outputs.outputOneGain, c.mantissa, 1e-12);
        EXPECT_EQ(r.outputs.outputOneRightShift, c.shift);
    }
}

TEST(AnalogOutputUserView, ValuesThatAreNotNumbersAreRepairedWhenRead)
{
    ViewRig rig(false);
    rig.Follow(0x003E003D, std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_NEAR(rig.Gain(), Expected(CAnalogOutputData::kDefaultGain, 16, 0), 1e-9);
    // The read repairs the block itself, not just the returned value, so a get may modify the
    // outputs.
    EXPECT_EQ(rig.outputs.outputOneGain, CAnalogOutputData::kDefaultGain);

    rig.outputs.outputTwoOffset = std::numeric_limits<double>::quiet_NaN();
    double offset = -1.0;
    EXPECT_EQ(rig.view.GetDoubleValue(CAnalogOutputUserData::kOutputTwoOffset, offset, rig.units.table), 0);
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(rig.outputs.outputTwoOffset, 0.0);
    EXPECT_EQ(rig.view.SetDoubleValue(CAnalogOutputUserData::kOutputOneOffset, -2.5, rig.units.table), 0);
    EXPECT_EQ(rig.outputs.outputOneOffset, -2.5);
}

TEST(AnalogOutputUserView, IdsOutsideEachAccessAnswerAsTheirFailureSays)
{
    ViewRig rig(false);
    uint32_t raw = 77;
    double value = 77.0;
    const UnitScalingTable& units = rig.units.table;
    for (uint32_t id :
         {CAnalogOutputUserData::kOutputOneOffset, CAnalogOutputUserData::kOutputTwoGain, 0x80010006u, 0x8001FFFFu}) {
        SCOPED_TRACE(id);
        // Raw access covers only the source ids. Offsets, gains and unknown ids answer 1 in both
        // directions, and the read leaves `raw` at 77.
        EXPECT_EQ(rig.view.GetRawValue(id, raw, units), 1);
        EXPECT_EQ(rig.view.SetRawValue(id, 0, units), 1);
        EXPECT_EQ(raw, 77u);
    }
    for (uint32_t id :
         {CAnalogOutputUserData::kOutputOneSource, CAnalogOutputUserData::kOutputTwoSource, 0x80010006u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(rig.view.SetDoubleValue(id, 1.0, units), 1);
        // Unlike the raw read, a floating-point read of a foreign id answers 0. A caller can
        // notice it only by the variable staying unchanged.
        EXPECT_EQ(rig.view.GetDoubleValue(id, value, units), 0);
        EXPECT_EQ(value, 77.0);
    }
    EXPECT_EQ(rig.outputs.outputOneOffset, 0.0);
    // 0 means that the code is not in the table. Both halves take part in the lookup: 0x004F0054
    // and 0x004F0037 share the upper half but lead to different references.
    EXPECT_EQ(CAnalogOutputUserData::FindSourceReference(0x00150015), 0u);
    EXPECT_EQ(CAnalogOutputUserData::FindSourceReference(0x008A0089), 0x630000u);
    EXPECT_EQ(CAnalogOutputUserData::FindSourceReference(0x004F0054), 0x20006u);

    // Without its blocks the view sets nothing and reads nothing.
    CAnalogOutputUserData unlinked;
    EXPECT_EQ(unlinked.SetRawValue(CAnalogOutputUserData::kOutputOneSource, 0, units), 1);
    EXPECT_EQ(unlinked.SetDoubleValue(kGainOne, 1.0, units), 1);
    EXPECT_EQ(unlinked.GetDoubleValue(kGainOne, value, units), 0);
    EXPECT_EQ(value, 77.0);
}

}  // namespace
