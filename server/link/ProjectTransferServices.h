#pragma once
// What the connection probe and the two project transfers of the
// communication manager need beyond the per-message link services: the
// drive identity held in the store, the layout selection, the project-read
// and project-write iterations, the values a project write keeps or
// compares, and the reset of everything a previous connection left queued.
// The owning session implements it over its parameter store and firmware
// engine; the manager never touches a parameter block itself.
//
// Every operation runs on the caller's thread of the probe or transfer (a
// COM caller or the firmware engine's worker), never on the communication
// thread, and may take the store's lock inside.

#include <cstdint>
#include <string>

class IProjectTransferServices {
public:
    virtual ~IProjectTransferServices() = default;

    // Forgets what a previous connection left queued: the pending control
    // words of the amplifier enable block, the pending command words of the
    // store-parameters block, the point queues of the PVT data and CANopen
    // command blocks, the firmware engine's two version texts and the queued
    // image blocks of the firmware programming block.
    virtual void ResetForNewConnection() = 0;

    // The drive's main firmware version text as the control-board firmware
    // block holds it (0xFF bytes turned into NULs).
    virtual std::string GetFirmwareVersion() = 0;
    // Chooses every block's layout for the text: 1, or -1 when no version
    // could be recognised.
    virtual std::int32_t ApplyFirmwareVersion(const std::string& text) = 0;
    // The identification text to assume for the connected drive.
    virtual std::string GetDriveIdentification() = 0;
    // The version text of the open project (the drive's when none).
    virtual std::string GetProjectVersionText() = 0;
    // The value of the firmware configuration word (0x2C000C) kept when the
    // project was loaded.
    virtual std::uint32_t GetProjectConfigurationWord() = 0;

    // The id whose request reads the whole block `blockId`; 0 when the
    // block has no readable entry under the active layout.
    virtual std::uint32_t GetReadEntryId(std::uint32_t blockId) = 0;
    virtual std::uint32_t StartReadIteration() = 0;
    virtual std::uint32_t NextReadableBlock() = 0;
    virtual std::uint32_t StartWriteIteration() = 0;
    virtual std::uint32_t NextWritableBlock() = 0;
    // Whether the drive has a readable address for the id (the read
    // descriptor's address is not 0).
    virtual bool HasReadAddress(std::uint32_t id) = 0;

    // Cached values by parameter id; a failed access reads 0 or empty and
    // changes nothing.
    virtual std::int64_t GetIntValue(std::uint32_t id) = 0;
    virtual void SetIntValue(std::uint32_t id, std::int64_t value) = 0;
    virtual double GetDoubleValue(std::uint32_t id) = 0;
    virtual std::string GetTextValue(std::uint32_t id) = 0;
    virtual void SetTextValue(std::uint32_t id, const std::string& text) = 0;

    // Project preparation before a write.
    // The firmware programming block's pending mark: a firmware update is
    // writing the project back.
    virtual bool IsFirmwareBurnPending() = 0;
    virtual bool IsModeName(const std::string& firmwareText) = 0;
    virtual void PrepareProjectForWrite() = 0;
    virtual void RescaleValues(double projectValue, double driveValue) = 0;
    virtual void MigrateProjectData(const std::string& projectVersionText, const std::string& firmwareText) = 0;
};
