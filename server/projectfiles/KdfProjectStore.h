#pragma once

// What the text project reader and writer need of the parameter store: its
// blocks by index, the version texts and layouts, the records a project
// carries besides the blocks, and a scratch copy to read a project into.
// The store implements this interface; the reader and writer reach nothing
// else of it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "server/params/ParameterData.h"
#include "server/params/UnitScalingTable.h"

// The bytes of the auto-commutation record as a project holds them: the
// record's 216 bytes, little-endian, then the one byte the store keeps
// after it.
inline constexpr std::size_t kAutoCommutationSize = 216;
using AutoCommutationBytes = std::array<uint8_t, kAutoCommutationSize + 1>;

// The power board ratings and board names of a project's header.
struct KdfProjectHeader {
    uint32_t ratedPeakCurrent = 0;
    uint32_t ratedContinuousCurrent = 0;
    uint32_t busOverVoltage = 0;
    uint32_t busUnderVoltage = 0;
    uint32_t maxSwitchingFrequency = 0;
    uint32_t ratedShuntPower = 0;
    uint32_t internalShuntResistance = 0;
    uint32_t internalShuntInductance = 0;
    uint32_t maxShuntFrequency = 0;
    uint32_t internalShuntMaxContinuousCurrent = 0;
    uint8_t externalShunt = 0;  // bit 1 of the project's shunt configuration
    std::string controlBoardName;
    std::string powerBoardName;
};

class IKdfProjectStore {
public:
    // Block indexes the reader and writer treat on their own.
    static constexpr uint32_t kPowerBoardBlock = 0x19;
    static constexpr uint32_t kControlBoardBlock = 0x23;
    static constexpr uint32_t kFirmwareValuesBlock = 0x2C;
    static constexpr uint32_t kWaveformGeneratorBlock = 0x2E;
    static constexpr uint32_t kFunctionalityBlock = 0x4E;

    virtual ~IKdfProjectStore() = default;

    // A second store that holds what the store holds of a project: every
    // block's values (CParameterData::CopyValuesFrom), the members without
    // an id that a project sets (the power board's internal shunt
    // inductance, the firmware values' motion engine numbers), the scale
    // cells, the version texts with the layouts they select, and the
    // records below. A project is read into it.
    virtual std::unique_ptr<IKdfProjectStore> CloneForProject() const = 0;
    // Such a copy of the store as `prepare` leaves it: `prepare` changes the
    // store in place and the copy is taken in the same hold of the store's
    // lock, so that no reply is unpacked into the store between the two.
    // `prepare` neither calls the link nor waits.
    virtual std::unique_ptr<IKdfProjectStore> CloneAfter(const std::function<void(IKdfProjectStore&)>& prepare)
    {
        const std::unique_lock<std::recursive_mutex> lock = LockValues();
        prepare(*this);
        return CloneForProject();
    }
    // Takes the same over from such a copy once it holds a whole project;
    // the store's references keep pointing into the store itself.
    virtual void AdoptProject(IKdfProjectStore& copy) = 0;

    // Blocks by block index; null for an empty slot.
    virtual uint32_t BlockSlotCount() const = 0;
    virtual CParameterData* BlockAt(uint32_t index) = 0;
    virtual UnitScalingTable UnitScaling() const = 0;

    // Selects every block's layout for a firmware version text; negative
    // when the text names no known firmware.
    virtual int32_t ApplyFirmwareVersion(const std::string& text, bool forceSerial) = 0;
    // The version text the store's layouts were last chosen by.
    virtual std::string GetCurrentVersionText() const = 0;
    // A version text of the newest firmware level the store knows, for a
    // project that names no version of its own and a store that never
    // applied one.
    virtual std::string GetNewestVersionText() const = 0;
    // The open project's version text; empty when none was opened.
    virtual std::string GetProjectVersionText() const = 0;
    virtual void SetProjectVersionText(const std::string& text) = 0;
    // The fourth number of the project's numeric version.
    virtual void SetProjectConfigurationWord(uint32_t word) = 0;
    // Converts the values from the project's version to the target's; 0
    // when a step failed.
    virtual int32_t MigrateProjectData(const std::string& projectText, const std::string& targetText) = 0;

    // The header values of the project last read.
    virtual void SetProjectHeader(const KdfProjectHeader& header) = 0;
    virtual AutoCommutationBytes GetAutoCommutation() const = 0;
    // Also marks the record as taken from a project.
    virtual void SetAutoCommutation(const AutoCommutationBytes& bytes) = 0;
    // The host library settings text.
    virtual void SetLibrarySettings(const std::string& text) = 0;
    // The server-wide spooler polling interval in milliseconds.
    virtual void SetSpoolerPollingInterval(int32_t milliseconds) = 0;
    // 0 once a text project is open (1 stands for the fixed-width format).
    virtual void SetProjectFormat(uint32_t format) = 0;
    // The drive-mode flags: 1 velocity, 2 torque, 4 position.
    virtual uint32_t GetDriveModeFlags() const { return 1; }
    // Held while the corrections before a save change the store's values
    // in place, so that no reply is unpacked into a block meanwhile. A
    // store no other thread reaches needs no lock.
    virtual std::unique_lock<std::recursive_mutex> LockValues() { return {}; }
};

// The block at a slot as its own class; null for an empty slot or another
// class.
template <class Block>
Block* KdfBlockOf(IKdfProjectStore& store, uint32_t index)
{
    return dynamic_cast<Block*>(store.BlockAt(index));
}
