/*
 * Tests position feedback devices from their settings to the values their sensors give.
 * Resolution, bit widths, multiplier and interpolation shift become counts per unit; the sensors'
 * linear calibrations use the reciprocal as gain and so turn counts into the feedback unit. A
 * sensor exists only once its device has both a unit and a signal, so the fixture defines the
 * units and gives the control board its signals before a device is made. Other cases cover
 * rounding, ranges, equality and copying, and the replacement of the motor feedback device in the
 * power stage's lists.
 */
#include "ModelFixture.h"

#include "app/model/CreateDevice.h"
#include "app/model/DigitalAbsoluteEncoder.h"
#include "app/model/EmulatedEncoder.h"
#include "app/model/Encoder.h"
#include "app/model/LinearCalibration.h"
#include "app/model/Resolver.h"
#include "app/units/Quantity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace qvx_drive;
using qvx_drive::test::GiveEverySignal;
using qvx_drive::test::RegistryUnit;

namespace {

// Numbers in the unit registry, passed alike to SetUnit and RegistryUnit. The cases rely on 13
// having the base factor 2 pi and 14 having 0.001.
constexpr int kUnitRevolution = 13;
constexpr int kUnitMillimetre = 14;

class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefineUnits();
        GiveEverySignal(model.GetControlBoard().GetBoard());
    }

    // A motor feedback device of the type on encoder input 0.
    template <class F>
    std::unique_ptr<F> Make(int32_t type, int32_t kind = kDeviceMotorFeedback)
    {
        std::unique_ptr<Device> device = CreateDevice(kind, type, 0, model);
        auto* feedback = dynamic_cast<F*>(device.get());
        if (!feedback)
            return nullptr;
        // Ownership moves by hand because unique_ptr has no checked downcast. Without this release
        // two owners would delete the same object.
        device.release();
        return std::unique_ptr<F>(feedback);
    }

    // Gives null both for a missing sensor and for a calibration that is not linear. The caller
    // does not own the result and has to ask again after a setter, which may replace the
    // calibration.
    static const LinearCalibration* CalibrationOf(Feedback& feedback, int sensor)
    {
        Sensor* s = feedback.GetSensor(sensor);
        return s ? dynamic_cast<const LinearCalibration*>(s->GetCalibration()) : nullptr;
    }

    DriveModel model;
};

TEST_F(FeedbackTest, SensorsNeedAUnitAndASignal)
{
    // Made without a model, so the device has no signal. SensorCount reports what the device can
    // offer, not which sensors are ready: it is 2 while both sensors are still null.
    auto unbound = CreateFeedback(kDeviceMotorFeedback, kFeedbackEncoder);
    EXPECT_EQ(unbound->SensorCount(), 2);
    EXPECT_EQ(unbound->GetUnit(), -1);
    EXPECT_EQ(unbound->GetSensor(0), nullptr);
    EXPECT_EQ(unbound->GetSensor(1), nullptr);
    unbound->SetUnit(kUnitRevolution);
    EXPECT_EQ(unbound->GetSensor(0), nullptr);  // no signal yet

    auto bound = Make<Encoder>(kFeedbackEncoder);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetSensor(0), nullptr);  // no unit yet
    bound->SetUnit(kUnitRevolution);
    EXPECT_NE(bound->GetSensor(0), nullptr);
    EXPECT_NE(bound->GetSensor(1), nullptr);
    EXPECT_EQ(bound->GetSensor(2), nullptr);
    EXPECT_EQ(bound->GetSensor(-1), nullptr);
    EXPECT_EQ(bound->GetSensor(0), bound->GetSensor(0));  // cached

    EXPECT_EQ(CreateFeedback(kDeviceAuxiliaryFeedback, kFeedbackEncoder)->SensorCount(), 1);
    EXPECT_EQ(CreateFeedback(0, 5), nullptr);
    EXPECT_EQ(CreateFeedback(0, -1), nullptr);
}

TEST_F(FeedbackTest, EncoderSensorsTurnCountsIntoTheUnit)
{
    const double twoPi = 2 * std::numbers::pi;
    struct Case {
        const char* name;
        int unit;
        double resolution;
        int32_t shift;
        double counts;         // a raw position and a raw velocity
        double expectedUnits;  // the calibration's result in the feedback unit (per second)
        int32_t positionQuantity;
        int32_t velocityQuantity;
        double unitFactor;  // the feedback unit's base factor
    };
    // Position counts per unit are resolution x 4 x 2^shift: 1000 x 4 = 4000, and with shift 2 it
    // is 1000 x 4 x 4 = 16000. The linear encoder has 250 x 4 = 1000 counts per millimetre, so 500
    // counts are 0.5.
    const std::vector<Case> cases = {
        {"4000 counts are one revolution", kUnitRevolution, 1000, 0, 4000, 1, kDimensionAngle,
         kDimensionAngularVelocity, twoPi},
        {"with interpolation shift 2, 16000 counts", kUnitRevolution, 1000, 2, 16000, 1, kDimensionAngle,
         kDimensionAngularVelocity, twoPi},
        {"a linear encoder in millimetres", kUnitMillimetre, 250, 0, 500, 0.5, kDimensionLength, kDimensionVelocity,
         0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto encoder = Make<Encoder>(kFeedbackEncoder);
        ASSERT_NE(encoder, nullptr);
        encoder->SetUnit(c.unit);
        encoder->SetResolution(c.resolution);
        encoder->SetInterpolationShift(c.shift);

        Sensor* position = encoder->GetSensor(0);
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(position->GetInputQuantity(), kDimensionCount);
        EXPECT_EQ(position->GetOutputQuantity(), c.positionQuantity);
        const Calibration* pc = position->GetCalibration();
        ASSERT_NE(pc, nullptr);
        EXPECT_DOUBLE_EQ(pc->Apply(c.counts, kCalibrationForward), c.expectedUnits);
        // Index 0 is the calibration's input unit and 1 its output unit. The assertion guards the
        // two dereferences that follow.
        ASSERT_TRUE(pc->HasUnit(0) && pc->HasUnit(1));
        EXPECT_TRUE(pc->GetUnit(0)->Equals(RegistryUnit(12)));
        EXPECT_TRUE(pc->GetUnit(1)->Equals(RegistryUnit(c.unit)));
        position->SetValue(c.counts);
        // The calibrated value goes one step further, into base units: 4000 counts give 1
        // revolution and then 2 pi, 500 counts give 0.5 mm and then 0.0005.
        EXPECT_NEAR(position->GetCalibratedValue(), c.expectedUnits * c.unitFactor, 1e-12);

        // The velocity sensor ignores the interpolation.
        Sensor* velocity = encoder->GetSensor(1);
        ASSERT_NE(velocity, nullptr);
        EXPECT_EQ(velocity->GetInputQuantity(), kDimensionRate);
        EXPECT_EQ(velocity->GetOutputQuantity(), c.velocityQuantity);
        const Calibration* vc = velocity->GetCalibration();
        ASSERT_NE(vc, nullptr);
        // Takes the interpolation out again: 16000 / (1 << 2) = 4000 counts, which must still be
        // one unit per second.
        const double velocityCounts = c.counts / (1 << c.shift);
        EXPECT_DOUBLE_EQ(vc->Apply(velocityCounts, kCalibrationForward), c.expectedUnits);
        EXPECT_TRUE(vc->GetUnit(0)->Equals(RegistryUnit(22)));
        Unit perSecond;
        RegistryUnit(c.unit).Divide(perSecond, RegistryUnit(4));
        EXPECT_TRUE(vc->GetUnit(1)->Equals(perSecond));
    }
}

TEST_F(FeedbackTest, AVelocityUnitTheRegistryLacksGivesNoVelocitySensor)
{
    auto encoder = Make<Encoder>(kFeedbackEncoder);
    encoder->SetUnit(12);  // counts: counts per second are registered
    EXPECT_NE(encoder->GetSensor(1), nullptr);
    encoder->SetUnit(4);  // seconds: seconds per second is no registered unit
    EXPECT_NE(encoder->GetSensor(0), nullptr);
    // The velocity sensor built for counts must not survive the change of unit. The position
    // sensor does not need the quotient with seconds and stays available.
    EXPECT_EQ(encoder->GetSensor(1), nullptr);
}

TEST_F(FeedbackTest, EverySetterOfAUnitOrACountFactorGivesNewCalibrations)
{
    struct Case {
        const char* name;
        int32_t type;
        std::function<void(Feedback&)> change;
        double positionCounts;  // after the change
        double velocityCounts;
    };
    auto enc = [](Feedback& f) -> Encoder& { return dynamic_cast<Encoder&>(f); };
    auto res = [](Feedback& f) -> Resolver& { return dynamic_cast<Resolver&>(f); };
    auto dae = [](Feedback& f) -> DigitalAbsoluteEncoder& { return dynamic_cast<DigitalAbsoluteEncoder&>(f); };
    // An encoder's shift multiplies the position counts only: 4000 x 8 = 32000, while velocity
    // stays 4000. An absolute encoder does the reverse: position stays and velocity is divided by
    // 2^shift, so 1000 x 4 / 4 = 1000 for shift 2 and 4000 x 8 = 32000 for -3. Resolver counts are
    // 2^bits x multiplier: 2^10 = 1024 and 4096 x 2 = 8192.
    const std::vector<Case> cases = {
        {"encoder resolution", 0, [](Feedback& f) { f.SetResolution(500); }, 2000, 2000},
        {"encoder shift", 0, [&](Feedback& f) { enc(f).SetInterpolationShift(3); }, 32000, 4000},
        {"resolver selection", 1, [&](Feedback& f) { res(f).SelectResolution(1); }, 16384, 16384},
        {"resolver bit width", 1, [&](Feedback& f) { res(f).SetBitWidth(0, 10); }, 1024, 1024},
        {"resolver multiplier", 1, [&](Feedback& f) { res(f).SetMultiplier(2); }, 8192, 8192},
        {"absolute encoder resolution", 3, [](Feedback& f) { f.SetResolution(250); }, 1000, 1000},
        {"absolute encoder shift", 3, [&](Feedback& f) { dae(f).SetInterpolationShift(2); }, 4000, 1000},
        {"absolute encoder negative shift", 3, [&](Feedback& f) { dae(f).SetInterpolationShift(-3); }, 4000, 32000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Device> device = CreateDevice(kDeviceMotorFeedback, c.type, 0, model);
        auto* feedback = dynamic_cast<Feedback*>(device.get());
        ASSERT_NE(feedback, nullptr);
        feedback->SetUnit(kUnitRevolution);
        // Has no effect on a resolver's counts, which stay at 4096 because they come from bit
        // width and multiplier.
        feedback->SetResolution(1000);
        // Before: encoders 4000 counts, resolvers 4096, absolute encoders 4000.
        ASSERT_NE(CalibrationOf(*feedback, 0), nullptr);
        // Asking for both calibrations first makes the device build them from the old factors.
        // Without that, a setter that failed to drop a cached calibration would go unnoticed.
        ASSERT_NE(CalibrationOf(*feedback, 1), nullptr);
        c.change(*feedback);
        EXPECT_DOUBLE_EQ(feedback->GetPositionCountsPerUnit(), c.positionCounts);
        EXPECT_DOUBLE_EQ(feedback->GetVelocityCountsPerUnit(), c.velocityCounts);
        const LinearCalibration* position = CalibrationOf(*feedback, 0);
        const LinearCalibration* velocity = CalibrationOf(*feedback, 1);
        ASSERT_NE(position, nullptr);
        ASSERT_NE(velocity, nullptr);
        // Gain is units per count, the reciprocal of the factor: 2000 counts per unit give 0.0005.
        EXPECT_DOUBLE_EQ(position->GetGain(), 1 / c.positionCounts);
        EXPECT_DOUBLE_EQ(velocity->GetGain(), 1 / c.velocityCounts);
    }

    // A change of unit: the position sensor gives the new unit.
    auto encoder = Make<Encoder>(kFeedbackEncoder);
    encoder->SetUnit(kUnitRevolution);
    ASSERT_NE(encoder->GetSensor(0), nullptr);
    encoder->SetUnit(kUnitMillimetre);
    EXPECT_EQ(encoder->GetSensor(0)->GetOutputQuantity(), kDimensionLength);
    EXPECT_TRUE(encoder->GetSensor(0)->GetCalibration()->GetUnit(1)->Equals(RegistryUnit(kUnitMillimetre)));
}

TEST_F(FeedbackTest, InterpolationShiftRanges)
{
    struct Case {
        int32_t type;
        int32_t shift;
        int32_t stored;
    };
    // Type 0 accepts 0 to 16, type 3 accepts -13 to 16. A value outside ends at 0 and is not
    // clamped to the nearest limit: 17 gives 0, not 16, and -14 gives 0, not -13.
    const std::vector<Case> cases = {
        {0, 17, 0},    {0, 16, 16}, {0, 3, 3},   {0, -1, 0}, {2, 5, 5},
        {3, -13, -13}, {3, -14, 0}, {3, 16, 16}, {3, 17, 0}, {3, -1, -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Feedback> feedback = CreateFeedback(kDeviceMotorFeedback, c.type);
        int32_t stored = 0;
        if (auto* encoder = dynamic_cast<Encoder*>(feedback.get())) {
            encoder->SetInterpolationShift(c.shift);
            stored = encoder->GetInterpolationShift();
        } else if (auto* absolute = dynamic_cast<DigitalAbsoluteEncoder*>(feedback.get())) {
            absolute->SetInterpolationShift(c.shift);
            stored = absolute->GetInterpolationShift();
        } else {
            FAIL() << "type " << c.type;
        }
        EXPECT_EQ(stored, c.stored) << "type " << c.type << " shift " << c.shift;
    }
    Encoder encoder(kDeviceMotorFeedback, kFeedbackEncoder);
    // A negative index count becomes 1, not 0.
    encoder.SetIndexCount(-4);
    EXPECT_EQ(encoder.GetIndexCount(), 1);
}

TEST_F(FeedbackTest, AbsoluteEncoderBits)
{
    DigitalAbsoluteEncoder encoder(kFeedbackDigitalAbsolute);
    encoder.SetFormatBits(0, 16);
    // Within a part the format must not have fewer bits than the resolution. Raising the
    // resolution to 20 pulls the format up from 16 to 20; lowering the format to 12 further down
    // pulls the resolution down to 12.
    encoder.SetResolutionBits(0, 20);
    EXPECT_EQ(encoder.GetFormatBits(0), 20);
    EXPECT_EQ(encoder.GetResolutionBits(0), 20);
    EXPECT_DOUBLE_EQ(encoder.GetLinesPerUnit(), 1 << 20);
    encoder.SetFormatBits(0, 12);
    EXPECT_EQ(encoder.GetFormatBits(0), 12);
    EXPECT_EQ(encoder.GetResolutionBits(0), 12);
    encoder.SetFormatBits(0, 14);  // raising the format leaves the resolution
    EXPECT_EQ(encoder.GetResolutionBits(0), 12);
    // Part 1 is its own.
    EXPECT_EQ(encoder.GetFormatBits(1), 0);
    EXPECT_EQ(encoder.GetResolutionBits(1), 0);
    encoder.SetFormatFlag(1, 0);
    EXPECT_EQ(encoder.GetFormatFlag(1), 0);
    EXPECT_EQ(encoder.GetFormatFlag(0), 1);
    // Other parts are ignored.
    encoder.SetFormatBits(2, 9);
    encoder.SetResolutionBits(-1, 9);
    // Reading an invalid part gives 0 and does not fail; valid parts are 0 and 1.
    EXPECT_EQ(encoder.GetFormatBits(2), 0);
    EXPECT_EQ(encoder.GetResolutionBits(-1), 0);
}

TEST_F(FeedbackTest, ResolverCounts)
{
    struct Case {
        int32_t selection;
        int32_t multiplier;
        double counts;
    };
    // Selection 0 stands for 12 bits and 1 for 14 by default, so the last row is 2^14 x 3 = 16384
    // x 3 = 49152.
    const std::vector<Case> cases = {{0, 1, 4096}, {1, 1, 16384}, {0, 2, 8192}, {1, 3, 49152}};
    for (const Case& c : cases) {
        Resolver resolver;
        resolver.SetMultiplier(c.multiplier);
        resolver.SelectResolution(c.selection);
        // For a resolver, lines, velocity counts, position counts and resolution are one number,
        // without the factor 4 that an encoder applies.
        EXPECT_DOUBLE_EQ(resolver.GetLinesPerUnit(), c.counts) << c.selection << " x" << c.multiplier;
        EXPECT_DOUBLE_EQ(resolver.GetVelocityCountsPerUnit(), c.counts);
        EXPECT_DOUBLE_EQ(resolver.GetPositionCountsPerUnit(), c.counts);
        EXPECT_DOUBLE_EQ(resolver.GetResolution(), c.counts);
    }
    Resolver resolver;
    resolver.SelectResolution(2);  // ignored
    EXPECT_EQ(resolver.GetSelectedResolution(), 0);
    EXPECT_EQ(resolver.GetKind(), kDeviceMotorFeedback);
}

TEST_F(FeedbackTest, EmulatedEncoderRounding)
{
    struct Case {
        const char* setter;
        int32_t divide;
        int32_t value;
        int32_t stored;
    };
    // Output counts round to the nearest multiple of 4 and index positions to the nearest multiple
    // of 4 x divide amount, halves upward. 1002 lies midway and gives 1004; with divide 2 the step
    // is 8, so 3 gives 0 and 4 gives 8; with 32 the step is 128, so 63 gives 0.
    const std::vector<Case> cases = {
        {"counts", 1, 1001, 1000}, {"counts", 1, 1002, 1004}, {"counts", 1, 1003, 1004}, {"counts", 1, 0, 0},
        {"index", 2, 5, 8},        {"index", 2, 3, 0},        {"index", 2, 4, 8},        {"index", 1, 5, 4},
        {"index", 1, 6, 8},        {"index", 32, 100, 128},   {"index", 32, 63, 0},
    };
    for (const Case& c : cases) {
        EmulatedEncoder encoder;
        // Comes before the index position, whose rounding step depends on it.
        encoder.SetDivideAmount(c.divide);
        int32_t stored = 0;
        if (std::string(c.setter) == "counts") {
            encoder.SetOutputCounts(c.value);
            stored = encoder.GetOutputCounts();
        } else {
            encoder.SetIndexPosition(c.value);
            stored = encoder.GetIndexPosition();
        }
        EXPECT_EQ(stored, c.stored) << c.setter << " " << c.value << " /" << c.divide;
    }
    EmulatedEncoder a;
    EmulatedEncoder b;
    a.SetMode(1);
    EXPECT_FALSE(b.Equals(a));
    b.AssignFrom(a);
    EXPECT_TRUE(b.Equals(a));
}

TEST_F(FeedbackTest, EqualityAndCopyBetweenFeedbackDevices)
{
    // Each field the drive holds for a resolver makes two resolvers differ
    // on its own (a change of it alone must be written); the settings the
    // drive does not hold do not.
    const std::pair<const char*, std::function<void(Resolver&)>> changes[] = {
        {"wiring polarity", [](Resolver& r) { r.SetWiringPolarity(0); }},
        {"selected resolution", [](Resolver& r) { r.SelectResolution(1); }},
        {"bit width", [](Resolver& r) { r.SetBitWidth(1, 16); }},
        {"multiplier", [](Resolver& r) { r.SetMultiplier(3); }},
        {"resolution", [](Resolver& r) { r.SetResolution(10); }},
    };
    // Each change is tried on a new pair, so one field's difference cannot hide that another is
    // left out of Equals or CopyFeedback.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Resolver r1;
        Resolver r2;
        change(r2);
        EXPECT_FALSE(r1.Equals(r2));
        EXPECT_FALSE(r2.Equals(r1));
        r1.CopyFeedback(r2);
        EXPECT_TRUE(r1.Equals(r2));
    }
    Resolver r1;
    Resolver r2;
    r2.SetSetting1(1.0);
    r2.SetSetting2(2.0);
    r2.SetSetting3(3.0);
    EXPECT_TRUE(r1.Equals(r2));

    // A digital absolute encoder of type 4 is never copied from.
    auto target = CreateFeedback(kDeviceMotorFeedback, kFeedbackDigitalAbsolute);
    auto& absolute = dynamic_cast<DigitalAbsoluteEncoder&>(*target);
    absolute.SetUnit(kUnitRevolution);
    absolute.SetResolutionBits(0, 17);
    auto other = CreateFeedback(kDeviceMotorFeedback, kFeedbackDigitalAbsoluteOther);
    other->SetUnit(kUnitMillimetre);
    dynamic_cast<DigitalAbsoluteEncoder&>(*other).SetResolutionBits(0, 9);
    absolute.CopyFeedback(*other);
    EXPECT_EQ(absolute.GetType(), kFeedbackDigitalAbsolute);
    EXPECT_EQ(absolute.GetUnit(), kUnitRevolution);
    EXPECT_EQ(absolute.GetResolutionBits(0), 17);
    EXPECT_FALSE(other->EqualsFeedback(absolute));
    EXPECT_FALSE(absolute.EqualsFeedback(*other));

    // Encoders copy only from an encoder of their type.
    Encoder plain(kDeviceMotorFeedback, kFeedbackEncoder);
    Encoder interpolated(kDeviceMotorFeedback, kFeedbackInterpolatedEncoder);
    interpolated.SetInterpolationShift(4);
    // The types differ, so the shift of 4 does not arrive. Further down, second has the same type
    // and takes it over.
    plain.CopyFeedback(interpolated);
    EXPECT_EQ(plain.GetInterpolationShift(), 0);
    Encoder second(kDeviceMotorFeedback, kFeedbackInterpolatedEncoder);
    EXPECT_FALSE(second.Equals(interpolated));
    second.AssignFrom(interpolated);
    EXPECT_TRUE(second.Equals(interpolated));
    EXPECT_EQ(second.GetInterpolationShift(), 4);

    // AssignFrom needs Device-equal devices (here: another own signal).
    auto onInput = Make<Encoder>(kFeedbackInterpolatedEncoder);
    // This device has the signal of encoder input 0 while interpolated has none. Both are of the
    // same type, so the signal is what stops the copy.
    onInput->AssignFrom(interpolated);
    EXPECT_EQ(onInput->GetInterpolationShift(), 0);
}

TEST_F(FeedbackTest, AnEncoderUsesItsIndexInputWhileItCountsIndexes)
{
    auto encoder = Make<Encoder>(kFeedbackEncoder, kDeviceAuxiliaryFeedback);
    ASSERT_NE(encoder, nullptr);
    ASSERT_TRUE(encoder->HasSignal(kSignalIndexInput, 1));
    // Goes to 0 from several counts and also from 2 to 1, so use must follow the current count and
    // not toggle on each change.
    for (int32_t count : {0, 2, 1, 0, 3, 0}) {
        encoder->SetIndexCount(count);
        std::vector<ControlSignal*> used;
        encoder->GetUsedSignals(used);
        const bool indexUsed =
            std::find(used.begin(), used.end(), model.GetControlBoard().GetBoard().FindSignal(kSignalIndexInput, 1)) !=
            used.end();
        EXPECT_EQ(indexUsed, count != 0) << count;
        EXPECT_EQ(encoder->IsSignalUsed(kSignalIndexInput, 1), count != 0) << count;
    }
}

TEST_F(FeedbackTest, SetMotorFeedbackReplacesTheMotorFeedbackDeviceOfEveryList)
{
    PowerStageSection& stage = model.GetPowerStage();
    DeviceLists& lists = stage.GetDevices();
    for (int list = 0; list < DeviceLists::kListCount; ++list)
        lists.AddDevice(CreateDevice(kDeviceMotorFeedback, kFeedbackEncoder, 0, model), list);
    // A device of another kind in list 2. The raw pointer stays usable because the list owns the
    // device, which must survive each step.
    Device* analog = lists.AddDevice(CreateDevice(kDeviceAnalogSensor, 0, 0, model), 2);

    auto wanted = Make<Encoder>(kFeedbackInterpolatedEncoder);
    wanted->SetUnit(kUnitRevolution);
    wanted->SetResolution(2048);
    wanted->SetInterpolationShift(5);

    struct Step {
        const char* name;
        // A function, not a pointer: the current motor feedback differs from step to step and must
        // be read just before the call.
        std::function<const Feedback*()> argument;
        bool expectDevice;
    };
    // The second step passes the very device the call replaces, which works only if it is copied
    // before it is deleted. The last step starts with no motor feedback in place.
    const std::vector<Step> steps = {
        {"a new motor feedback", [&] { return wanted.get(); }, true},
        {"the current motor feedback itself", [&] { return stage.GetMotorFeedback(); }, true},
        {"none", [] { return nullptr; }, false},
        {"again after none", [&] { return wanted.get(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        stage.SetMotorFeedback(step.argument());
        // Whatever the argument, lists 0 and 1 end up without motor feedback; only list 2 receives
        // the new one.
        const ControlSource motor(kSourceMotorFeedback, 0);
        EXPECT_EQ(lists.FindDeviceForSource(motor, 0), nullptr);
        EXPECT_EQ(lists.FindDeviceForSource(motor, 1), nullptr);
        Feedback* current = stage.GetMotorFeedback();
        if (!step.expectDevice) {
            EXPECT_EQ(current, nullptr);
            EXPECT_EQ(lists.FindDeviceForSource(motor, 2), nullptr);
            continue;
        }
        ASSERT_NE(current, nullptr);
        // The stage stores a copy of its own, so the caller keeps its device.
        EXPECT_NE(current, wanted.get());
        EXPECT_EQ(lists.FindDeviceForSource(motor, 2), current);
        EXPECT_TRUE(current->Equals(*wanted));
        EXPECT_EQ(dynamic_cast<Encoder&>(*current).GetInterpolationShift(), 5);
        // Exactly two devices show that nothing was added twice. The analog sensor comes first,
        // since the new feedback goes behind it.
        ASSERT_EQ(lists.GetDevices(2).size(), 2u);
        EXPECT_EQ(lists.GetDevices(2).front().get(), analog);
    }
}

}  // namespace
