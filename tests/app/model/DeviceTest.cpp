/*
 * Exercises devices, their sensors and the lists that hold them, on a drive model whose board has
 * been filled with signals. Devices are bound to the board's own signal objects, through
 * CreateDevice or AssignSignalToDevice, and then handed to a numbered list that owns them. Lookup,
 * replacement, removal and conflict checks all work through those shared signals, so many tests
 * compare addresses as well as kind and index. The remaining tests compare and copy devices and
 * sensors without any list.
 */
#include "ModelFixture.h"

#include "app/model/AnalogFeedback.h"
#include "app/model/AnalogGenerator.h"
#include "app/model/AnalogInput.h"
#include "app/model/AnalogSensor.h"
#include "app/model/CommutationSensor.h"
#include "app/model/CreateDevice.h"
#include "app/model/CurrentSensor.h"
#include "app/model/DeviceLists.h"
#include "app/model/DigitalInput.h"
#include "app/model/EmulatedEncoder.h"
#include "app/model/Encoder.h"
#include "app/model/GenericDevice.h"
#include "app/model/HighSpeedCapture.h"
#include "app/model/LinearCalibration.h"
#include "app/model/PWMSensor.h"
#include "app/model/Resolver.h"
#include "app/model/Thermistor.h"
#include "app/units/Quantity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace qvx_drive;
using qvx_drive::test::GiveEverySignal;
using qvx_drive::test::RegistryUnit;

namespace {

using SignalKey = std::pair<int32_t, int32_t>;
// Stands for a null signal pointer, so that "no signal" can be listed in a table and compared like
// any other key.
constexpr SignalKey kNoSignal{-1, -1};

// Lets tables name signals without pointers. Equal keys do not prove the same object, so tests
// that care about identity compare pointers too.
SignalKey KeyOf(const ControlSignal* signal)
{
    return signal ? SignalKey{signal->GetKind(), signal->GetIndex()} : kNoSignal;
}

// Keeps the order of the input, so comparing the result also checks the order of the signals.
std::vector<SignalKey> KeysOf(const std::vector<ControlSignal*>& signals)
{
    std::vector<SignalKey> keys;
    for (const ControlSignal* signal : signals)
        keys.push_back(KeyOf(signal));
    return keys;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own model and a
// freshly filled board. Devices local to a test body are destroyed before the model whose signals
// they point to.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefineUnits();
        GiveEverySignal(model.GetControlBoard().GetBoard());
    }

    ControlSignal* BoardSignal(int32_t kind, int32_t index)
    {
        return model.GetControlBoard().GetBoard().FindSignal(kind, index);
    }

    // The raw pointer is taken before the move, which empties the unique_ptr. It does not own the
    // device, the list does. D is deduced, so the caller keeps the concrete type.
    template <class D>
    D* Add(int list, std::unique_ptr<D> device)
    {
        D* raw = device.get();
        lists().AddDevice(std::move(device), list);
        return raw;
    }

    // Builds a device on a board signal without putting it into a list. With add false the signal
    // becomes the device's own signal; with add true it joins the available ones and is not yet
    // marked as used.
    template <class D>
    std::unique_ptr<D> On(int32_t kind, int32_t index, bool add = false)
    {
        auto device = std::make_unique<D>();
        model.AssignSignalToDevice(*device, kind, index, add);
        return device;
    }

    // The lists of the fixture's model, so devices added here are also the ones that
    // model.CollectSignalConflicts() and model.IsSignalInUse() see.
    DeviceLists& lists() { return model.GetPowerStage().GetDevices(); }

    DriveModel model;
};

// The requested kind is not always the kind reported: 3, 12 and 16 yield a GenericDevice, which
// reports 8.
TEST_F(DeviceTest, CreateDeviceBuildsTheClassAndBindsTheSignalsOfItsKind)
{
    struct Case {
        int32_t kind;
        // std::type_info cannot be copied, and the object typeid refers to lives until the program
        // ends, so a reference can be kept.
        const std::type_info& type;
        int32_t deviceKind;
        // Some kinds do not follow the index argument: kind 11 is bound to encoder input 0 and
        // kind 5 to commutation input 0 although 1 is passed.
        SignalKey own;
        std::vector<SignalKey> available;
    };
    // Index argument 1 throughout; feedback type 0 (an encoder).
    const std::vector<Case> cases = {
        {0, typeid(Encoder), 0, {kSignalEncoderInput, 1}, {{kSignalIndexInput, 1}}},
        {1, typeid(AnalogFeedback), 1, {kSignalAnalogInput, 1}, {}},
        {2, typeid(AnalogGenerator), 2, {kSignalAnalogInput, 1}, {}},
        {3, typeid(GenericDevice), 8, {kSignalAnalogOutput, 1}, {}},
        {4, typeid(AnalogSensor), 4, {kSignalAnalogInput, 1}, {}},
        {5, typeid(CommutationSensor), 5, {kSignalCommutationInput, 0}, {}},
        {6, typeid(CurrentSensor), 6, {kSignalCurrentSense, 0}, {}},
        {7, typeid(EmulatedEncoder), 7, {kSignalEncoderOutput, 0}, {}},
        {8, typeid(GenericDevice), 8, kNoSignal, {}},
        {9, typeid(HighSpeedCapture), 9, {kSignalCaptureInput, 1}, {}},
        {11, typeid(Encoder), 11, {kSignalEncoderInput, 0}, {}},
        {12, typeid(GenericDevice), 8, {kSignalEncoderInput, 1}, {}},
        {15, typeid(PWMSensor), 15, {kSignalPWMInput, 0}, {{kSignalPWMDirInput, 0}}},
        {16, typeid(GenericDevice), 8, {kSignalStepAndDirInput, 0}, {}},
        {17, typeid(Thermistor), 17, {kSignalThermistorInput, 0}, {}},
    };
    // This model's board is never filled, so the same calls find no signals on it.
    DriveModel bare;
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        std::unique_ptr<Device> device = CreateDevice(c.kind, 0, 1, model);
        // Has to stop the test on null, since typeid on a dereferenced null pointer throws
        // std::bad_typeid.
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(typeid(*device), c.type);
        EXPECT_EQ(device->GetKind(), c.deviceKind);
        EXPECT_EQ(KeyOf(device->GetOwnSignal()), c.own);
        EXPECT_EQ(KeysOf(device->GetAvailableSignals()), c.available);
        // The very board signals, not copies.
        if (c.own != kNoSignal) {
            EXPECT_EQ(device->GetOwnSignal(), BoardSignal(c.own.first, c.own.second));
        }

        // On a board without those signals the device has none.
        std::unique_ptr<Device> unbound = CreateDevice(c.kind, 0, 1, bare);
        // A missing signal does not make creation fail: the device has the right class but no own
        // and no available signals.
        ASSERT_NE(unbound, nullptr);
        EXPECT_EQ(typeid(*unbound), c.type);
        EXPECT_EQ(unbound->GetOwnSignal(), nullptr);
        EXPECT_TRUE(unbound->GetAvailableSignals().empty());
    }
    // Kinds outside the known ones give null, not a generic device.
    for (int32_t kind : {18, -1, 100})
        EXPECT_EQ(CreateDevice(kind, 0, 0, model), nullptr) << kind;
}

// For kinds 0 and 11 the feedback type must be in range, as -1 and 5 give no device, and it can
// change the result: kind 0 with type 1 reports kind 11, with type 2 kind 0. Kinds 4 and 8 accept
// the same out-of-range values because they ignore the type.
TEST_F(DeviceTest, CreateDeviceUsesTheFeedbackTypeForFeedbackKindsOnly)
{
    struct Case {
        int32_t kind;
        int32_t feedbackType;
        // When false, deviceKind is only a filler and is not checked.
        bool made;
        int32_t deviceKind;
    };
    const std::vector<Case> cases = {
        {0, 2, true, 0},   {0, 1, true, 11},  {11, 3, true, 11}, {11, 4, true, 11},
        {11, 5, false, 0}, {0, -1, false, 0}, {4, 5, true, 4},   {8, -1, true, 8},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Device> device = CreateDevice(c.kind, c.feedbackType, 0, model);
        ASSERT_EQ(device != nullptr, c.made) << c.kind << "/" << c.feedbackType;
        if (device) {
            EXPECT_EQ(device->GetKind(), c.deviceKind) << c.kind << "/" << c.feedbackType;
            // Only feedback devices carry a type; for the others the cast gives null and there is
            // nothing to compare.
            if (auto* feedback = dynamic_cast<Feedback*>(device.get())) {
                EXPECT_EQ(feedback->GetType(), c.feedbackType);
            }
        }
    }
}

// A source is matched to a device through the signal the device has as its own or uses. The index
// counts for analog inputs, where source 1/0 finds nothing, but not for every kind: 6/5 still
// finds the motor device and 9/3 the PWM device.
TEST_F(DeviceTest, FindDeviceForSource)
{
    // List 0: a capture on analog input 1 without sensors first (skipped),
    // then one device for each signal kind that serves a source.
    Add(0, On<HighSpeedCapture>(kSignalAnalogInput, 1));
    // Names for the expected devices. The pointers do not own them; the list does.
    std::map<std::string, Device*> named;
    named["ai1"] = Add(0, On<AnalogSensor>(kSignalAnalogInput, 1));
    named["aux"] = Add(0, CreateDevice(0, 0, 0, model));
    named["hall"] = Add(0, CreateDevice(5, 0, 0, model));
    named["current"] = Add(0, CreateDevice(6, 0, 0, model));
    named["motor"] = Add(0, CreateDevice(11, 0, 0, model));
    named["step"] = Add(0, CreateDevice(16, 0, 0, model));
    // A device that uses analog input 2 among its available signals.
    auto user = On<GenericDevice>(kSignalAnalogInput, 2, true);
    // Adding a signal only makes it available, so it has to be marked as used separately.
    user->SetSignalUsed(kSignalAnalogInput, 2, true);
    named["uses ai2"] = Add(0, std::move(user));
    // The PWM device's signal is the direction input only.
    named["pwm"] = Add(0, On<PWMSensor>(kSignalPWMDirInput, 0));

    struct Case {
        int32_t sourceKind;
        int32_t sourceIndex;
        const char* expected;  // null: none
    };
    const std::vector<Case> cases = {
        {0, 0, nullptr}, {1, 1, "ai1"},     {1, 2, "uses ai2"}, {1, 0, nullptr}, {2, 0, "aux"},    {3, 0, "hall"},
        {4, 0, nullptr}, {5, 0, "current"}, {6, 0, "motor"},    {6, 5, "motor"}, {7, 0, nullptr},  {8, 0, nullptr},
        {9, 0, "pwm"},   {9, 3, "pwm"},     {10, 0, nullptr},   {11, 0, "step"}, {12, 0, nullptr}, {13, 0, nullptr},
    };
    for (const Case& c : cases) {
        Device* found = lists().FindDeviceForSource(ControlSource(c.sourceKind, c.sourceIndex), 0);
        // at() throws on a misspelt name, where operator[] would insert a null and make the row
        // look like one that expects no device.
        Device* expected = c.expected ? named.at(c.expected) : nullptr;
        EXPECT_EQ(found, expected) << "source " << c.sourceKind << "/" << c.sourceIndex << " wants "
                                   << (c.expected ? c.expected : "none");
        // The other lists are empty.
        EXPECT_EQ(lists().FindDeviceForSource(ControlSource(c.sourceKind, c.sourceIndex), 1), nullptr);
    }
}

// Here the device's own signal is the plain PWM input and the direction input is merely available,
// yet the same source kind finds it.
TEST_F(DeviceTest, FindDeviceForSourceOnAPwmInput)
{
    Device* pwm = Add(1, CreateDevice(15, 0, 0, model));
    EXPECT_EQ(lists().FindDeviceForSource(ControlSource(kSourcePwmAndDirection, 0), 1), pwm);
    // The search stays within the list it is given, and the device sits in list 1.
    EXPECT_EQ(lists().FindDeviceForSource(ControlSource(kSourcePwmAndDirection, 0), 2), nullptr);
    EXPECT_EQ(lists().FindDeviceForSource(ControlSource(kSourcePwmAndDirection, 0), 3), nullptr);
}

// This lookup takes no list argument and answers from list 2.
TEST_F(DeviceTest, FindDeviceForFunction)
{
    std::map<std::string, Device*> named;
    for (int index = 0; index < 3; ++index)
        named["capture" + std::to_string(index)] = Add(2, CreateDevice(9, 0, index, model));
    named["motor"] = Add(2, CreateDevice(11, 0, 0, model));
    named["aux"] = Add(2, CreateDevice(0, 0, 0, model));
    named["bus"] = Add(2, On<GenericDevice>(kSignalExtenderBus, 0));
    named["thermistor"] = Add(2, CreateDevice(17, 0, 0, model));
    named["out0"] = Add(2, CreateDevice(3, 0, 0, model));
    named["out1"] = Add(2, CreateDevice(3, 0, 1, model));
    named["emulation"] = Add(2, CreateDevice(7, 0, 0, model));
    // The same devices in list 0 are never found.
    Add(0, CreateDevice(17, 0, 0, model));

    // The position in the table is the function number. Functions 5 and 6 have no device, 7 to 12
    // all share the extender bus device, and 13 is the thermistor.
    const std::vector<const char*> expected = {
        "capture0", "capture1", "capture2", "motor", "aux",        nullptr, nullptr, "bus",       "bus",
        "bus",      "bus",      "bus",      "bus",   "thermistor", "out0",  "out1",  "emulation",
    };
    for (int function = 0; function < static_cast<int>(expected.size()); ++function) {
        Device* want = expected[static_cast<std::size_t>(function)]
                           ? named.at(expected[static_cast<std::size_t>(function)])
                           : nullptr;
        EXPECT_EQ(lists().FindDeviceForFunction(function), want) << "function " << function;
    }
    // 17 is the first number past the table; it and -1 give null.
    EXPECT_EQ(lists().FindDeviceForFunction(17), nullptr);
    EXPECT_EQ(lists().FindDeviceForFunction(-1), nullptr);
}

// Within a list, a new device displaces the one already on its signal. A signal that the new
// device only uses counts as much as its own signal, and a device without any signal displaces
// nothing.
TEST_F(DeviceTest, AddDeviceKeepsOneDevicePerSignal)
{
    struct Case {
        const char* name;
        // A factory, because the vector copies its rows from an initializer list and a
        // std::unique_ptr cannot be copied.
        std::function<std::unique_ptr<Device>()> second;
        std::size_t expectedCount;
        bool firstStays;
    };
    const std::vector<Case> cases = {
        {"the same signal replaces the device",
         [&] { return std::unique_ptr<Device>(On<AnalogGenerator>(kSignalAnalogInput, 0)); }, 1, false},
        {"another signal is appended",
         [&] { return std::unique_ptr<Device>(On<AnalogGenerator>(kSignalAnalogInput, 1)); }, 2, true},
        {"a device without a signal is appended",
         [&] { return std::unique_ptr<Device>(std::make_unique<GenericDevice>()); }, 2, true},
        {"a device using the signal among its used ones replaces it",
         [&] {
             auto device = On<GenericDevice>(kSignalAnalogInput, 0, true);
             device->SetSignalUsed(kSignalAnalogInput, 0, true);
             return std::unique_ptr<Device>(std::move(device));
         },
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Separate from the model's lists, so each row starts with an empty list.
        DeviceLists devices;
        auto first = On<AnalogSensor>(kSignalAnalogInput, 0);
        // Kept before the move so the loop can still tell whether the first device is in the list.
        AnalogSensor* firstRaw = first.get();
        devices.AddDevice(std::move(first), 2);
        Device* second = devices.AddDevice(c.second(), 2);
        const auto& list = devices.GetDevices(2);
        ASSERT_EQ(list.size(), c.expectedCount);
        // The new device is at the back in either case. After a replacement the list has one
        // entry, so front and back are the same device.
        EXPECT_EQ(list.back().get(), second);
        EXPECT_EQ(list.front().get() == firstRaw, c.firstStays);
        // A displaced device stays alive for whoever still refers to it.
        EXPECT_EQ(firstRaw->GetKind(), kDeviceAnalogSensor);
        // Counts the devices on analog input 0, whether as their signal or among their used ones.
        // The || yields a single true, so a device that matched both ways would still count once.
        int users = 0;
        for (const auto& device : list)
            users += KeyOf(device->GetSignal()) == SignalKey{kSignalAnalogInput, 0} ||
                     device->IsSignalUsed(kSignalAnalogInput, 0);
        EXPECT_EQ(users, 1);
    }
}

// The call names no list: it takes the serving device out of list 1 and out of list 2 alike.
TEST_F(DeviceTest, RemoveDeviceForSourceTakesOutTheServingDeviceItself)
{
    // A capture without sensors on analog input 0 comes first: the source's
    // search skips it, the signal's search would find it.
    HighSpeedCapture* capture = Add(2, On<HighSpeedCapture>(kSignalAnalogInput, 0));
    auto serving = On<AnalogSensor>(kSignalAnalogInput, 0);
    lists().AddDevice(std::move(serving), 1);
    // Both on the same signal in list 2, through the own-signal setter.
    auto second = std::make_unique<AnalogSensor>();
    AnalogSensor* secondRaw = second.get();
    // Added while it has no signal, because adding it with analog input 0 would displace the
    // capture that is already there.
    lists().AddDevice(std::move(second), 2);
    // Assigning a signal to a device already in a list displaces nothing, which is how two devices
    // come to share one signal here.
    model.AssignSignalToDevice(*secondRaw, kSignalAnalogInput, 0, false);
    ASSERT_EQ(lists().GetDevices(2).size(), 2u);
    // Confirms the setup: the source leads to the sensor although the capture stands before it in
    // the list.
    ASSERT_EQ(lists().FindDeviceForSource(ControlSource(kSourceAnalogInput, 0), 2), secondRaw);

    lists().RemoveDeviceForSource(ControlSource(kSourceAnalogInput, 0));

    // The capture has the same signal but does not serve the source, so it has to survive the
    // removal.
    ASSERT_EQ(lists().GetDevices(2).size(), 1u);
    EXPECT_EQ(lists().GetDevices(2).front().get(), capture);
    EXPECT_TRUE(lists().GetDevices(1).empty());
    // Every device the lists still hold is whole.
    EXPECT_EQ(lists().FindDeviceUsingSignal(BoardSignal(kSignalAnalogInput, 0), 2), capture);
    EXPECT_EQ(lists().FindDeviceForSource(ControlSource(kSourceAnalogInput, 0), 2), nullptr);
}

TEST_F(DeviceTest, RemoveDevicesHandsThemToTheCaller)
{
    Device* a = Add(0, CreateDevice(4, 0, 0, model));
    Device* b = Add(0, CreateDevice(3, 0, 0, model));
    Device* c = Add(0, CreateDevice(4, 0, 1, model));

    // a and c are on different analog inputs, so both could stay in the list. They come back in
    // list order and the returned vector now owns them, which keeps the raw pointers valid for the
    // checks below.
    std::vector<std::unique_ptr<Device>> removed = lists().RemoveDevicesOfKind(0, kDeviceAnalogSensor);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].get(), a);
    EXPECT_EQ(removed[1].get(), c);
    ASSERT_EQ(lists().GetDevices(0).size(), 1u);
    EXPECT_EQ(lists().GetDevices(0).front().get(), b);

    auto probe = CreateDevice(12, 0, 0, model);  // another device on analog output 0? no: encoder input 1
    // The probe is on an encoder input and the remaining device on an analog output, so nothing
    // matches and nothing is removed.
    EXPECT_EQ(lists().RemoveDeviceUsingSignalOf(probe.get(), 0), nullptr);
    auto sameSignal = CreateDevice(3, 0, 0, model);
    // The argument only supplies the signal to look for and was never in the list; the device
    // returned is the listed one on that signal.
    std::unique_ptr<Device> taken = lists().RemoveDeviceUsingSignalOf(sameSignal.get(), 0);
    EXPECT_EQ(taken.get(), b);
    EXPECT_TRUE(lists().GetDevices(0).empty());
    // A null device is accepted and removes nothing.
    EXPECT_EQ(lists().RemoveDeviceUsingSignalOf(nullptr, 0), nullptr);
}

// CollectConflicts returns true when it finds no conflict and otherwise puts the conflicting
// signals into out. A listed signal that is the very object asked about is no conflict. Other
// digital signals conflict through their pins, and other analog ones when kind and index are
// equal.
TEST_F(DeviceTest, CollectConflicts)
{
    // Capture input 0 wired to digital input 3.
    auto* capture0 = dynamic_cast<DigitalSignal*>(BoardSignal(kSignalCaptureInput, 0));
    ASSERT_NE(capture0, nullptr);
    // Bit 3 (0x8) is also the preset of digital input 3, so the capture conflicts with any device
    // on that input.
    capture0->SetAssignment(0, 1u << 3, 0, 0, 0, 0);

    Add(2, On<AnalogSensor>(kSignalAnalogInput, 0));
    Add(2, On<GenericDevice>(kSignalDigitalInput, 3));
    // Equal to the board's analog input 0 in kind and index but a different object, which is what
    // makes it a conflict.
    AnalogInput foreignInput0(0);

    struct Case {
        const char* name;
        const ControlSignal* signal;
        std::vector<SignalKey> expected;
    };
    const std::vector<Case> cases = {
        {"a signal used by one device as its own object", BoardSignal(kSignalAnalogInput, 0), {}},
        {"a digital input used as its own object", BoardSignal(kSignalDigitalInput, 3), {}},
        {"a capture wired to a used input", capture0, {{kSignalDigitalInput, 3}}},
        {"a capture not wired", BoardSignal(kSignalCaptureInput, 1), {}},
        {"another digital input", BoardSignal(kSignalDigitalInput, 2), {}},
        {"another analog index", BoardSignal(kSignalAnalogInput, 1), {}},
        {"another analog kind, same index", BoardSignal(kSignalAnalogOutput, 0), {}},
        {"an equal analog signal that is another object", &foreignInput0, {{kSignalAnalogInput, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.signal, nullptr);
        std::vector<ControlSignal*> out;
        EXPECT_EQ(lists().CollectConflicts(*c.signal, out), c.expected.empty());
        EXPECT_EQ(KeysOf(out), c.expected);
    }

    // Through the model: by kind and index of the board's signals.
    std::vector<ControlSignal*> out;
    // The model finds the board signal by kind and index and then checks it against the same
    // lists.
    EXPECT_FALSE(model.CollectSignalConflicts(kSignalCaptureInput, 0, out));
    EXPECT_EQ(out, std::vector<ControlSignal*>{BoardSignal(kSignalDigitalInput, 3)});
    // In use means in conflict with a listed device's signal. No device has capture input 0, yet
    // it counts as in use because of its pin, while analog input 0, which a device does have, does
    // not.
    EXPECT_TRUE(model.IsSignalInUse(kSignalCaptureInput, 0));
    EXPECT_FALSE(model.IsSignalInUse(kSignalCaptureInput, 1));
    EXPECT_FALSE(model.IsSignalInUse(kSignalAnalogInput, 0));
    out.clear();
    // For a signal the board lacks, both calls return false, so false from CollectSignalConflicts
    // does not by itself mean that a conflict was found.
    EXPECT_FALSE(model.CollectSignalConflicts(kSignalAnalogInput, 9, out));  // the board lacks it
    EXPECT_FALSE(model.IsSignalInUse(kSignalAnalogInput, 9));

    // This device is in no list. Its own signal is checked against the listed devices, and pin 3
    // of capture input 0 is taken.
    auto wired = On<GenericDevice>(kSignalCaptureInput, 0);
    EXPECT_TRUE(model.HasSignalConflict(*wired));
    auto free = On<GenericDevice>(kSignalCaptureInput, 1);
    EXPECT_FALSE(model.HasSignalConflict(*free));
}

// The comparison of available signals runs one way: each of this device's signals must be among
// the other's. {ai0} against {ai0, ai1} is equal, the reverse is not, so a.Equals(b) does not
// imply b.Equals(a). Own signals must match, and having none on both sides counts as a match.
TEST_F(DeviceTest, DeviceEqualsLooksForThisDevicesSignalsAmongTheOthers)
{
    struct Case {
        const char* name;
        std::vector<SignalKey> available;
        std::vector<SignalKey> otherAvailable;
        SignalKey own;
        SignalKey otherOwn;
        bool expected;
    };
    const SignalKey ai0{kSignalAnalogInput, 0};
    const SignalKey ai1{kSignalAnalogInput, 1};
    const SignalKey ao0{kSignalAnalogOutput, 0};
    const std::vector<Case> cases = {
        {"same", {ai0}, {ai0}, ao0, ao0, true},
        {"a subset of the other's", {ai0}, {ai0, ai1}, ao0, ao0, true},
        {"none of its own", {}, {ai0}, kNoSignal, kNoSignal, true},
        {"a superset", {ai0, ai1}, {ai0}, ao0, ao0, false},
        {"own signal on one side only", {}, {}, ao0, kNoSignal, false},
        {"own signals differ", {}, {}, ao0, ai0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument of AssignSignalToDevice picks the role: true adds an available signal,
        // false sets the own signal, which is skipped for kNoSignal.
        auto make = [&](const std::vector<SignalKey>& available, SignalKey own) {
            auto device = std::make_unique<GenericDevice>();
            for (const SignalKey& key : available)
                model.AssignSignalToDevice(*device, key.first, key.second, true);
            if (own != kNoSignal)
                model.AssignSignalToDevice(*device, own.first, own.second, false);
            return device;
        };
        auto a = make(c.available, c.own);
        auto b = make(c.otherAvailable, c.otherOwn);
        EXPECT_EQ(a->Equals(*b), c.expected);
    }
    // Kinds differ; sensor counts differ.
    EXPECT_FALSE(AnalogSensor().Equals(AnalogGenerator()));
    EXPECT_FALSE(GenericDevice().Equals(HighSpeedCapture()));
    // Used signals take no part.
    auto used = On<GenericDevice>(kSignalAnalogInput, 0, true);
    auto unused = On<GenericDevice>(kSignalAnalogInput, 0, true);
    used->SetSignalUsed(kSignalAnalogInput, 0, true);
    EXPECT_TRUE(used->Equals(*unused));
}

// Equals and AssignFrom cover different ground: only the first sensor is compared but both are
// copied, so assigning from an equal device can still change the second sensor.
TEST_F(DeviceTest, AnalogFeedbackComparesItsFirstSensorAndAssignsBoth)
{
    auto a = On<AnalogFeedback>(kSignalAnalogInput, 0);
    auto b = On<AnalogFeedback>(kSignalAnalogInput, 1);
    auto same = On<AnalogFeedback>(kSignalAnalogInput, 0);
    a->GetSensor(1)->SetUnit(kDimensionLength);
    EXPECT_TRUE(a->Equals(*same));  // the second sensor takes no part
    a->GetSensor(0)->SetUnit(kDimensionElectricalPotential);
    EXPECT_FALSE(a->Equals(*same));

    auto calibration = std::make_unique<LinearCalibration>();
    calibration->SetGain(3);
    a->GetSensor(1)->SetCalibration(std::move(calibration));
    // The two devices have different own signals, and the sensors are copied all the same.
    b->AssignFrom(*a);
    EXPECT_TRUE(b->GetSensor(0)->Equals(*a->GetSensor(0)));
    EXPECT_TRUE(b->GetSensor(1)->Equals(*a->GetSensor(1)));
    ASSERT_NE(b->GetSensor(1)->GetCalibration(), nullptr);
    // The calibration is cloned, so each sensor owns its own and changing one leaves the other
    // alone.
    EXPECT_NE(b->GetSensor(1)->GetCalibration(), a->GetSensor(1)->GetCalibration());
    EXPECT_EQ(KeyOf(b->GetOwnSignal()), (SignalKey{kSignalAnalogInput, 1}));  // signals stay
    // There are two sensors, so index 2 is the first outside and gives null.
    EXPECT_EQ(b->GetSensor(2), nullptr);

    // Another kind: nothing is assigned.
    AnalogSensor other;
    other.SetUnit(kDimensionCount);
    auto c = On<AnalogFeedback>(kSignalAnalogInput, 2);
    c->AssignFrom(other);
    EXPECT_EQ(c->GetSensor(0)->GetInputQuantity(), 0);
}

// For a PWMSensor, AssignFrom also takes over the own signal, unlike AnalogFeedback, which keeps
// its own.
TEST_F(DeviceTest, SimpleDevicesAssignOnlyWithinTheirKind)
{
    auto source = On<PWMSensor>(kSignalPWMInput, 0);
    source->SetFlagA(1);
    source->SetFlagB(1);
    source->SetOutputUnit(kDimensionRate);
    auto target = std::make_unique<PWMSensor>();
    EXPECT_FALSE(target->Equals(*source));
    target->AssignFrom(*source);
    EXPECT_TRUE(target->Equals(*source));
    // Both devices now point to the same board signal; the signal itself is not copied.
    EXPECT_EQ(target->GetOwnSignal(), source->GetOwnSignal());
    target->SetFlagB(0);
    EXPECT_FALSE(target->Equals(*source));

    AnalogSensor sensor;
    auto generator = On<AnalogGenerator>(kSignalAnalogInput, 3);
    generator->SetOutputUnit(kDimensionLength);
    // An AnalogGenerator is another kind, so neither its signal nor its output unit is taken,
    // although both classes work on an analog input.
    sensor.AssignFrom(*generator);
    EXPECT_EQ(sensor.GetOwnSignal(), nullptr);
    EXPECT_EQ(sensor.GetOutputQuantity(), 0);
    // The embedded sensor converts back to its device.
    Sensor* part = generator->GetSensor(0);
    // The cast goes sideways from Sensor to Device, which works because the sensor is part of the
    // same object as the device and not a separate member.
    EXPECT_EQ(dynamic_cast<Device*>(part), generator.get());
}

// The steps share one device and build on each other, so their order matters: each row states the
// result after all the steps up to it.
TEST_F(DeviceTest, SignalUse)
{
    auto device = On<GenericDevice>(kSignalAnalogInput, 0, true);
    struct Step {
        const char* name;
        std::function<void()> act;
        bool usedAi0;
        std::vector<SignalKey> usedSignals;  // GetUsedSignals, own signal last
    };
    const SignalKey ai0{kSignalAnalogInput, 0};
    const SignalKey ao1{kSignalAnalogOutput, 1};
    const std::vector<Step> steps = {
        {"available, not used", [] {}, false, {}},
        {"a signal it does not have cannot be used",
         [&] { device->SetSignalUsed(kSignalAnalogInput, 1, true); },
         false,
         {}},
        {"used", [&] { device->SetSignalUsed(kSignalAnalogInput, 0, true); }, true, {ai0}},
        {"used twice is used once", [&] { device->SetSignalUsed(kSignalAnalogInput, 0, true); }, true, {ai0}},
        {"own signal comes last",
         [&] { model.AssignSignalToDevice(*device, kSignalAnalogOutput, 1, false); },
         true,
         {ai0, ao1}},
        {"not used", [&] { device->SetSignalUsed(kSignalAnalogInput, 0, false); }, false, {ao1}},
        {"adding the same object again adds nothing",
         [&] { device->AddSignal(BoardSignal(kSignalAnalogInput, 0)); },
         false,
         {ao1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(device->IsSignalUsed(kSignalAnalogInput, 0), step.usedAi0);
        std::vector<ControlSignal*> used;
        // Filled by the call, so a new vector per step keeps earlier results out of the
        // comparison.
        device->GetUsedSignals(used);
        EXPECT_EQ(KeysOf(used), step.usedSignals);
        // Stays 1 through all steps: the own signal is not counted as available, and adding the
        // same object again has no effect.
        EXPECT_EQ(device->GetAvailableSignals().size(), 1u);
    }
    EXPECT_TRUE(device->HasSignal(kSignalAnalogInput, 0));
    EXPECT_FALSE(device->HasSignal(kSignalAnalogOutput, 1));  // own, not available
    EXPECT_EQ(device->GetSignal(), BoardSignal(kSignalAnalogOutput, 1));
}

// The raw value goes through the calibration, and the result is read in the calibration's output
// unit and converted to that unit's base.
TEST_F(DeviceTest, GetCalibratedValue)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        int32_t inputQuantity;
        int32_t outputQuantity;
        // Number of a unit for RegistryUnit. Where it is 0, no calibration is set and the raw
        // value comes back unchanged, even when input and output quantity differ.
        int calibrationInputUnit;  // 0: no calibration
        int calibrationOutputUnit;
        double gain;
        double offset;
        double raw;
        double expected;
    };
    // The offset is added before the gain is applied: counts to counts gives (10 + 1) x 2 = 22,
    // not 10 x 2 + 1 = 21.
    const std::vector<Case> cases = {
        {"no calibration: the raw value", kDimensionCount, kDimensionAngle, 0, 0, 0, 0, 123.5, 123.5},
        {"counts to counts", kDimensionCount, kDimensionCount, 12, 12, 2, 1, 10, 22},
        // pi rad is 0.5 rev, whose base value pi goes through the gain: 2 pi
        // rev, which is 4 pi^2 rad.
        {"radians through a calibration in revolutions", kDimensionAngle, kDimensionAngle, 13, 13, 2, 0, pi,
         4 * pi * pi},
        // Counts cannot become revolutions: 0 goes through the calibration,
        // which gives gain x offset.
        {"another dimension", kDimensionCount, kDimensionAngle, 13, 1, 2, 5, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenericDevice device;
        Sensor& sensor = *device.GetSensor(0);
        sensor.SetUnit(c.inputQuantity);
        sensor.SetOutputUnit(c.outputQuantity);
        sensor.SetValue(c.raw);
        if (c.calibrationInputUnit != 0) {
            auto calibration = std::make_unique<LinearCalibration>();
            // Side 0 is the calibration's input unit and side 1 its output unit.
            calibration->SetUnit(0, &RegistryUnit(c.calibrationInputUnit));
            calibration->SetUnit(1, &RegistryUnit(c.calibrationOutputUnit));
            calibration->SetGain(c.gain);
            calibration->SetOffset(c.offset);
            sensor.SetCalibration(std::move(calibration));
        }
        // Compared with a tolerance because the results pass through floating-point unit factors;
        // the revolutions row expects about 39.478.
        EXPECT_NEAR(sensor.GetCalibratedValue(), c.expected, 1e-9);
    }
}

// Two sensors are equal when their units and calibration match; the current reading takes no part
// in comparing or copying.
TEST_F(DeviceTest, SensorEqualsAndAssignFrom)
{
    Sensor a;
    a.SetUnit(kDimensionCount);
    a.SetOutputUnit(kDimensionAngle);
    a.SetValue(5);
    auto calibration = std::make_unique<LinearCalibration>();
    calibration->SetGain(0.25);
    a.SetCalibration(std::move(calibration));

    Sensor b;
    b.SetValue(7);
    EXPECT_FALSE(b.Equals(a));
    b.AssignFrom(a);
    EXPECT_TRUE(b.Equals(a));
    EXPECT_EQ(b.GetValue(), 7);  // the reading stays
    // Must stop the test on null, because the calibration is dereferenced below.
    ASSERT_NE(b.GetCalibration(), nullptr);
    EXPECT_NE(b.GetCalibration(), a.GetCalibration());
    EXPECT_EQ(b.GetCalibration()->GetKind(), kCalibrationLinear);

    // Changes only b's copy. Had the two shared a calibration, the sensors would still be equal
    // here.
    static_cast<LinearCalibration*>(b.GetCalibration())->SetGain(0.5);
    EXPECT_FALSE(b.Equals(a));
    // A calibration on one side only makes the sensors unequal; once neither has one, they are
    // equal again.
    b.SetCalibration(nullptr);
    EXPECT_FALSE(b.Equals(a));
    a.SetCalibration(nullptr);
    EXPECT_TRUE(b.Equals(a));
    b.SetOutputUnit(kDimensionLength);
    EXPECT_FALSE(b.Equals(a));
}

TEST_F(DeviceTest, CaptureEmulationAndThermistorEquality)
{
    // The captures keep a pointer to the entry they are given, so these have to outlive them;
    // being declared first, they are destroyed last.
    SignalEntry entryA{4, 2, 8, 1};
    SignalEntry entryB{4, 2, 8, 1};
    SignalEntry entryC{4, 2, 9, 1};
    struct Case {
        const char* name;
        const SignalEntry* first;
        const SignalEntry* second;
        bool expected;
    };
    // Entries are compared by content, so entryA and entryB match although they are separate
    // objects. A missing entry equals only another missing one.
    const std::vector<Case> cases = {
        {"both without", nullptr, nullptr, true},  {"the same entry", &entryA, &entryA, true},
        {"equal entries", &entryA, &entryB, true}, {"entries differ", &entryA, &entryC, false},
        {"one without", &entryA, nullptr, false},
    };
    for (const Case& c : cases) {
        HighSpeedCapture a;
        HighSpeedCapture b;
        a.SetCapturedSignal(c.first);
        b.SetCapturedSignal(c.second);
        EXPECT_EQ(a.Equals(b), c.expected) << c.name;
    }
    HighSpeedCapture a;
    a.SetCaptureSetting(3);
    a.SetCaptureOption(1);
    a.SetCapturedSignal(&entryA);
    a.SetCapturedRawValue(77);
    HighSpeedCapture b;
    EXPECT_FALSE(b.Equals(a));
    b.AssignFrom(a);
    EXPECT_TRUE(b.Equals(a));
    EXPECT_EQ(b.GetCapturedSignal(), &entryA);  // shared, not copied
    // The captured raw value is a reading, not a setting: it is not copied, and 77 against 0 did
    // not stop the two from being equal above.
    EXPECT_EQ(b.GetCapturedRawValue(), 0);
    // Not Device-equal (another own signal): AssignFrom changes nothing.
    auto onInput = On<HighSpeedCapture>(kSignalCaptureInput, 2);
    // AssignFrom first requires the devices to match as devices, and the own signals differ here,
    // so the setting stays 0.
    onInput->AssignFrom(a);
    EXPECT_EQ(onInput->GetCaptureSetting(), 0);
    // CopyFrom makes no such check and takes the own signal too. The source has none, so this
    // device loses capture input 2.
    onInput->CopyFrom(a);
    EXPECT_EQ(onInput->GetCaptureSetting(), 3);
    EXPECT_EQ(onInput->GetOwnSignal(), nullptr);

    Thermistor t1;
    Thermistor t2;
    t1.SetOption(1);
    EXPECT_FALSE(t2.Equals(t1));
    t2.AssignFrom(t1);
    EXPECT_TRUE(t2.Equals(t1));
    // The mode follows from the option: option 1 gives mode 2, and no mode was set directly.
    EXPECT_EQ(t2.GetMode(), 2);
}

}  // namespace
