/*
 * Keeps the catalog of drive signals, grouped by category, and brings it up to date with the
 * connected drive and the edited settings. Constant seeds are copied once into one block of
 * records; lookups hand out pointers and spans into that block, so a change by the refresh is seen
 * by everyone holding one. UpdateAvailability sets units, kinds and flags. Initialize subscribes
 * to the transfer manager, whose notices of written or read classes run the refresh callback. The
 * refresh expects that manager and both models to be present and otherwise changes nothing.
 */
#include "app/framework/texts/SignalCategories.h"

#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MonitoringSection.h"
#include "app/model/MotorSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/model/SignalSettings.h"
#include "app/model/transfer/TransferManager.h"

#include <iterator>
#include <utility>
#include <vector>

namespace {

// A record as it starts; the refresh changes the copy in the catalog.
struct SignalSeed {
    // Must be nonzero and unique over all categories: FindSignal treats 0 as no signal and returns
    // the first match.
    int32_t id;
    const char* name;
    const char* unit;
    int32_t kind;
    uint8_t flag1;
    // The starting state, which the refresh overwrites for signals that depend on the board or
    // firmware; the others keep it.
    uint8_t available;
    // Separate from available: SetAvailable leaves it as seeded, while SetBothFlags overwrites it.
    uint8_t capturable;
};

constexpr char kDegrees[] = "Degrees";

// Units given by a user-unit label start empty: the labels are empty until
// the first refresh.
constexpr SignalSeed kCurrent[] = {
    {24, "Iq - Target", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {28, "Iq - Demand", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {29, "Iq - Measured", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {32, "Id - Target", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {33, "Id - Demand", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {34, "Id - Measured", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {40, "Current Phase A", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {41, "Current Phase B", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {36, "Flux Ref. Current Target", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {37, "Flux Ref. Current Demand", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {38, "Flux Ref. Current Measured", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {39, "Flux Ref. Current Error", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {23, "Current Pre-Filtered Reference", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {26, "Current Reference", UnitTextAmperes, kSignalPlain, 0, 1, 0},
    {27, "TorqueOffset", UnitTextAmperes, kSignalPlain, 0, 1, 0},
};

// The refresh fills the unit of this whole group from the velocity label and sets its kind again.
constexpr SignalSeed kVelocity[] = {
    {15, "Velocity Target", UnitTextEmpty, kSignalVelocity, 0, 1, 1},
    {18, "Velocity Demand", UnitTextEmpty, kSignalVelocity, 0, 1, 1},
    {20, "Velocity Measured", UnitTextEmpty, kSignalVelocity, 0, 1, 1},
    {19, "Velocity Feedback", UnitTextEmpty, kSignalVelocity, 0, 1, 1},
    {21, "Velocity Error", UnitTextEmpty, kSignalVelocity, 0, 1, 1},
    {16, "Velocity Reference", UnitTextEmpty, kSignalVelocity, 0, 1, 0},
    {17, "Velocity Offset", UnitTextEmpty, kSignalVelocity, 0, 1, 0},
    {14, "Velocity Pre-Filtered Reference", UnitTextEmpty, kSignalVelocity, 0, 1, 0},
};

constexpr SignalSeed kPosition[] = {
    {5, "Position Target", UnitTextEmpty, kSignalPosition, 0, 1, 1},
    {8, "Position Demand", UnitTextEmpty, kSignalPosition, 0, 1, 1},
    {9, "Position Measured", UnitTextEmpty, kSignalPosition, 0, 1, 1},
    {11, "Position Error", UnitTextEmpty, kSignalPosition, 0, 1, 1},
    {4, "Position Pre-Filtered Reference", UnitTextEmpty, kSignalPosition, 0, 0, 0},
    {6, "Position Reference", UnitTextEmpty, kSignalPosition, 0, 0, 0},
    {7, "Position Offset", UnitTextEmpty, kSignalPosition, 0, 0, 0},
};

// The encoder sine and cosine signals 62 to 64 start available, but the refresh then sets both
// their flags from the firmware mode.
constexpr SignalSeed kCommutation[] = {
    {57, "Sync Error", UnitTextCounts, kSignalPlain, 0, 1, 0},
    {59, "Hall State", UnitTextValue, kSignalPlain, 0, 1, 1},
    {42, "Phase Angle", kDegrees, kSignalAngle, 0, 1, 1},
    {60, "Sync. Capture", UnitTextCounts, kSignalPlain, 0, 1, 0},
    {43, "Stator Angle", kDegrees, kSignalAngle, 0, 1, 1},
    {61, "Electrical Cycle Position", kDegrees, kSignalAngle, 0, 0, 0},
    {62, "Encoder Sine", UnitTextVolts, kSignalPlain, 0, 1, 0},
    {63, "Encoder Cosine", UnitTextVolts, kSignalPlain, 0, 1, 0},
    {64, "Encoder SinCos", UnitTextVolts, kSignalPlain, 0, 1, 0},
};

// Analog inputs 50 to 53 start unavailable until the refresh knows how many the board has.
constexpr SignalSeed kVoltage[] = {
    {48, "Analog Output 1", UnitTextVolts, kSignalPlain, 0, 0, 0},
    {49, "Analog Output 2", UnitTextVolts, kSignalPlain, 0, 0, 0},
    {44, "DC Bus Voltage", UnitTextVolts, kSignalPlain, 0, 1, 0},
    {45, "Voltage Phase A", UnitTextVolts, kSignalPlain, 0, 1, 0},
    {46, "Voltage Phase B", UnitTextVolts, kSignalPlain, 0, 1, 0},
    {47, "Voltage Phase C", UnitTextVolts, kSignalPlain, 0, 1, 0},
    {50, "Analog Input 1", UnitTextVolts, kSignalPlain, 0, 0, 0},
    {51, "Analog Input 2", UnitTextVolts, kSignalPlain, 0, 0, 0},
    {52, "Analog Input 3", UnitTextVolts, kSignalPlain, 0, 0, 0},
    {53, "Analog Input 4", UnitTextVolts, kSignalPlain, 0, 0, 0},
};

// Unit and kind are placeholders: the refresh copies both from the signal that matches the
// configured source.
constexpr SignalSeed kCommandLimiter[] = {
    {1, "Command Limiter Input", UnitTextEmpty, kSignalPlain, 0, 0, 0},
};

constexpr SignalSeed kTemperatures[] = {
    {66, "Motor Temp.", UnitTextEmpty, kSignalTemperature, 0, 1, 1},
    {67, "Drive Temp.", UnitTextEmpty, kSignalTemperature, 0, 0, 0},
    {68, "Thermistor", UnitTextEmpty, kSignalPlain, 0, 1, 0},
};

constexpr SignalSeed kUnnamed[] = {
    {69, "Test 1", UnitTextEmpty, kSignalPlain, 0, 0, 0},
    {70, "Test 2", UnitTextEmpty, kSignalPlain, 0, 0, 0},
    {71, "Test 3", UnitTextEmpty, kSignalPlain, 0, 0, 0},
    {72, "Test 4", UnitTextEmpty, kSignalPlain, 0, 0, 0},
    {73, "Test 5", UnitTextEmpty, kSignalPlain, 0, 0, 0},
    {74, "Test 6", UnitTextEmpty, kSignalPlain, 0, 0, 0},
    {75, "Test 7", UnitTextEmpty, kSignalPlain, 0, 0, 0},
    {76, "Test 8", UnitTextEmpty, kSignalPlain, 0, 0, 0},
    {93, "BiQuad One Input", UnitTextValue, kSignalPlain, 0, 0, 0},
    {94, "BiQuad Two Input", UnitTextValue, kSignalPlain, 0, 0, 0},
    {95, "BiQuad Three Input", UnitTextValue, kSignalPlain, 0, 0, 0},
    {96, "BiQuad Four Input", UnitTextValue, kSignalPlain, 0, 0, 0},
    {97, "BiQuad Five Input", UnitTextValue, kSignalPlain, 0, 0, 0},
    {98, "BiQuad Six Input", UnitTextValue, kSignalPlain, 0, 0, 0},
    {65, "Max. Synch Adj.", UnitTextCounts, kSignalPlain, 0, 0, 0},
    {35, "Present Current Limit", UnitTextAmperes, kSignalPlain, 0, 0, 0},
    {92, "Present Table Entry", UnitTextValue, kSignalPlain, 0, 0, 0},
    {3, "Cam Generator Input", UnitTextCounts, kSignalPlain, 0, 0, 0},
};

// Named, given its unit and kind 4 by the refresh (the force word of the motor).
constexpr SignalSeed kTorque[] = {
    {31, "", UnitTextEmpty, kSignalPlain, 0, 1, 0},
};

constexpr SignalSeed kDrive[] = {
    {54, "Drive Position", UnitTextCounts, kSignalPlain, 0, 1, 0},
    {56, "Drive Velocity", "cnt/s", kSignalPlain, 0, 1, 0},
};

// The refresh decides about 77 to 80 from the firmware's input count; 81 to 84 keep the state
// given here.
constexpr SignalSeed kInterfaceInputs[] = {
    {77, "Interface Input One", UnitTextValue, kSignalPlain, 0, 0, 0},
    {78, "Interface Input Two", UnitTextValue, kSignalPlain, 0, 0, 0},
    {79, "Interface Input Three", UnitTextValue, kSignalPlain, 0, 0, 0},
    {80, "Interface Input Four", UnitTextValue, kSignalPlain, 0, 0, 0},
    {81, "Interface Input Five", UnitTextValue, kSignalPlain, 0, 0, 0},
    {82, "Interface Input Six", UnitTextValue, kSignalPlain, 0, 0, 0},
    {83, "Interface Input Seven", UnitTextValue, kSignalPlain, 0, 0, 0},
    {84, "Interface Input Eight", UnitTextValue, kSignalPlain, 0, 0, 0},
};

constexpr SignalSeed kDeadband[] = {
    {2, "Deadband Input", UnitTextEmpty, kSignalPlain, 0, 1, 0},
};

constexpr SignalSeed kPwmInput[] = {
    {91, "PWM Input", "%", kSignalPlain, 0, 1, 0},
};

// Signal 55 depends on an auxiliary encoder input on the board; the refresh leaves signal 10
// alone.
constexpr SignalSeed kFeedback[] = {
    {10, "Primary Feedback", UnitTextCounts, kSignalPlain, 0, 1, 1},
    {55, "Aux. Feedback", UnitTextCounts, kSignalPlain, 0, 1, 1},
};

constexpr SignalSeed kCapture[] = {
    {85, "Capture One", UnitTextCounts, kSignalPlain, 0, 1, 0},
    {86, "Capture Two", UnitTextCounts, kSignalPlain, 0, 1, 0},
    {87, "Capture Three", UnitTextCounts, kSignalPlain, 0, 1, 0},
    {12, "Position Capture", UnitTextEmpty, kSignalPosition, 0, 1, 0},
    {13, "Aux. Input Capture", UnitTextEmpty, kSignalPosition, 0, 1, 0},
};

// The position is the category number, so the order must match SignalCategoryTable,
// SignalCategoryCounts and the category constants below. Category 0, "No Source", has no signals
// but keeps its place; without it every later number would shift.
constexpr std::array<std::span<const SignalSeed>, SignalCategoryCount> kSeeds{
    std::span<const SignalSeed>{},
    kCurrent,
    kVelocity,
    kPosition,
    kCommutation,
    kVoltage,
    kCommandLimiter,
    kTemperatures,
    kUnnamed,
    kTorque,
    kDrive,
    kInterfaceInputs,
    kDeadband,
    kPwmInput,
    kFeedback,
    kCapture,
};

// Every category holds its count of signals, and together they hold them all.
constexpr bool SeedsMatchTheCounts()
{
    // The total is checked as well as each category, because the record block is sized by
    // SignalCount and not by the sum of the category counts.
    size_t total = 0;
    for (size_t category = 0; category < kSeeds.size(); ++category) {
        if (kSeeds[category].size() != static_cast<size_t>(SignalCategoryCounts[category]))
            return false;
        total += kSeeds[category].size();
    }
    return total == static_cast<size_t>(SignalCount);
}
// A seed added without its counts stops the build here. Otherwise the constructor below could
// write past the record block or leave records unfilled at its end.
static_assert(SeedsMatchTheCounts());

// The signal records of every category, one block in category order.
struct SignalTables {
    std::array<SignalInfo, SignalCount> signals;
    // These spans point into signals of the same object, so a copy of the struct would still refer
    // to the original's records.
    std::array<std::span<SignalInfo>, SignalCategoryCount> byCategory;

    // Lays the categories end to end and notes where each begins. Category 0 adds nothing, the 15
    // current signals take records 0 to 14, the 8 velocity signals 15 to 22, and position starts
    // at 23.
    SignalTables()
    {
        size_t next = 0;
        for (size_t category = 0; category < kSeeds.size(); ++category) {
            const size_t first = next;
            for (const SignalSeed& seed : kSeeds[category]) {
                signals[next++] = {seed.id,    seed.name,      seed.unit,      seed.kind,
                                   seed.flag1, seed.available, seed.capturable};
            }
            // For a category without seeds next equals first, which gives an empty span.
            byCategory[category] = std::span<SignalInfo>(signals.data() + first, next - first);
        }
    }
};

// The one instance lives until exit and its records never move, so pointers from FindSignal stay
// usable across refreshes.
SignalTables& Tables()
{
    static SignalTables tables;
    return tables;
}

}  // namespace

std::array<SignalCategory, SignalCategoryCount>& SignalCategoryTable()
{
    // Each row stands at the index of its own number, which GetCategory relies on. The refresh
    // rewrites the name and the shown flag of row 9, so its "Torque" is just the starting text.
    static std::array<SignalCategory, SignalCategoryCount> table{{
        {0, "No Source", 0, 1},
        {1, "Current", 0, 1},
        {2, "Velocity", 0, 1},
        {3, "Position", 0, 1},
        {4, "Commutation", 0, 1},
        {5, "Voltage", 0, 1},
        {6, "Command Limiter", 0, 0},
        {7, "Temperatures", 0, 1},
        {8, "", 0, 0},
        {9, "Torque", 0, 1},
        {10, "Drive", 0, 1},
        {11, "Interface Inputs", 0, 1},
        {12, "Deadband", 0, 1},
        {13, "PWM Input", 0, 1},
        {14, "Feedback", 0, 1},
        {15, "Capture", 0, 0},
    }};
    return table;
}

std::string& PositionUnitLabel()
{
    // Empty until the first refresh; the later ones replace the text in place, so the reference
    // stays good.
    static std::string label;
    return label;
}

std::string& VelocityUnitLabel()
{
    static std::string label;
    return label;
}

std::string& MotorVelocityUnitLabel()
{
    static std::string label;
    return label;
}

std::string& TemperatureUnitLabel()
{
    static std::string label;
    return label;
}

SignalInfo* SignalCategories::GetSignal(int32_t id)
{
    return FindSignal(id);
}

// Walks the categories from 1 up and returns a pointer into the shared catalog, so writing through
// it changes the signal for everyone. An unknown id gives null, which callers must check.
SignalInfo* SignalCategories::FindSignal(int32_t id)
{
    if (id == 0)
        return nullptr;
    for (int category = 1; category < SignalCategoryCount; ++category) {
        for (SignalInfo& signal : GetSignals(category)) {
            if (signal.id == id)
                return &signal;
        }
    }
    return nullptr;
}

// A number outside the table, such as -1, gives null; the pointer otherwise leads to the
// changeable row itself.
SignalCategory* SignalCategories::GetCategory(int category)
{
    if (category < 0 || category >= SignalCategoryCount)
        return nullptr;
    return &SignalCategoryTable()[static_cast<size_t>(category)];
}

// A bad number gives an empty span, so a loop over the result simply does nothing.
std::span<SignalInfo> SignalCategories::GetSignals(int category)
{
    if (category < 0 || category >= SignalCategoryCount)
        return {};
    return Tables().byCategory[static_cast<size_t>(category)];
}

namespace {

// Transfer classes: control board, drive configuration, feedback, motor,
// working units and the scope signals.
constexpr int kControlBoardClass = 8;
constexpr int kDriveConfigurationClass = 13;
constexpr int kFeedbackClass = 18;
constexpr int kMotorClass = 26;
constexpr int kWorkingUnitsClass = 50;
constexpr int kSignalsClass = 38;
// The classes whose writing or reading makes the catalog stale. The signals class is left out on
// purpose of the handlers below: TransferWritten reads it itself, and a notice of that read must
// not start another refresh.
constexpr int kWatchedClasses[] = {kDriveConfigurationClass, kFeedbackClass, kMotorClass, kWorkingUnitsClass};

// These are positions in the seed list and the category table, and have to change together with
// them.
constexpr int kPositionCategory = 3;
constexpr int kVelocityCategory = 2;
constexpr int kTemperatureCategory = 7;
constexpr int kForceCategory = 9;

// Control-board signal kind of the encoder inputs; index 1 is the auxiliary one.
constexpr int32_t kEncoderSignalKind = 8;
constexpr int kThermistorFeature = 11;

// Returns a reference to the pointer, so that Initialize and the subscriber's destructor can set
// and clear it.
SignalCategories::ProjectSubscriber*& SubscriberSlot()
{
    static SignalCategories::ProjectSubscriber* subscriber = nullptr;
    return subscriber;
}

bool IsWatched(int classNumber)
{
    for (int watched : kWatchedClasses) {
        if (watched == classNumber)
            return true;
    }
    return false;
}

// Sets or clears both flags together; an id not in the catalog is ignored.
void SetBothFlags(int32_t id, bool on)
{
    if (SignalInfo* signal = SignalCategories::FindSignal(id)) {
        signal->available = on ? 1 : 0;
        signal->capturable = on ? 1 : 0;
    }
}

void SetAvailable(int32_t id, bool on)
{
    if (SignalInfo* signal = SignalCategories::FindSignal(id))
        signal->available = on ? 1 : 0;
}

// The signal whose unit and kind a fed signal takes, by the kind of source
// (the dimension the signal settings record for it): position, velocity,
// else current.
int32_t DonorOf(int32_t sourceKind)
{
    // Source kind 8 leads to signal 5 and kind 9 to signal 15. A missing source is passed as 0 and
    // so falls to the current signal, 24.
    switch (sourceKind) {
    case 1:
    case 2:
    case 8:
        return 5;  // "Position Target"
    case 9:
    case 11:
    case 15:
        return 15;  // "Velocity Target"
    default:
        return 24;  // "Iq - Target"
    }
}

}  // namespace

// Reads what the hardware offers from the drive values, but the signal sources and the motor from
// the edited model, so the catalog follows edits not yet written. The steps depend on their order,
// since later ones copy units set by earlier ones. It can run any number of times, as each step
// sets its results outright.
void SignalCategories::UpdateAvailability(const std::function<SignalUnitLabels()>& labelsOf,
                                          qvx_drive::TransferManager* manager, qvx_drive::DriveModel* driveValues,
                                          qvx_drive::DriveModel* edited)
{
    if (manager == nullptr || driveValues == nullptr || edited == nullptr)
        return;
    // The classes come first because everything below, and possibly the label callback, reads what
    // they provide.
    for (int cls :
         {kControlBoardClass, kDriveConfigurationClass, kFeedbackClass, kMotorClass, kWorkingUnitsClass, kSignalsClass})
        manager->EnsureTransfer(cls);

    // Without a callback the default labels are used.
    const SignalUnitLabels labels = labelsOf ? labelsOf() : SignalUnitLabels{};
    PositionUnitLabel() = labels.position;
    VelocityUnitLabel() = labels.velocity;
    MotorVelocityUnitLabel() = labels.motorVelocity;
    TemperatureUnitLabel() = labels.temperature;

    const qvx_drive::ControlBoardSettings& board = driveValues->GetControlBoard().GetBoard();
    const qvx_drive::ControlBoardFirmwareSettings& firmware = driveValues->GetControlBoard().GetFirmware();

    // Position, then velocity: the sources below copy from them.
    for (SignalInfo& signal : GetSignals(kPositionCategory))
        signal.unit = PositionUnitLabel();
    // Both flags follow whether the board lists an encoder signal with index 1.
    SetBothFlags(55, board.FindSignal(kEncoderSignalKind, 1) != nullptr);  // "Aux. Feedback"
    for (SignalInfo& signal : GetSignals(kVelocityCategory)) {
        signal.unit = VelocityUnitLabel();
        signal.kind = kSignalVelocity;
    }

    // "Command Limiter Input" and "Deadband Input" convert as their source.
    const qvx_drive::SignalSettings& sources = edited->GetMonitoring().GetSignals();
    // With a recorded dimension of 9 the donor is signal 15, whose velocity unit was set just
    // above; run before that step, this would copy the previous unit. A signal without an entry
    // takes amperes from signal 24.
    for (int32_t fed : {1, 2}) {
        const qvx_drive::SignalEntry* entry = sources.GetEntry(fed);
        const SignalInfo* donor = FindSignal(DonorOf(entry != nullptr ? entry->dimensionId : 0));
        SignalInfo* signal = FindSignal(fed);
        if (donor != nullptr && signal != nullptr) {
            signal->unit = donor->unit;
            signal->kind = donor->kind;
        }
    }

    // Board resources: analog inputs 1 to 4, interface inputs one to four,
    // the encoder's sine and cosine.
    const int32_t analogInputs = board.GetIoCount(qvx_drive::ControlBoardSettings::kIoAnalogInputs);
    // With two analog inputs, positions 0 and 1 make signals 50 and 51 available, and 52 and 53
    // are switched off. Signals 77 to 80 follow the interface input count in the same way.
    for (int32_t position = 0; position < 4; ++position) {
        SetAvailable(50 + position, position < analogInputs);
        SetAvailable(77 + position, position < firmware.GetInterfaceInputCount());
    }
    // Here the capturable flag changes too, although the seeds start it at 0.
    for (int32_t id : {63, 62, 64})
        SetBothFlags(id, firmware.IsModeTwoOrThree());

    for (SignalInfo& signal : GetSignals(kTemperatureCategory))
        signal.unit = TemperatureUnitLabel();
    SetAvailable(68, !firmware.LacksFeature(kThermistorFeature));  // "Thermistor"

    // Force or torque, as the edited motor is: only a permanent-magnet motor
    // offers it.
    const qvx_drive::MotorSettings& motor = edited->GetPowerStage().GetMotor();
    // One word serves three places: the category name, the signal's name with " Measured" added,
    // and its unit.
    const std::string word = motor.GetLinear() == 0 ? RotaryForceWord : LinearForceWord;
    SignalCategory& category = SignalCategoryTable()[kForceCategory];
    category.shown = motor.GetDynamicsKind() == 0 ? 1 : 0;
    category.name = word;
    // Signal 31 is renamed even while its category is hidden, so its text already fits when the
    // category is shown again.
    if (SignalInfo* measured = FindSignal(31)) {
        measured->name = word + " Measured";
        measured->unit = word;
        measured->kind = kSignalForce;
    }
}

// Replaces the current subscriber. A null manager just removes the old one and leaves the catalog
// without notices.
void SignalCategories::Initialize(qvx_drive::TransferManager* manager, std::function<void()> refresh)
{
    // The destructor unsubscribes the old one and empties the slot; deleting null does nothing on
    // the first call.
    delete SubscriberSlot();
    if (manager == nullptr)
        return;
    auto* subscriber = new ProjectSubscriber(manager, std::move(refresh));
    SubscriberSlot() = subscriber;
    manager->Subscribe(subscriber, std::vector<int>(std::begin(kWatchedClasses), std::end(kWatchedClasses)));
}

// Null before Initialize and again once the subscriber has been deleted, by whichever side.
SignalCategories::ProjectSubscriber* SignalCategories::GetProjectSubscriber()
{
    return SubscriberSlot();
}

// Keeps the manager's pointer without owning it, so the manager must outlive the subscriber. The
// refresh may be empty and is tested before each call.
SignalCategories::ProjectSubscriber::ProjectSubscriber(qvx_drive::TransferManager* manager,
                                                       std::function<void()> refresh)
    : m_manager(manager),
      m_refresh(std::move(refresh))
{
}

SignalCategories::ProjectSubscriber::~ProjectSubscriber()
{
    // The manager takes a subscriber out of its list before it deletes it;
    // one the catalog replaces is still listed.
    if (m_manager != nullptr)
        m_manager->Unsubscribe(this, nullptr);
    // The slot is cleared only if it still names this object. Left set, it would make the next
    // Initialize delete the same subscriber twice.
    if (SubscriberSlot() == this)
        SubscriberSlot() = nullptr;
}

// The catalog only listens, so it agrees to every change.
bool SignalCategories::ProjectSubscriber::ApproveChange(int)
{
    return true;
}

// After a watched class is written, the signals class is read from the drive again and its values
// are put over the edits, and only then does the refresh run. That order matters, because
// UpdateAvailability takes the signal sources from the edited model. The answer is true whatever
// the read gives.
bool SignalCategories::ProjectSubscriber::TransferWritten(int classNumber)
{
    if (!IsWatched(classNumber))
        return true;
    m_manager->ReadTransfer(kSignalsClass, 0);
    m_manager->RevertTransfer(kSignalsClass);
    if (m_refresh)
        m_refresh();
    return true;
}

// A read of a watched class needs just the refresh; the signals class is not read again here.
bool SignalCategories::ProjectSubscriber::TransferRead(int classNumber)
{
    if (IsWatched(classNumber) && m_refresh)
        m_refresh();
    return true;
}
