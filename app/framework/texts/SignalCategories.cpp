#include "app/framework/texts/SignalCategories.h"

namespace {

// A record as it starts; the refresh changes the copy in the catalog.
struct SignalSeed {
    int32_t id;
    const char* name;
    const char* unit;
    int32_t kind;
    uint8_t flag1;
    uint8_t available;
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
    size_t total = 0;
    for (size_t category = 0; category < kSeeds.size(); ++category) {
        if (kSeeds[category].size() != static_cast<size_t>(SignalCategoryCounts[category]))
            return false;
        total += kSeeds[category].size();
    }
    return total == static_cast<size_t>(SignalCount);
}
static_assert(SeedsMatchTheCounts());

// The signal records of every category, one block in category order.
struct SignalTables {
    std::array<SignalInfo, SignalCount> signals;
    std::array<std::span<SignalInfo>, SignalCategoryCount> byCategory;

    SignalTables()
    {
        size_t next = 0;
        for (size_t category = 0; category < kSeeds.size(); ++category) {
            const size_t first = next;
            for (const SignalSeed& seed : kSeeds[category]) {
                signals[next++] = {seed.id,    seed.name,      seed.unit,      seed.kind,
                                   seed.flag1, seed.available, seed.capturable};
            }
            byCategory[category] = std::span<SignalInfo>(signals.data() + first, next - first);
        }
    }
};

SignalTables& Tables()
{
    static SignalTables tables;
    return tables;
}

}  // namespace

std::array<SignalCategory, SignalCategoryCount>& SignalCategoryTable()
{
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

SignalCategory* SignalCategories::GetCategory(int category)
{
    if (category < 0 || category >= SignalCategoryCount)
        return nullptr;
    return &SignalCategoryTable()[static_cast<size_t>(category)];
}

std::span<SignalInfo> SignalCategories::GetSignals(int category)
{
    if (category < 0 || category >= SignalCategoryCount)
        return {};
    return Tables().byCategory[static_cast<size_t>(category)];
}
