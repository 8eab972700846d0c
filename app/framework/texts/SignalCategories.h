#pragma once

// The catalog of drive signals that the oscilloscope, the multimeter, the I/O
// views and the sequence editor offer: sixteen categories and, for fifteen
// of them, a table of signal records. Unlike the other text tables the
// catalog is written at run time (unit texts, one name, one kind, the flags),
// on the user-interface thread only; records handed out stay valid for the
// whole program.

#include <array>
#include <cstdint>
#include <span>
#include <string>

// One category; its position in the table is its id.
struct SignalCategory {
    int32_t id;
    std::string name;
    uint8_t flagA;
    uint8_t shown;  // 1: the category is offered
};

// How a signal's values are converted for display.
enum SignalDisplayKind : int32_t {
    kSignalPlain = 0,
    kSignalAngle = 1,
    kSignalPosition = 2,
    kSignalVelocity = 3,
    kSignalForce = 4,  // torque or force, through the working user unit
    kSignalTemperature = 5,
};

// One signal. The id is unique over the catalog; 0 means none.
struct SignalInfo {
    int32_t id;
    std::string name;
    std::string unit;
    int32_t kind;
    uint8_t flag1;
    uint8_t available;   // offered as a source
    uint8_t capturable;  // offered as a capture source
};

inline constexpr int SignalCategoryCount = 16;
// Signals per category, by category id; category 0 stands for no signal.
inline constexpr std::array<int, SignalCategoryCount> SignalCategoryCounts{0,  15, 8, 7, 9, 10, 1, 3,
                                                                           18, 1,  2, 8, 1, 1,  2, 5};
inline constexpr int SignalCount = 91;

std::array<SignalCategory, SignalCategoryCount>& SignalCategoryTable();

// Unit texts the records start with.
inline constexpr char UnitTextCounts[] = "cnt";
inline constexpr char UnitTextAmperes[] = "A";
inline constexpr char UnitTextVolts[] = "V";
inline constexpr char UnitTextValue[] = "Value";
inline constexpr char UnitTextEmpty[] = "";

// The user-unit labels, empty at start; the catalog refresh sets them from
// the user-units translation.
std::string& PositionUnitLabel();
std::string& VelocityUnitLabel();
std::string& MotorVelocityUnitLabel();
std::string& TemperatureUnitLabel();

// The force-or-torque word of a rotary and of a linear motor.
inline constexpr char RotaryForceWord[] = "Torque";
inline constexpr char LinearForceWord[] = "Force";

class SignalCategories {
public:
    // The first record with this id, searching categories 1 to 15 in order;
    // null for 0 and for an id no record has.
    static SignalInfo* GetSignal(int32_t id);
    // A category by id; null outside 0 to 15.
    static SignalCategory* GetCategory(int category);
    // The signal table of a category; empty for category 0 and outside 0 to 15.
    static std::span<SignalInfo> GetSignals(int category);
};
