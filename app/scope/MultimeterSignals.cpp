/*
 * Builds the multimeter's catalog by asking the server which signal codes the connected drive
 * offers, then turns that catalog into a popup menu and scales values and units for display.
 * BuildSignalTable fills a map keyed by command id. BuildSignalMenu walks that map and hangs each
 * entry under the submenu of its category bit, so the table has to be built first and its PWM
 * result handed on. The remaining functions do plain arithmetic and text work without the server:
 * NudgeToDecade and AutoScale settle the decade of a value, and FormatScaledUnit writes the
 * matching unit.
 */
#include "app/scope/MultimeterSignals.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/scope/ServerReader.h"
#include "platform/com/ComError.h"
#include "platform/ui/Menu.h"

namespace kv_scope {

namespace {

// Only two mode bits are named here. A drive in torque mode has neither set and falls through to
// the current branch of ApplyDriveMode.
constexpr int32_t kPositionBit = 4;
constexpr int32_t kVelocityBit = 1;
constexpr int32_t kCurrentLimitCode = 0x19000B;
constexpr int kThermistorFeature = 11;
constexpr int32_t kEncoderSignalKind = 8;
constexpr int32_t kAuxiliaryEncoderIndex = 1;

using Reader = ServerReader;

MultimeterSignal Entry(const char* name, int32_t code, uint32_t category, std::string unit, bool readAsDouble,
                       int conversion = MultimeterSignal::kNone, double scale = 1.0)
{
    MultimeterSignal signal;
    signal.name = name;
    signal.code = code;
    signal.category = category;
    signal.unit = std::move(unit);
    signal.readAsDouble = readAsDouble;
    signal.conversion = conversion;
    signal.scale = scale;
    return signal;
}

// The unit, conversion and scale of the signals whose meaning follows the
// drive mode: a position, a velocity or a current.
void ApplyDriveMode(const Reader& reader, const MultimeterLabels& labels, const MultimeterDriveFacts& facts,
                    MultimeterSignal& signal)
{
    // Position is tested before velocity, so a state with both bits set, such as 5, is labelled as
    // a position. Each branch sets unit, conversion and scale together, which lets callers pass an
    // entry with an unfinished unit.
    if ((facts.driveModeState & kPositionBit) != 0) {
        signal.unit = labels.position;
        signal.conversion = MultimeterSignal::kPosition;
        signal.scale = 65536.0;
    } else if ((facts.driveModeState & kVelocityBit) != 0) {
        signal.unit = labels.velocity;
        signal.conversion = MultimeterSignal::kVelocity;
        signal.scale = facts.currentScaling;
    } else {
        signal.unit = "Amps";
        signal.conversion = MultimeterSignal::kNone;
        // The limit is read from the server only in this branch, so the position and velocity
        // modes make no extra call. A stored limit of 100 gives 100 * 0.1 * 2.0, a scale of 20.
        signal.scale = reader.Int(kCurrentLimitCode) * 0.1 * 2.0;
    }
}

// The lowest of bits 0 to 5 set in the selector, -1 when none is.
int SelectedInput(int32_t selector)
{
    // A selector of 12 has bits 2 and 3 set and yields 2. Bits from 6 upwards are ignored, so 64
    // yields -1 just as 0 does, and callers must test for that before adding the result to a code.
    for (int bit = 0; bit < 6; ++bit) {
        if ((selector & (1 << bit)) != 0)
            return bit;
    }
    return -1;
}

// The category is the lookup key that BuildSignalMenu stores for the submenu. A new category needs
// a row here or an insert of its own, or its entries never reach the menu.
struct Submenu {
    uint32_t category;
    const char* title;
};

// The order of the rows is the order on screen. These seven take positions 0 to 6, which is why
// the fixed positions below start at 7; adding a row means moving those constants too.
constexpr Submenu kLeadingSubmenus[] = {
    {kCategoryCurrent, "Current"},           {kCategoryVelocity, "Velocity"},
    {kCategoryPosition, "Position"},         {kCategoryCommutation, "Commutation"},
    {kCategoryVoltage, "Voltage"},           {kCategoryCommandLimiter, "Command Limiter"},
    {kCategoryTemperatures, "Temperatures"},
};
constexpr Submenu kTrailingSubmenus[] = {
    {kCategoryDrive, "Drive"},
    {kCategoryInterfaceInputs, "Interface Inputs"},
    {kCategoryDeadBand, "DeadBand Input"},
};
constexpr UINT kTorquePosition = 7;
// Shares position 7 with the torque submenu on purpose of the order of inserts: Test goes in last
// and pushes whatever stands there down by one.
constexpr UINT kTestPosition = 7;
constexpr UINT kDrivePosition = 8;
constexpr UINT kPwmPosition = 11;

}  // namespace

// BuildSignalTable repeats these same comparisons for entry 7. The two must be changed together,
// or the entry and its submenu no longer appear for the same motor types.
const char* TorqueTitleForMotorType(int32_t motorType)
{
    if (motorType < 3 || motorType == 4)
        return "Torque";
    if (motorType == 3 || motorType == 5)
        return "Force";
    return nullptr;
}

MultimeterBuild BuildSignalTable(IPellix* pellix, qvx_drive::DriveModel* driveValues, const MultimeterLabels& labels,
                                 const MultimeterDriveFacts& facts, MultimeterCatalog& catalog)
{
    using S = MultimeterSignal;
    const Reader reader(pellix);
    MultimeterBuild build;
    // The caller's map is emptied and filled in place. When a server call throws halfway, the
    // entries added so far remain in it and the old ones are gone.
    catalog.clear();
    // Adding an id a second time replaces the earlier entry without notice, so a new signal needs
    // an id that no other block uses. The order of the calls has no effect on the map, which sorts
    // by id.
    auto add = [&catalog](unsigned int id, MultimeterSignal signal) { catalog[id] = std::move(signal); };

    // A: the current loop.
    {
        struct Row {
            unsigned int id;
            const char* name;
            int32_t code;
        };
        constexpr Row rows[] = {{9, "Iq - Target", 0x20000},         {10, "Iq - Demand", 0x20001},
                                {11, "Iq - Measured", 0x20002},      {12, "Id - Target", 0x20004},
                                {13, "Id - Demand", 0x20005},        {14, "Id - Measured", 0x20006},
                                {15, "Current Phase A", 0x20009},    {16, "Current Phase B", 0x2000A},
                                {100, "Current Reference", 0x20011}, {101, "Torque Offset", 0x20012}};
        for (const Row& row : rows)
            add(row.id, Entry(row.name, row.code, kCategoryCurrent, "Amps", true));
    }

    // B: the measured torque, or force on a linear motor.
    {
        const int32_t motorType = reader.Int(kMotorTypeCode);
        if (motorType < 3 || motorType == 4) {
            // Reads the same code as "Iq - Measured". Only the working-unit conversion and the
            // user's label make a torque or force of it.
            add(7, Entry("Torque Measured", 0x20002, kCategoryTorque, labels.torque, true, S::kWorkingUnit));
        } else if (motorType == 3 || motorType == 5) {
            add(7, Entry("Force Measured", 0x20002, kCategoryTorque, labels.torque, true, S::kWorkingUnit));
        }
    }

    // C: the analog outputs.
    {
        const int32_t outputs = reader.AnalogOutputs();
        // Only the answers 1 and 2 add entries; any other count is treated as no analog outputs.
        if (outputs == 2) {
            add(18, Entry("Analog Output 2", 0x50001, kCategoryVoltage, "Volts", true));
            add(17, Entry("Analog Output 1", 0x50000, kCategoryVoltage, "Volts", true));
        } else if (outputs == 1) {
            add(17, Entry("Analog Output 1", 0x50000, kCategoryVoltage, "Volts", true));
        }
    }

    // D: the bus and phase voltages.
    add(19, Entry("DC Bus Voltage", 0x70000, kCategoryVoltage, "Volts", true));
    add(20, Entry("Voltage Phase A", 0x70001, kCategoryVoltage, "Volts", true));
    add(21, Entry("Voltage Phase B", 0x70002, kCategoryVoltage, "Volts", true));
    add(22, Entry("Voltage Phase C", 0x70003, kCategoryVoltage, "Volts", true));

    // E: the analog inputs, one to five of them.
    {
        const int32_t inputs = reader.AnalogInputs();
        // The upper bound protects the ids: input 5 takes id 27, and a sixth would take 28, which
        // belongs to "Sync Error". A count outside the range adds no input at all rather than the
        // first five.
        if (inputs >= 1 && inputs <= 5) {
            for (int32_t k = 1; k <= inputs; ++k) {
                const std::string name = "Analog Input " + std::to_string(k);
                // Id and code both follow the input number: input 3 gets id 25 and code 0xC0002.
                // OffsetCodeFor relies on the same numbering of the codes.
                add(static_cast<unsigned int>(22 + k),
                    Entry(name.c_str(), 0xC0000 + k - 1, kCategoryVoltage, "Volts", true));
            }
        }
    }

    // F to H: commutation.
    add(28, Entry("Sync Error", 0x80002, kCategoryCommutation, "cnt", false));
    if (reader.IsAvailable(0x80001))
        add(29, Entry("Hall State", 0x80001, kCategoryCommutation, "Value", false));
    add(31, Entry("Phase Angle", 0x2000B, kCategoryCommutation, "Degrees", true));
    add(32, Entry("Sync. Capture", 0xA0001, kCategoryCommutation, "cnt", false));

    // I, J: the velocity loop.
    {
        struct Row {
            unsigned int id;
            const char* name;
            int32_t code;
        };
        constexpr Row rows[] = {{1, "Velocity Target", 0x320002},   {2, "Velocity Demand", 0x320003},
                                {4, "Velocity Feedback", 0x320000}, {6, "Velocity Error", 0x320004},
                                {3, "Velocity Measured", 0x320001}, {102, "Velocity Reference", 0x320005},
                                {103, "Velocity Offset", 0x320006}};
        for (const Row& row : rows)
            add(row.id, Entry(row.name, row.code, kCategoryVelocity, labels.velocity, true, S::kVelocity));
    }
    // The same code as "Velocity Measured", but without a conversion, so it shows counts per
    // second whatever unit the user has chosen.
    add(55, Entry("Drive Velocity", 0x320001, kCategoryDrive, "cnt/s", true));

    // K, L: temperatures.
    if (reader.IsAvailable(0x260001))
        add(34, Entry("Motor Temp.", 0x260001, kCategoryTemperatures, labels.temperature, true, S::kTemperature));
    // The null test must come first, since the firmware is reached through the model. The entry
    // depends on the firmware's feature list instead of an availability call.
    if (driveValues != nullptr && !driveValues->GetControlBoard().GetFirmware().LacksFeature(kThermistorFeature))
        add(96, Entry("Thermistor Resistance", 0x260002, kCategoryTemperatures, "Ohms", false));

    // M: the command limiter's input, in the unit of the drive mode.
    if (reader.IsAvailable(0x360000)) {
        MultimeterSignal signal = Entry("Command Limiter Input", 0x360000, kCategoryCommandLimiter, "", true);
        // Must run before the entry is moved into the catalog, because it fills in the unit,
        // conversion and scale on the local copy.
        ApplyDriveMode(reader, labels, facts, signal);
        add(36, std::move(signal));
    }

    // N: the pre-filtered references, each at the input its selector names.
    if (reader.IsAvailable(0x5D0000)) {
        // The selector bit becomes an offset from 0x5D0000: a selector of 8 has bit 3 set, so the
        // entry reads 0x5D0003. Position also needs the position mode, while velocity and current
        // below depend on their selector alone.
        const int position = SelectedInput(reader.Int(0x2F003B));
        if (position >= 0 && (facts.driveModeState & kPositionBit) != 0) {
            add(97, Entry("Position Pre-Filtered Reference", 0x5D0000 + position, kCategoryPosition, labels.position,
                          false, S::kPosition, 1.0));
        }
        const int velocity = SelectedInput(reader.Int(0x2F0038));
        if (velocity >= 0) {
            // These references are read as integers, and their scales are 1/65536 of the ones
            // ApplyDriveMode gives to entries read as doubles. Changing the way of reading without
            // the scale would put the value off by that factor.
            add(98, Entry("Velocity Pre-Filtered Reference", 0x5D0000 + velocity, kCategoryVelocity, labels.velocity,
                          false, S::kVelocity, facts.currentScaling / 65536.0));
        }
        const int current = SelectedInput(reader.Int(0x2F0034));
        if (current >= 0) {
            // With a stored limit of 100 the scale is 20 / 65536, so a raw reading of 65536 stands
            // for 20 amps.
            add(99, Entry("Current Pre-Filtered Reference", 0x5D0000 + current, kCategoryCurrent, "Amps", false,
                          S::kNone, reader.Int(kCurrentLimitCode) * 0.1 * 2.0 / 65536.0));
        }
    }

    // O: the deadband's input, in the unit of the drive mode.
    if (reader.IsAvailable(0x540000)) {
        MultimeterSignal signal = Entry("DeadBand Input", 0x540000, kCategoryDeadBand, "", true);
        ApplyDriveMode(reader, labels, facts, signal);
        add(74, std::move(signal));
    }

    // P: the position loop.
    if (reader.IsAvailable(0x3B0000)) {
        // Shares code 0x3B0000 with "Position Measured" and stays in plain counts, as "Drive
        // Velocity" does for the velocity. One availability answer decides for the whole block,
        // the primary feedback included.
        add(54, Entry("Drive Position", 0x3B0000, kCategoryDrive, "cnt", false));
        add(51, Entry("Primary Feedback Position", 0x80000, kCategoryPosition, "cnt", false));
        struct Row {
            unsigned int id;
            const char* name;
            int32_t code;
        };
        constexpr Row rows[] = {{50, "Position Measured", 0x3B0000},      {48, "Position Target", 0x3B0001},
                                {49, "Position Demand", 0x3B0002},        {53, "Position Error", 0x3B0003},
                                {104, "Position Reference", 0x3B0004},    {105, "Position Offset", 0x3B0005},
                                {106, "Position Capture Value", 0x3B0006}};
        for (const Row& row : rows)
            add(row.id, Entry(row.name, row.code, kCategoryPosition, labels.position, false, S::kPosition));
    }

    // Q: the auxiliary encoder.
    if (driveValues != nullptr &&
        driveValues->GetControlBoard().GetBoard().FindSignal(kEncoderSignalKind, kAuxiliaryEncoderIndex) != nullptr) {
        add(52, Entry("Auxiliary Feedback Position", 0x630000, kCategoryPosition, "cnt", false));
    }

    // R: the encoder's fault words.
    if (reader.IsAvailable(0x560003) && facts.optionCode2Or3) {
        // The answer for 0x560003 decides for all three words; the codes of the other two are not
        // asked about.
        add(78, Entry("Encoder Fault Word 1", 0x560003, kCategoryCommutation, "Value", false));
        add(79, Entry("Encoder Fault Word 2", 0x560004, kCategoryCommutation, "Value", false));
        add(80, Entry("Encoder Fault Word 3", 0x560005, kCategoryCommutation, "Value", false));
    }

    // S: the test signals of the engineering mode.
    if (facts.engineeringMode) {
        // Test 1 to 8 take ids 37 to 44 and codes 0x90000 to 0x90007. The ids fit exactly between
        // the command limiter's 36 and the 45 that follows.
        for (int k = 1; k <= 8; ++k) {
            const std::string name = "Test " + std::to_string(k);
            add(static_cast<unsigned int>(36 + k), Entry(name.c_str(), 0x90000 + k - 1, kCategoryTest, " ", true));
        }
        add(45, Entry("Hall state mask", 0xB0010, kCategoryTest, "Value", false));
        add(46, Entry("Max Adj factor synch", 0xA0002, kCategoryTest, "cnt", false));
        add(47, Entry("Present current limit", 0x20008, kCategoryTest, "Amps", true));
        add(33, Entry("Electrical Cycle Position", 0xA0000, kCategoryTest, "cnt", false));
    }

    // T: the flux reference of an induction motor.
    if (reader.IsAvailable(0x2000F)) {
        // One question about 0x2000F stands for the five entries of this block, whose codes run
        // from 0x2000C to 0x20010.
        add(60, Entry("Stator Angle", 0x20010, kCategoryCommutation, "Degrees", true));
        add(56, Entry("Flux Ref. Current Target", 0x2000C, kCategoryCurrent, "Amps", true));
        add(57, Entry("Flux Ref. Current Demand", 0x2000D, kCategoryCurrent, "Amps", true));
        add(58, Entry("Flux Ref. Current Measured", 0x2000E, kCategoryCurrent, "Amps", true));
        add(59, Entry("Flux Ref. Current Error", 0x2000F, kCategoryCurrent, "Amps", true));
    }

    // U: the interface inputs.
    add(61, Entry("Interface Input One", 0x340000, kCategoryInterfaceInputs, "", true, S::kNone, 65536.0));
    add(62, Entry("Interface Input Two", 0x340001, kCategoryInterfaceInputs, "", true, S::kNone, 65536.0));
    add(63, Entry("Interface Input Three", 0x340002, kCategoryInterfaceInputs, "", true, S::kNone, 65536.0));
    add(64, Entry("Interface Input Four", 0x340003, kCategoryInterfaceInputs, "", true, S::kNone, 65536.0));

    // V: the sine and cosine of the encoder.
    if (facts.optionCode2Or3 && reader.IsAvailable(0x560000)) {
        add(72, Entry("Encoder Sine", 0x560000, kCategoryCommutation, "Volts", true));
        add(73, Entry("Encoder Cosine", 0x560001, kCategoryCommutation, "Volts", true));
    }
    if (facts.optionCode2Or3 && reader.IsAvailable(0x560002))
        add(77, Entry("Encoder SinCos", 0x560002, kCategoryCommutation, "Volts", true));

    // W: the PWM input.
    build.pwmInput = reader.IsAvailable(0x580000);
    if (build.pwmInput)
        add(81, Entry("PWM Duty Cycle", 0x580001, kCategoryPwmInput, "%", true));

    return build;
}

void BuildSignalMenu(IPellix* pellix, const MultimeterCatalog& catalog, bool pwmInput, bool engineeringMode,
                     CMenu& popup)
{
    const Reader reader(pellix);
    popup.CreatePopupMenu();
    std::map<uint32_t, CMenu*> submenus;
    // The popup owns each submenu once it is inserted.
    auto insert = [&](UINT position, uint32_t category, const char* title) {
        auto submenu = std::make_unique<CMenu>();
        submenu->CreatePopupMenu();
        CMenu* raw = submenu.get();
        // Ownership passes only after a successful insert. If the insert fails, the unique_ptr
        // deletes the submenu and the category is never recorded, so the loop over the catalog
        // skips its entries.
        if (popup.InsertMenu(position, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(raw), title)) {
            submenu.release();
            submenus[category] = raw;
        }
    };

    UINT position = 0;
    for (const Submenu& submenu : kLeadingSubmenus)
        insert(position++, submenu.category, submenu.title);
    // A null title means a motor type above 5, for which no torque submenu is made.
    if (const char* title = TorqueTitleForMotorType(reader.Int(kMotorTypeCode)))
        insert(kTorquePosition, kCategoryTorque, title);
    // Restarts at a fixed position instead of counting on, because slot 7 is kept for torque.
    position = kDrivePosition;
    for (const Submenu& submenu : kTrailingSubmenus)
        insert(position++, submenu.category, submenu.title);
    if (pwmInput)
        insert(kPwmPosition, kCategoryPwmInput, "PWM Input");
    // Has to stay the last insert. The positions used above assume a menu without Test, and
    // putting it in earlier would shift torque and the trailing submenus away from their
    // constants.
    if (engineeringMode)
        insert(kTestPosition, kCategoryTest, "Test");

    // The map runs in ascending id, so that is the order inside each submenu: under Current, ids 9
    // to 16 come before 56 to 59, and 99 to 101 close the list.
    for (const auto& [id, signal] : catalog) {
        const auto found = submenus.find(signal.category);
        if (found != submenus.end())
            found->second->AppendMenu(MF_STRING, id, signal.name);
    }
}

// Treats the prefix as a number of steps along kPrefixLetters, counted from the blank in the
// middle, and moves the unit's own prefix by that many steps. For example "mm" with 'k' moves from
// 'm' one step up to the blank and gives " m".
std::string FormatScaledUnit(char prefix, const std::string& unit)
{
    static constexpr std::array<std::string_view, 17> kPrefixedUnits = {"um",   "mm",   "cm",   "km",   "um/s", "mm/s",
                                                                        "cm/s", "km/s", "uN-m", "mN-m", "kN-m", "uNm",
                                                                        "mNm",  "kNm",  "uN",   "mN",   "kN"};
    static constexpr std::string_view kPrefixLetters = "pnum kMGT";
    constexpr int kBlankIndex = 4;

    // The blank sits at index 4, so 'k' gives 1, 'M' 2, 'm' -1 and 'u' -2. A letter outside the
    // list counts as no shift.
    const std::size_t requested = kPrefixLetters.find(prefix);
    const int n = requested == std::string_view::npos ? 0 : static_cast<int>(requested) - kBlankIndex;

    char shownPrefix = prefix;
    std::string shownUnit = unit;
    bool prefixed = false;
    // The whole unit is compared, not just its first letter. Otherwise a unit such as "min" or
    // plain "m" would lose its 'm' as if it were a prefix.
    for (std::string_view candidate : kPrefixedUnits)
        prefixed = prefixed || candidate == unit;
    // Handled apart because 'c' is not in kPrefixLetters and so has no index to move from. The
    // text after "cm" is kept, which preserves the "/s" of a speed.
    if (prefixed && (unit == "cm" || unit == "cm/s")) {
        shownPrefix = kPrefixLetters[static_cast<std::size_t>(kBlankIndex + n)];
        shownUnit = "m" + unit.substr(2);
    } else if (prefixed) {
        const std::size_t own = kPrefixLetters.find(unit[0]);
        // "um" with 'u' moves from 2 to 0 and becomes "pm"; "kN" with 'M' moves from 5 to 7 and
        // becomes "GN".
        const int moved = static_cast<int>(own) + n;
        // Every prefixed unit starts with a letter of the list, and two
        // decades either way stay inside it.
        if (own != std::string_view::npos && moved >= 0 && moved < static_cast<int>(kPrefixLetters.size()))
            shownPrefix = kPrefixLetters[static_cast<std::size_t>(moved)];
        shownUnit = unit.substr(1);
    } else if (!shownUnit.empty() && shownUnit[0] == ' ') {
        // Drops the separating blank so that " rpm" with 'k' reads "krpm". On the middle scale the
        // prefix is itself a blank and puts it back.
        shownUnit.erase(0, 1);
    }
    return std::string(1, shownPrefix) + shownUnit;
}

double NudgeToDecade(double value)
{
    struct Row {
        double low;
        double high;
        double added;
    };
    static constexpr Row kRows[] = {
        {999999.5, 1000000.0, 0.5},   {999.9995, 1000.0, 0.0005}, {0.9999995, 1.0, 0.0000005},
        {0.0009999995, 0.001, 5e-10}, {9.999995e-7, 1e-6, 5e-13},
    };
    for (const Row& row : kRows) {
        // The upper bound is excluded, so a value already on the boundary, such as 1000.0, is
        // returned unchanged.
        if (value >= row.low && value < row.high)
            return value + row.added;
    }
    return value;
}

AutoScaleResult AutoScale(double value, const std::string& unscaledLabel)
{
    // The decade follows the size without the sign, so -1500 scales like 1500. The value is not
    // nudged here; a caller that wants both must call NudgeToDecade first.
    const double magnitude = std::fabs(value);
    // Zero has no decade: it stays on the unscaled unit, the scale the
    // dialog shows as chosen, rather than reading "0.000 u...".
    int scale = 4;
    if (magnitude == 0.0)
        scale = 2;
    else if (magnitude >= 1000000.0)
        scale = 0;
    else if (magnitude >= 1000.0)
        scale = 1;
    else if (magnitude >= 1.0)
        scale = 2;
    else if (magnitude >= 0.001)
        scale = 3;
    AutoScaleResult result;
    result.divisor = kScaleDivisors[scale];
    // Divisor and label come from the same index and must be used together: 1500 with the unit
    // "mm" gives divisor 1000 and " m", shown as 1.5 m.
    result.label = FormatScaledUnit(kScalePrefixes[scale], unscaledLabel);
    return result;
}

// The offset codes advance by two while the input codes advance by one. The fifth analog input has
// no case and gets 0, which callers have to read as "no offset" and not as a code.
int32_t OffsetCodeFor(int32_t code)
{
    switch (code) {
    case 0xC0000:
        return 0x150000;
    case 0xC0001:
        return 0x150002;
    case 0xC0002:
        return 0x150004;
    case 0xC0003:
        return 0x150006;
    default:
        return 0;
    }
}

}  // namespace kv_scope
