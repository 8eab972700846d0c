#pragma once

// What the CANopen device configuration export needs of the parameter store:
// its lock, its blocks by index, the unit scaling, the firmware version text
// that picks each block's layout, the CANopen type definitions and the few
// texts of the file's header. The store implements this interface; the
// export reaches nothing else of it.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "server/params/ParameterData.h"
#include "server/params/UnitScalingTable.h"

class IDcfExportSource {
public:
    // CANopen object index -> (type-definition number, name).
    using TypeDefinitions = std::map<uint32_t, std::pair<uint32_t, std::string>>;

    virtual ~IDcfExportSource() = default;

    // Guards every block value and the store's tables; the export holds it
    // while it reads them and releases it before it writes the file.
    virtual std::recursive_mutex& StoreLock() const = 0;

    // Blocks by block index; null for an empty slot.
    virtual uint32_t BlockSlotCount() const = 0;
    virtual CParameterData* BlockAt(uint32_t index) = 0;
    virtual UnitScalingTable UnitScaling() const = 0;

    // The firmware version text of the connected drive; empty before a
    // drive was identified.
    virtual std::string CurrentVersionText() const = 0;
    virtual const TypeDefinitions& GetTypeDefinitions() const = 0;

    // Texts of the header sections.
    virtual std::string GetProductName() const = 0;
    virtual std::string GetDriveAddressText() const = 0;
    virtual std::string GetBaudRateText() const = 0;
    virtual std::string GetDriveName() const = 0;
};
