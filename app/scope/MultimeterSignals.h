#pragma once

// The multimeter's catalog of live drive signals and the arithmetic of its
// displays, without windows: which signals the connected drive offers (built
// from the server's answers, the drive-values model and what the application
// knows of the drive), the category popup menu that lists them, the decade
// prefixes of their units, the automatic choice of a decade and the nudge of
// a value just below a decade boundary.
//
// Every server call goes through IPellix; a failed one is raised as the
// program's COM error exception and ends the build where it happened.

#include <cstdint>
#include <map>
#include <string>

#include "interfaces/IPellix.h"

class CMenu;
namespace qvx_drive {
class DriveModel;
}

namespace kv_scope {

// One catalog entry.
struct MultimeterSignal {
    // Conversions of the raw value (after its scale) into the shown one.
    enum Conversion : int {
        kNone = 0,
        kWorkingUnit = 1,  // CUserUnitsTranslation::ToDisplayUserUnit
        kVelocity = 2,     // CUserUnitsTranslation::ToDisplayVelocity
        kPosition = 3,     // CUserUnitsTranslation::ToDisplayPosition
        kTemperature = 4,  // shown as read
    };

    std::string name;
    // The base unit; the scaling prefixes it.
    std::string unit;
    // The one category bit whose submenu lists the entry.
    uint32_t category = 128;
    bool readAsDouble = false;
    int32_t code = 0;
    int conversion = kNone;
    double scale = 1.0;
};

// By command id (also the id of the entry's menu item), ascending.
using MultimeterCatalog = std::map<unsigned int, MultimeterSignal>;

// The category bits.
enum MultimeterCategory : uint32_t {
    kCategoryCurrent = 1,
    kCategoryVelocity = 2,
    kCategoryPosition = 4,
    kCategoryCommutation = 8,
    kCategoryVoltage = 16,
    kCategoryCommandLimiter = 32,
    kCategoryTemperatures = 64,
    kCategoryTest = 128,
    kCategoryTorque = 256,
    kCategoryDrive = 512,
    kCategoryInterfaceInputs = 1024,
    kCategoryDeadBand = 2048,
    kCategoryPwmInput = 4096,
};

// The unit texts of the user's units that label the converted signals.
struct MultimeterLabels {
    std::string torque;  // CUserUnitsTranslation::GetMotorVelocityUnitLabel
    std::string velocity;
    std::string temperature;
    std::string position;
};

// What the application answers about the drive for one build.
struct MultimeterDriveFacts {
    // DRIVE_CONTROL_LOOP_MODES bits: 1 velocity, 2 torque, 4 position.
    int32_t driveModeState = 0;
    // The application's current scaling (500 times 0x190023).
    double currentScaling = 0.0;
    bool optionCode2Or3 = false;
    bool engineeringMode = false;
};

// What one build found besides the entries.
struct MultimeterBuild {
    // The drive has the PWM input (0x580000 available).
    bool pwmInput = false;
};

// The motor type code (0x2D0004) and what it makes of the torque entry and
// submenu: "Torque" below 3 or at 4, "Force" at 3 and 5, nothing above 5.
constexpr int32_t kMotorTypeCode = 0x2D0004;
const char* TorqueTitleForMotorType(int32_t motorType);

// Clears `catalog` and fills it with the signals the drive offers. The model
// is the drive-values model with transfer classes 8 and 9 read (null: no
// thermistor and no auxiliary feedback entry).
MultimeterBuild BuildSignalTable(IPellix* pellix, qvx_drive::DriveModel* driveValues, const MultimeterLabels& labels,
                                 const MultimeterDriveFacts& facts, MultimeterCatalog& catalog);

// Fills the empty popup menu `popup` with the category submenus, by position,
// and appends every catalog entry to its category's submenu as a plain item
// (text = name, id = command id). The motor type is read again for the torque
// submenu. An entry whose category has no submenu gets no item.
void BuildSignalMenu(IPellix* pellix, const MultimeterCatalog& catalog, bool pwmInput, bool engineeringMode,
                     CMenu& popup);

// The unit with a decade prefix: 'M', 'k', ' ', 'm' or 'u'. A unit that has a
// prefix of its own ("mm", "km/s", "kNm") moves it; "cm" and "cm/s" become
// metres; any other unit loses one leading blank and takes the prefix as it
// is. The result is the prefix character followed by the unit.
std::string FormatScaledUnit(char prefix, const std::string& unit);

// Raises a value just below a decade boundary across it (999.9997 becomes
// 1000.0002), so that the display and the automatic scale agree on the
// decade. Negative values stay as they are.
double NudgeToDecade(double value);

// The automatic decade of a value: its divisor and the label of the unscaled
// unit (the middle scale label) with the decade's prefix.
struct AutoScaleResult {
    double divisor = 1.0;
    std::string label;
};
AutoScaleResult AutoScale(double value, const std::string& unscaledLabel);

// The prefixes of the five scales (0 mega, 1 kilo, 2 one, 3 milli, 4 micro)
// and their divisors.
constexpr char kScalePrefixes[5] = {'M', 'k', ' ', 'm', 'u'};
constexpr double kScaleDivisors[5] = {1000000.0, 1000.0, 1.0, 0.001, 0.000001};

// The offset code an analog input adds to its value (inputs 1 to 4), else 0.
int32_t OffsetCodeFor(int32_t code);

}  // namespace kv_scope
