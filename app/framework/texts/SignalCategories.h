#pragma once

// The catalog of drive signals that the oscilloscope, the multimeter, the I/O
// views and the sequence editor offer: sixteen categories and, for fifteen
// of them, a table of signal records. Unlike the other text tables the
// catalog is written at run time (unit texts, one name, one kind, the flags),
// on the user-interface thread only; records handed out stay valid for the
// whole program.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/model/transfer/ITransferSubscriber.h"

namespace qvx_drive {
class DriveModel;
class TransferManager;
}  // namespace qvx_drive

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

// The user-unit labels a refresh writes into the label slots, as the
// application's user-units translation gives them.
struct SignalUnitLabels {
    std::string position;
    std::string velocity;
    std::string motorVelocity;
    std::string temperature;
};

class SignalCategories {
public:
    // Refreshes the catalog after reads and writes of the drive
    // configuration (13), feedback (18), motor (26) and working units (50);
    // after a write it first reloads the signal settings (38) from the drive
    // and copies them over the edited values. At most one lives: a new one
    // replaces the old, and either the catalog or the transfer manager
    // (when it ends) deletes it.
    class ProjectSubscriber : public qvx_drive::ITransferSubscriber {
    public:
        ProjectSubscriber(qvx_drive::TransferManager* manager, std::function<void()> refresh);
        ProjectSubscriber(const ProjectSubscriber&) = delete;
        ProjectSubscriber& operator=(const ProjectSubscriber&) = delete;
        // Leaves the manager's list and clears the catalog's pointer.
        ~ProjectSubscriber() override;

        bool ApproveChange(int classNumber) override;
        bool TransferWritten(int classNumber) override;
        bool TransferRead(int classNumber) override;

    private:
        qvx_drive::TransferManager* m_manager;
        std::function<void()> m_refresh;
    };

    // The first record with this id, searching categories 1 to 15 in order;
    // null for 0 and for an id no record has.
    static SignalInfo* FindSignal(int32_t id);
    // The same as FindSignal: the entry point of the other subsystems' editors.
    static SignalInfo* GetSignal(int32_t id);
    // A category by id; null outside 0 to 15.
    static SignalCategory* GetCategory(int category);
    // The signal table of a category; empty for category 0 and outside 0 to 15.
    static std::span<SignalInfo> GetSignals(int category);

    // Refreshes unit texts, kinds, the force-or-torque names and the flags
    // from the drive models, and writes the labels into the label slots.
    // Makes sure transfers 8, 13, 18, 26, 50 and 38 exist first, and only
    // then asks `labels` for the labels: the working units they come from
    // are read by those transfers. Without a manager or without both models
    // nothing changes.
    static void UpdateAvailability(const std::function<SignalUnitLabels()>& labels, qvx_drive::TransferManager* manager,
                                   qvx_drive::DriveModel* driveValues, qvx_drive::DriveModel* edited);
    // Replaces the project subscriber by a new one that runs `refresh` (the
    // application's UpdateAvailability call) and registers it with the
    // manager; without a manager the old one is only removed.
    static void Initialize(qvx_drive::TransferManager* manager, std::function<void()> refresh);
    // The project subscriber, null when none lives.
    static ProjectSubscriber* GetProjectSubscriber();
};
