#pragma once
// A drive on an EtherCAT network, on its serial link: the identity of its
// firmware (variant 4 of the numeric version, a firmware text that names
// the EtherCAT family) and the PDO blocks that firmware carries. The
// EtherCAT firmware maps one PDO each way, RPDO 1 and TPDO 1, sixteen
// mapping words each, in its PDO mapping block (serial index 0xEA), laid
// out by the family's level; its TPDO timer and change blocks are gone at
// those levels. A mapping word is the CANopen mapping entry: object index
// << 16 | sub-index << 8 | length in bits.
//
// The images and the drive's default mapping come from the simulator's own
// tables (BlockCatalog.h, DriveProfile.h), never from the server's.

#include <cstdint>
#include <vector>

#include "tools/drivesim/DriveProfile.h"

namespace drivesim {

class DriveSimulator;

struct EtherCatProfile {
    static constexpr std::uint16_t kVariant = 4;
    static constexpr std::uint16_t kPdoMappingIndex = 0xEA;
    static constexpr std::size_t kMappingWords = 16;

    // Mapping words of the drive's own objects.
    static constexpr std::uint32_t kControlWord = 0x60400010;
    static constexpr std::uint32_t kTargetPosition = 0x607A0020;
    static constexpr std::uint32_t kTargetVelocity = 0x60FF0020;
    static constexpr std::uint32_t kTargetCurrent = 0x60710010;
    static constexpr std::uint32_t kStatusWord = 0x60410010;
    static constexpr std::uint32_t kActualPosition = 0x60640020;
    static constexpr std::uint32_t kActualVelocity = 0x606C0020;
    static constexpr std::uint32_t kActualCurrent = 0x60770010;
    // The states of the digital inputs (block 0x23, object 0x2023, one word).
    static constexpr std::uint32_t kDigitalInputs = 0x20230110;

    // The EtherCAT firmware of version 2304: feature level 54, family level
    // 23.
    EtherCatProfile();
    // The EtherCAT firmware of another version number, with the feature and
    // family levels the server's table gives that number and family 4. Its
    // text, "QVX300 <version>.0 4", names the version and the family; the
    // numeric version words say the same.
    EtherCatProfile(std::uint16_t version, std::uint32_t featureLevel, std::uint32_t familyLevel);

    // The user bits: the virtual outputs of the amplifier enable block
    // (object 0x2001), its last field at the identity's feature level; 0
    // when that firmware has none.
    std::uint32_t UserBitsWord() const;

    // The PDO mapping block's image at the identity's family level, with
    // the two mappings below; empty when that family has no such block.
    std::vector<std::uint8_t> PdoMappingImage() const;

    // The identity's blocks (DriveProfile::Apply), then the PDO mapping
    // block.
    void Apply(DriveSimulator& drive) const;

    // The mapping words a simulator's PDO mapping block holds for RPDO 1
    // (transmit false) or TPDO 1, as many as its count says (at a family
    // level without counts: up to the first empty word); empty when it has
    // no such block.
    std::vector<std::uint32_t> MappingOf(const DriveSimulator& drive, bool transmit) const;

    DriveProfile identity;
    // RPDO 1 and TPDO 1 as the drive leaves the factory, at most 16 words
    // each.
    std::vector<std::uint32_t> receiveMapping;
    std::vector<std::uint32_t> transmitMapping;
};

}  // namespace drivesim
