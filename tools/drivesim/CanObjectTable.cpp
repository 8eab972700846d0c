#include "tools/drivesim/CanObjectTable.h"

#include <algorithm>

#include "tools/drivesim/DriveProfile.h"

namespace drivesim {

namespace {
namespace can_object_table {

// Blocks read and written in one transfer: the operational mode, the control
// board, the store and restore commands, the stored user parameters (their
// names and words, sealed by one checksum), the encoder and motor data, the
// user units and the set-up software's data (sealed too), the control-loop
// configuration, the waveform generator, a fault record, the serial
// encoder's command, and the motion-engine script area's 256-byte window
// (one field the catalog tells as two halves).
constexpr std::uint16_t kWholeObjects[] = {0x2081, 0x208C, 0x2009, 0x200A, 0x200B, 0x20E5, 0x20E3, 0x20E4,
                                           0x20E2, 0x20E1, 0x20D0, 0x20C0, 0x209C, 0x20C9, 0x20D9, 0x20DE};

}  // namespace can_object_table
}  // namespace

bool TravelsWhole(std::uint16_t object)
{
    return std::find(std::begin(can_object_table::kWholeObjects), std::end(can_object_table::kWholeObjects), object) !=
           std::end(can_object_table::kWholeObjects);
}

std::optional<std::uint16_t> ProfileBlockOf(std::uint16_t object)
{
    // Identity blocks sit at 0x2000 plus their serial index.
    constexpr std::uint16_t kProfileBlocks[] = {
        DriveProfile::kAmplifierEnableIndex, DriveProfile::kOperationalModeIndex, DriveProfile::kControlBoardIndex,
        DriveProfile::kFirmwareIndex,        DriveProfile::kPowerBoardIndex,      DriveProfile::kNextGearRatioIndex,
    };
    for (const std::uint16_t serialIndex : kProfileBlocks)
        if (object == 0x2000 + serialIndex)
            return serialIndex;
    return std::nullopt;
}

namespace {
namespace can_object_table {

// The CiA 301 PDO objects: the communication parameters of receive PDOs 1
// to 26 (0x1400 on) and transmit PDOs 1 to 26 (0x1800 on), COB-ID at
// sub-index 1 and transmission type at 2; the mappings of RPDO 1 (0x1600)
// and TPDO 1 (0x1A00) with 16 entries and of TPDO 26 (0x1A19) with 8, the
// count at sub-index 0. Then the TPDO event timers, the TPDO change events
// and the CANopen settings the drive keeps in objects of its own.
void AddPdoObjects(std::vector<CanOwnObject>& objects)
{
    for (std::uint16_t n = 0; n < 26; ++n)
        for (const std::uint16_t base : {std::uint16_t{0x1400}, std::uint16_t{0x1800}}) {
            objects.push_back({static_cast<std::uint16_t>(base + n), 1, 4});
            objects.push_back({static_cast<std::uint16_t>(base + n), 2, 1});
        }
    const struct {
        std::uint16_t index;
        std::uint8_t entries;
    } mappings[] = {{0x1600, 16}, {0x1A00, 16}, {0x1A19, 8}};
    for (const auto& m : mappings) {
        objects.push_back({m.index, 0, 1});
        for (std::uint8_t s = 1; s <= m.entries; ++s)
            objects.push_back({m.index, s, 4});
    }
    for (const std::uint16_t timer : {0x2120, 0x2121, 0x2123, 0x2124})
        objects.push_back({timer, 0, 4});
    for (const std::uint16_t change :
         {0x2130, 0x2131, 0x2132, 0x2140, 0x2141, 0x2142, 0x2144, 0x2145, 0x2146, 0x2150, 0x2151, 0x2152})
        objects.push_back({change, 0, 4});
    objects.push_back({0x2153, 0, 2});  // value reached: direction
    const CanOwnObject settings[] = {
        {0x607A, 0, 4},        // target position
        {0x60FF, 0, 4},        // target velocity
        {0x6071, 0, 2},        // target torque
        {0x6077, 0, 2, true},  // torque actual value
        {0x6064, 0, 4, true},  // position actual value
        {0x606C, 0, 4, true},  // velocity actual value
        {0x6081, 0, 4},        // profile velocity
        {0x6083, 0, 4},        // profile acceleration
        {0x6084, 0, 4},        // profile deceleration
        {0x100B, 0, 1},        // node id
        {0x2100, 0, 2},        // bit rate in kbit/s
        {0x100C, 0, 2},        // guard time
        {0x100D, 0, 1},        // life time factor
        {0x2111, 0, 2},        // the drive's options word
        {0x60C2, 1, 1},        // interpolation period: mantissa
        {0x60C2, 2, 1},        // exponent
    };
    objects.insert(objects.end(), std::begin(settings), std::end(settings));
    // The options object: its sub-indexes follow the serial sub-indexes.
    for (std::uint8_t s = 1; s <= 12; ++s)
        objects.push_back({0x20E6, s, 2});
}

std::vector<CanOwnObject> MakeOwnObjects()
{
    std::vector<CanOwnObject> objects = {
        {0x1000, 0, 4, true},  // device type
        {0x1001, 0, 1, true},  // error register
        {0x1017, 0, 2},        // producer heartbeat time in ms, 0: none
        {0x1018, 0, 1, true},  // identity: the highest sub-index
        {0x1018, 1, 4, true},  // vendor id
        {0x1018, 2, 4, true},  // product code
        {0x1018, 3, 4, true},  // revision number
        {0x1018, 4, 4, true},  // serial number
        {0x6040, 0, 2},        // control word
        {0x6041, 0, 2, true},  // status word
        {0x6060, 0, 1},        // modes of operation
        {0x6061, 0, 1, true},  // modes of operation display
        {0x60C4, 1, 4},        // interpolation buffer: maximum size
        {0x60C4, 2, 4},        // actual size
        {0x60C4, 3, 1},        // organisation
        {0x60C4, 4, 2},        // position
        {0x60C4, 5, 1},        // size of data record
        {0x60C4, 6, 1},        // buffer clear
    };
    AddPdoObjects(objects);
    return objects;
}

}  // namespace can_object_table
}  // namespace

bool DriveHasModeOfOperation(std::int8_t mode)
{
    if (mode < 0)
        return true;
    switch (mode) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        return true;
    default:
        return false;
    }
}

const std::vector<CanOwnObject>& CanOwnObjects()
{
    static const std::vector<CanOwnObject> objects = can_object_table::MakeOwnObjects();
    return objects;
}

}  // namespace drivesim
