// The multimeter's signal catalog and category menu against the recording
// fake of IPellix and a drive-values model, and the arithmetic of its
// displays: prefixed units, the decade nudge and the automatic decade.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakePellix.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/EncoderInput.h"
#include "app/scope/MultimeterSignals.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/ui/Menu.h"

namespace {

using kv_scope::MultimeterCatalog;
using kv_scope::MultimeterSignal;

// Qt allows one application object per process, so a later call, for instance from another suite
// in the same program, keeps the one that exists.
void EnsureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    // QApplication takes argc by reference and goes on using argv, so both must outlive it; hence
    // the statics rather than locals. The array ends with a null pointer that argc does not count.
    static int argc = 1;
    static char name[] = "test_app_scope";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the process
}

// Wraps a number as an answer for SetAnswer and leaves the other fields at the defaults of
// FakePellix::Answer.
FakePellix::Answer Value(int64_t value)
{
    FakePellix::Answer answer;
    answer.value = value;
    return answer;
}

// The unit texts handed to every build. The tests expect "N-m", "rpm" and "deg" back as the units
// of torque, velocity and position entries, so a change here must be carried into their tables.
const kv_scope::MultimeterLabels kLabels{"N-m", "rpm", "C", "deg"};
// The parameter whose answer picks the torque entry, the force entry or neither.
constexpr int32_t kMotorType = 0x2D0004;
// The parameter behind the scale in Amps, which the tests expect to be its value * 0.1 * 2: an
// answer of 30 gives 6.0, one of 125 gives 25.0.
constexpr int32_t kCurrentLimit = 0x19000B;

// A drive that offers every code the catalog asks about (the fake's default)
// unless told otherwise.
class MultimeterSignalsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override
    {
        // The CComPtr holds the reference; fake is only a second view of the same object, used to
        // set answers, and must not be released. The downcast is valid because the object was
        // created as a FakePellix, and the assertion ends the set-up before a failed creation
        // reaches it.
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        fake = static_cast<FakePellix*>(pellix.p);
    }

    // Builds from the fixture's server and model and returns the catalog. What BuildSignalTable
    // reports besides goes into the member build, which BuildMenu reads, so a menu must be made
    // from the latest Build.
    MultimeterCatalog Build(const kv_scope::MultimeterDriveFacts& facts = {})
    {
        MultimeterCatalog catalog;
        catalog[999] = MultimeterSignal{};  // a leftover of an earlier build
        build = kv_scope::BuildSignalTable(pellix.p, &model, kLabels, facts, catalog);
        return catalog;
    }
    // The menu's submenu titles and, per submenu, its item ids.
    struct Menu {
        std::vector<std::string> titles;
        std::vector<std::vector<unsigned>> items;
    };
    // Builds the real popup and reads it back as plain vectors, which outlive the local CMenu and
    // can be compared in one expectation.
    Menu BuildMenu(const MultimeterCatalog& catalog, bool engineering = false)
    {
        CMenu popup;
        kv_scope::BuildSignalMenu(pellix.p, catalog, build.pwmInput, engineering, popup);
        Menu menu;
        for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
            menu.titles.push_back(popup.GetMenuString(static_cast<UINT>(i), MF_BYPOSITION));
            CMenu* submenu = popup.GetSubMenu(i);
            std::vector<unsigned> ids;
            // A top-level item without a submenu yields an empty id list instead of being skipped,
            // so titles[i] and items[i] keep describing the same item.
            for (int k = 0; submenu != nullptr && k < submenu->GetMenuItemCount(); ++k)
                ids.push_back(submenu->GetMenuItemID(k));
            menu.items.push_back(ids);
        }
        return menu;
    }
    // Looks an entry up without operator[], which would insert the missing id. It returns a copy,
    // so the result stays valid after the catalog is rebuilt.
    static std::optional<MultimeterSignal> Find(const MultimeterCatalog& catalog, unsigned id)
    {
        const auto found = catalog.find(id);
        if (found == catalog.end())
            return std::nullopt;
        return found->second;
    }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    // GoogleTest makes a new fixture for each test, so features and encoders set on the model in
    // one test do not reach the next.
    qvx_drive::DriveModel model;
    // Written by Build; BuildMenu takes pwmInput from it.
    kv_scope::MultimeterBuild build;
};

// Runs the motor types through the server's answer. Types 0, 2 and 4 give a torque entry, 3 and 5
// a force entry, 6 and 9 none, and the submenus around it must not move in any of these cases.
TEST_F(MultimeterSignalsTest, TheMotorTypeGivesTheTorqueOrForceEntryAndSubmenuAndTheOthersKeepTheirOrder)
{
    const std::vector<std::string> leading = {"Current", "Velocity",        "Position",    "Commutation",
                                              "Voltage", "Command Limiter", "Temperatures"};
    const std::vector<std::string> trailing = {"Drive", "Interface Inputs", "DeadBand Input", "PWM Input"};
    struct Case {
        int motorType;
        const char* entry;  // null: none
        const char* title;
    };
    const Case cases[] = {{0, "Torque Measured", "Torque"},
                          {2, "Torque Measured", "Torque"},
                          {4, "Torque Measured", "Torque"},
                          {3, "Force Measured", "Force"},
                          {5, "Force Measured", "Force"},
                          {6, nullptr, nullptr},
                          {9, nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motorType);
        fake->SetAnswer("GetParameterValueInt", kMotorType, Value(c.motorType));
        const MultimeterCatalog catalog = Build();
        EXPECT_FALSE(catalog.count(999)) << "the catalog is cleared first";
        // The expected titles are put together in three parts, so the optional submenu can stand
        // only between "Temperatures" and "Drive": type 3 gives twelve titles with "Force" as the
        // eighth, type 6 gives eleven.
        std::vector<std::string> titles = leading;
        if (c.entry != nullptr) {
            // Id, code, category, unit and conversion are the same for force motors; only the
            // entry's name and the submenu's title differ. The unit is therefore the torque label
            // "N-m" in both cases.
            const auto torque = Find(catalog, 7);
            ASSERT_TRUE(torque);
            EXPECT_EQ(torque->name, c.entry);
            EXPECT_EQ(torque->code, 0x20002);
            EXPECT_EQ(torque->category, 256u);
            EXPECT_EQ(torque->unit, "N-m");
            EXPECT_EQ(torque->conversion, MultimeterSignal::kWorkingUnit);
            EXPECT_TRUE(torque->readAsDouble);
            titles.push_back(c.title);
        } else {
            EXPECT_FALSE(Find(catalog, 7));
        }
        titles.insert(titles.end(), trailing.begin(), trailing.end());
        EXPECT_EQ(BuildMenu(catalog).titles, titles);
    }
}

// Inputs take ids from 23 and outputs ids from 17, one for each that the drive reports. With six
// inputs and three outputs the catalog has no analog entries at all, rather than the first few of
// them.
TEST_F(MultimeterSignalsTest, AnalogInputsAndOutputsByTheirCounts)
{
    struct Case {
        int inputs;
        int outputs;
        std::vector<unsigned> inputIds;
        std::vector<unsigned> outputIds;
    };
    const Case cases[] = {
        {3, 2, {23, 24, 25}, {17, 18}}, {5, 1, {23, 24, 25, 26, 27}, {17}}, {6, 3, {}, {}}, {0, 0, {}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs);
        fake->SetResult("GetNumberOfAnalogInputs", c.inputs);
        fake->SetResult("GetNumberOfAnalogOutputs", c.outputs);
        const MultimeterCatalog catalog = Build();
        std::vector<unsigned> inputs, outputs;
        // The ids are collected in the catalog's own order, so the comparisons after the loop also
        // require it to run in ascending id.
        for (const auto& [id, signal] : catalog) {
            // rfind with position 0 can match only at the start of the name, which makes it a
            // prefix test.
            if (signal.name.rfind("Analog Input ", 0) == 0) {
                inputs.push_back(id);
                // The name counts from 1 and the code from 0: id 25 is "Analog Input 3" with code
                // 0xC0002.
                EXPECT_EQ(signal.name, "Analog Input " + std::to_string(id - 22));
                EXPECT_EQ(signal.code, static_cast<int32_t>(0xC0000 + id - 23));
                EXPECT_EQ(signal.unit, "Volts");
                EXPECT_EQ(signal.category, 16u);
            }
            if (signal.name.rfind("Analog Output ", 0) == 0) {
                outputs.push_back(id);
                // The same rule with the outputs' base: id 18 has code 0x50001.
                EXPECT_EQ(signal.code, static_cast<int32_t>(0x50000 + id - 17));
            }
        }
        EXPECT_EQ(inputs, c.inputIds);
        EXPECT_EQ(outputs, c.outputIds);
    }
}

// The selector is a bit mask of which bits 0 to 5 count, and the lowest one set is added to
// 0x5D0000. For 0x24 bits 2 and 5 are set, so the code is 0x5D0002. With 0x40 or 0xC0 only higher
// bits are set and the entries are left out, as with 0.
TEST_F(MultimeterSignalsTest, PreFilteredReferencesTakeTheLowestSelectedInput)
{
    struct Case {
        int32_t selector;
        std::optional<int32_t> code;
    };
    const Case cases[] = {{0x24, 0x5D0002},     {0x01, 0x5D0000},  {0x3F, 0x5D0000},    {0x20, 0x5D0005},
                          {0x40, std::nullopt}, {0, std::nullopt}, {0xC0, std::nullopt}};
    fake->SetAnswer("GetParameterValueInt", kCurrentLimit, Value(30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        // All three selector parameters get the same value, so the test expects one code for ids
        // 97, 98 and 99 and does not say which selector belongs to which id.
        for (int32_t selector : {0x2F003B, 0x2F0038, 0x2F0034})
            fake->SetAnswer("GetParameterValueInt", selector, Value(c.selector));
        kv_scope::MultimeterDriveFacts facts;
        // Id 97 needs a drive mode that controls the position; with mode 1, further down, it is
        // missing.
        facts.driveModeState = 4;
        facts.currentScaling = 8000.0;
        const MultimeterCatalog catalog = Build(facts);
        for (unsigned id : {97u, 98u, 99u}) {
            const auto entry = Find(catalog, id);
            // An assertion, because the code below the loop dereferences Find's result whenever
            // the case names a code.
            ASSERT_EQ(entry.has_value(), c.code.has_value()) << id;
            if (entry) {
                EXPECT_EQ(entry->code, *c.code);
                EXPECT_FALSE(entry->readAsDouble);
            }
        }
        if (c.code) {
            EXPECT_EQ(Find(catalog, 97)->unit, "deg");
            EXPECT_EQ(Find(catalog, 97)->conversion, MultimeterSignal::kPosition);
            // The raw value covers 65536 steps, so the velocity entry's scale is 8000 / 65536,
            // about 0.122 per step. It comes from the facts, not from a server parameter.
            EXPECT_DOUBLE_EQ(Find(catalog, 98)->scale, 8000.0 / 65536.0);
            EXPECT_EQ(Find(catalog, 98)->category, 2u);
            // The current entry uses the limit set above: 30 * 0.1 * 2 = 6 Amps, spread over the
            // same 65536 steps.
            EXPECT_DOUBLE_EQ(Find(catalog, 99)->scale, 30 * 0.1 * 2 / 65536.0);
            EXPECT_EQ(Find(catalog, 99)->unit, "Amps");
        }
    }
    // The position reference only while the drive controls the position.
    for (int32_t selector : {0x2F003B, 0x2F0038, 0x2F0034})
        fake->SetAnswer("GetParameterValueInt", selector, Value(0x24));
    kv_scope::MultimeterDriveFacts velocity;
    velocity.driveModeState = 1;
    const MultimeterCatalog catalog = Build(velocity);
    EXPECT_FALSE(Find(catalog, 97));
    EXPECT_TRUE(Find(catalog, 98));
    // None at all without the block.
    fake->SetResult("IsAvailable", 0x5D0000, 0);
    // The same facts as in the build before, so the loss of id 98 can only come from the
    // availability answer.
    const MultimeterCatalog without = Build(velocity);
    EXPECT_FALSE(Find(without, 98));
    EXPECT_FALSE(Find(without, 99));
}

// Both inputs follow the controlled quantity. Modes 4 and 5 mean position with a fixed scale of
// 65536, mode 1 means velocity, and modes 2 and 0 mean current, where a limit of 125 gives 125 *
// 0.1 * 2 = 25.
TEST_F(MultimeterSignalsTest, TheDriveModeGivesTheLimiterAndDeadBandInputsTheirUnitConversionAndScale)
{
    fake->SetAnswer("GetParameterValueInt", kCurrentLimit, Value(125));
    struct Case {
        int32_t mode;
        const char* unit;
        int conversion;
        double scale;
    };
    const Case cases[] = {{4, "deg", MultimeterSignal::kPosition, 65536.0},
                          {5, "deg", MultimeterSignal::kPosition, 65536.0},
                          {1, "rpm", MultimeterSignal::kVelocity, 7500.0},
                          {2, "Amps", MultimeterSignal::kNone, 125 * 0.1 * 2},
                          {0, "Amps", MultimeterSignal::kNone, 125 * 0.1 * 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        kv_scope::MultimeterDriveFacts facts;
        facts.driveModeState = c.mode;
        // Set in every case but expected back as the scale only in mode 1, which shows that the
        // other modes do not use it.
        facts.currentScaling = 7500.0;
        const MultimeterCatalog catalog = Build(facts);
        for (unsigned id : {36u, 74u}) {
            const auto entry = Find(catalog, id);
            ASSERT_TRUE(entry) << id;
            EXPECT_EQ(entry->unit, c.unit);
            EXPECT_EQ(entry->conversion, c.conversion);
            EXPECT_DOUBLE_EQ(entry->scale, c.scale);
            EXPECT_TRUE(entry->readAsDouble);
        }
        // The two entries share unit, conversion and scale but stand in different submenus, so
        // their categories are checked one by one.
        EXPECT_EQ(Find(catalog, 36)->category, 32u);
        EXPECT_EQ(Find(catalog, 74)->category, 2048u);
    }
}

// Goes through all four combinations, since both submenus are optional and the place of one must
// not depend on the other.
TEST_F(MultimeterSignalsTest, TestSignalsOnlyInTheEngineeringModeAndThePwmInputOnlyWhenTheDriveHasIt)
{
    const std::vector<unsigned> testIds = {33, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
    for (bool engineering : {false, true}) {
        for (bool pwm : {false, true}) {
            SCOPED_TRACE(std::to_string(engineering) + std::to_string(pwm));
            // This one answer decides both build.pwmInput and entry 81; the menu's "PWM Input"
            // title must agree with them.
            fake->SetResult("IsAvailable", 0x580000, pwm ? 1 : 0);
            kv_scope::MultimeterDriveFacts facts;
            facts.engineeringMode = engineering;
            const MultimeterCatalog catalog = Build(facts);
            EXPECT_EQ(build.pwmInput, pwm);
            std::vector<unsigned> tests;
            for (const auto& [id, signal] : catalog) {
                if (signal.category == 128u)
                    tests.push_back(id);
            }
            EXPECT_EQ(tests, engineering ? testIds : std::vector<unsigned>{});
            EXPECT_EQ(catalog.count(81), pwm ? 1u : 0u);
            if (engineering) {
                EXPECT_EQ(Find(catalog, 37)->unit, " ");
                // The name counts from 1 while the code counts from 0, so "Test 8" has code
                // 0x90007.
                EXPECT_EQ(Find(catalog, 44)->code, 0x90007);
                EXPECT_EQ(Find(catalog, 44)->name, "Test 8");
            }

            const Menu menu = BuildMenu(catalog, engineering);
            // No motor type is set here; the fake's default answer leads to the "Torque" submenu.
            std::vector<std::string> titles = {"Current", "Velocity",         "Position",      "Commutation",
                                               "Voltage", "Command Limiter",  "Temperatures",  "Torque",
                                               "Drive",   "Interface Inputs", "DeadBand Input"};
            if (pwm)
                titles.push_back("PWM Input");
            // Index 7 lies between "Temperatures" and "Torque", which is also where category 128
            // falls between 64 and 256. The PWM title is appended at the end, so the index holds
            // with and without it.
            if (engineering)
                titles.insert(titles.begin() + 7, "Test");
            EXPECT_EQ(menu.titles, titles);
            if (engineering) {
                EXPECT_EQ(menu.items[7], testIds);
            }
            if (pwm) {
                EXPECT_EQ(menu.items[menu.titles.size() - 1], std::vector<unsigned>{81});
            }
        }
    }
}

// Takes the expected items from the catalog itself, so new signals need no change here unless they
// bring a new category or voltage.
TEST_F(MultimeterSignalsTest, EveryEntryStandsInItsCategorysSubmenuInAscendingId)
{
    fake->SetResult("GetNumberOfAnalogInputs", 2);
    fake->SetResult("GetNumberOfAnalogOutputs", 2);
    const MultimeterCatalog catalog = Build();
    const Menu menu = BuildMenu(catalog);
    ASSERT_EQ(menu.titles.size(), 12u);
    // One category bit per submenu, in menu order. 128 is left out because the facts do not ask
    // for the engineering mode.
    const uint32_t categories[] = {1, 2, 4, 8, 16, 32, 64, 256, 512, 1024, 2048, 4096};
    std::size_t items = 0;
    for (std::size_t i = 0; i < menu.titles.size(); ++i) {
        SCOPED_TRACE(menu.titles[i]);
        std::vector<unsigned> expected;
        for (const auto& [id, signal] : catalog) {
            if (signal.category == categories[i])
                expected.push_back(id);
        }
        EXPECT_EQ(menu.items[i], expected);
        items += menu.items[i].size();
    }
    // Each submenu already equals its category's entries; equal totals add that no entry has a
    // category outside the list and so would be missing from the menu.
    EXPECT_EQ(items, catalog.size());
    // The voltages, in ascending id whatever order they were added in.
    EXPECT_EQ(menu.items[4], (std::vector<unsigned>{17, 18, 19, 20, 21, 22, 23, 24}));
}

// Firmware feature 11 governs the thermistor, id 96, and an encoder input with index 1 brings the
// auxiliary feedback, id 52. The model is read while the table is built, so a change to it needs a
// new build.
TEST_F(MultimeterSignalsTest, TheModelDecidesTheThermistorAndTheAuxiliaryFeedback)
{
    MultimeterCatalog catalog = Build();
    EXPECT_TRUE(Find(catalog, 96));
    EXPECT_FALSE(Find(catalog, 52));

    model.GetControlBoard().GetFirmware().SetFeatureMissing(11);
    model.GetControlBoard().GetBoard().AddSignal(std::make_unique<qvx_drive::EncoderInput>(1));
    catalog = Build();
    EXPECT_FALSE(Find(catalog, 96));
    const auto auxiliary = Find(catalog, 52);
    ASSERT_TRUE(auxiliary);
    EXPECT_EQ(auxiliary->code, 0x630000);
    EXPECT_EQ(auxiliary->category, 4u);

    // The motor encoder alone is no auxiliary feedback.
    qvx_drive::DriveModel other;
    other.GetControlBoard().GetBoard().AddSignal(std::make_unique<qvx_drive::EncoderInput>(0));
    MultimeterCatalog only;
    // Called directly because Build uses the fixture's model, which by now holds encoder 1 and
    // would give the auxiliary entry.
    kv_scope::BuildSignalTable(pellix.p, &other, kLabels, {}, only);
    EXPECT_FALSE(Find(only, 52));
}

// A failing HRESULT from the server and a null server both leave the build as a _com_error, so a
// caller has one exception to handle.
TEST_F(MultimeterSignalsTest, AFailingServerCallEndsTheBuildWithTheComError)
{
    fake->Fail("GetNumberOfAnalogInputs", E_FAIL);
    MultimeterCatalog catalog;
    EXPECT_THROW(kv_scope::BuildSignalTable(pellix.p, &model, kLabels, {}, catalog), _com_error);
    EXPECT_THROW(kv_scope::BuildSignalTable(nullptr, &model, kLabels, {}, catalog), _com_error);
}

// The display prefix is merged with the one the unit already has: 'k' on "mm" is 1000 * 0.001,
// hence " m", and 'u' on "mm" gives "nm". For "cm" the centi is dropped and the display prefix
// takes its place. Units without a prefix, such as "Amps", get it in front, and a leading blank is
// replaced by it.
TEST(MultimeterUnits, FormatScaledUnit)
{
    struct Case {
        char prefix;
        const char* unit;
        const char* shown;
    };
    const Case cases[] = {
        {'k', "mm", " m"},       {'u', "mm", "nm"},     {'M', "km", "Gm"},      {' ', "mm", "mm"},
        {'m', "mm", "um"},       {'u', "um", "pm"},     {'k', "cm", "km"},      {'M', "cm", "Mm"},
        {'u', "cm", "um"},       {' ', "cm/s", " m/s"}, {'m', "cm/s", "mm/s"},  {'k', "mm/s", " m/s"},
        {'m', "kNm", " Nm"},     {'k', "uN-m", "mN-m"}, {'m', "Amps", "mAmps"}, {' ', "Amps", " Amps"},
        {'k', " Amps", "kAmps"}, {'M', "rpm", "Mrpm"},  {' ', "", " "},         {'m', " ", "m"},
        {'k', " m", "km"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv_scope::FormatScaledUnit(c.prefix, c.unit), c.shown) << c.prefix << " " << c.unit;
}

// Values that would round up to the next power of 1000 at six digits are lifted over it by half a
// unit of the sixth digit: 999.9997 + 0.0005 = 1000.0002. 999.9994 would reach only 999.9999 and
// is returned unchanged, as are zero, negative values and values already on the boundary.
TEST(MultimeterUnits, NudgeToDecade)
{
    struct Case {
        double value;
        double nudged;
    };
    const Case cases[] = {
        {999999.5, 1000000.0},
        {999999.9, 1000000.4},
        {1000000.0, 1000000.0},
        {999999.4, 999999.4},
        {999.9995, 1000.0},
        {999.9997, 1000.0002},
        {999.9994, 999.9994},
        {0.9999995, 1.0},
        {0.99999999, 1.00000049},
        {0.0009999995, 0.001},
        {0.0009999999, 0.0010000004},
        {9.999995e-7, 1e-6},
        {9.9999999e-7, 1.00000049e-6},
        {1e-6, 1e-6},
        {0.0, 0.0},
        {-999.9997, -999.9997},
        {-0.9999999, -0.9999999},
    };
    // The tolerance is relative, because the cases span twelve decades; the small constant keeps
    // it above zero for the case that expects 0.
    for (const Case& c : cases)
        EXPECT_NEAR(kv_scope::NudgeToDecade(c.value), c.nudged, std::abs(c.nudged) * 1e-12 + 1e-20) << c.value;
}

// The divisor follows the magnitude in steps of 1000, so 0.5 is shown in units of 0.001 as 500
// mAmps. Below that the smallest divisor is kept, which is why 1e-9 still gives "uAmps". Zero of
// either sign takes 1, as there is no magnitude to go by.
TEST(MultimeterUnits, AutoScaleChoosesTheDecadeOfTheMagnitude)
{
    struct Case {
        double value;
        double divisor;
        const char* label;
    };
    const Case cases[] = {{1234.5, 1000.0, "kAmps"},   {1000.0002, 1000.0, "kAmps"}, {0.0, 1.0, " Amps"},
                          {2.5e6, 1000000.0, "MAmps"}, {-2.5, 1.0, " Amps"},         {0.5, 0.001, "mAmps"},
                          {0.0009, 0.000001, "uAmps"}, {999.9, 1.0, " Amps"},        {-0.0, 1.0, " Amps"},
                          {1e-9, 0.000001, "uAmps"}};
    for (const Case& c : cases) {
        const kv_scope::AutoScaleResult result = kv_scope::AutoScale(c.value, " Amps");
        // Compared exactly, so the divisor has to be the decade's own constant and not a product
        // that carries rounding errors.
        EXPECT_EQ(result.divisor, c.divisor) << c.value;
        EXPECT_EQ(result.label, c.label) << c.value;
    }
    EXPECT_EQ(kv_scope::AutoScale(12345.0, " m").label, "km");
}

}  // namespace
