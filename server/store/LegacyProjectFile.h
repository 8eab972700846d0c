#pragma once

// The fixed-width project file: a binary header of fixed-size fields, the
// raw byte images of the parameter blocks, then three firmware version
// texts. No line ends and no character translation.
//
//   offset  size  field
//        0    32  version text (NUL padded)
//       32  10x5  ten power-board ratings, each "% 5u"
//       82     1  shunt configuration, one digit
//       83    32  control-board name
//      115    32  power-board name
//      147   216  auto-commutation record (missing in older files)
//      363     5  "[End]"
//      368     n  block images, one after the other, no separators
//    368+n    96  boot-loader, FPGA and main firmware version texts
//                 (missing in older files)
//
// The field widths cannot hold every value: a number above 99999, a shunt
// configuration above 9 and a text over 32 bytes are cut when encoded, and
// every cut is reported. Decoding refuses a file that ends inside a field
// or whose number fields hold anything but blanks followed by digits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "server/projectfiles/KdfProjectLayout.h"

class CLegacyProjectFile {
public:
    static constexpr std::size_t kTextSize = 32;
    static constexpr std::size_t kNumberSize = 5;
    static constexpr std::size_t kRatingCount = kdf::kRatingKeys.size();
    static constexpr std::size_t kAutoCommutationSize = 216;
    // The header up to "[End]" without the auto-commutation record, and with it.
    static constexpr std::size_t kShortHeaderSize = kTextSize + kRatingCount * kNumberSize + 1 + 2 * kTextSize + 5;
    static constexpr std::size_t kHeaderSize = kShortHeaderSize + kAutoCommutationSize;
    static constexpr std::size_t kTrailerSize = 3 * kTextSize;

    using AutoCommutationRecord = std::array<uint8_t, kAutoCommutationSize>;

    struct FirmwareTexts {
        std::string bootLoader;
        std::string fpga;
        std::string main;
    };

    std::string versionText;
    // The ten ratings (in the order of kdf::kRatingKeys) and the two board
    // names; decoding also sets the external-shunt flag.
    KdfProjectHeader header;
    uint32_t shuntConfiguration = 0;                       // 0 to 3
    std::optional<AutoCommutationRecord> autoCommutation;  // always written; older files lack it
    std::vector<uint8_t> blockImages;
    std::optional<FirmwareTexts> firmwareTexts;  // written as empty texts when missing

    // The file's bytes. Each field cut to its width adds a line to `report`.
    std::vector<uint8_t> Encode(std::string& report) const;

    // The version text at the start of a file, or nothing when the bytes end
    // inside it.
    static std::optional<std::string> DecodeVersionText(std::span<const uint8_t> bytes);

    // Takes every field from the bytes of a file whose block images hold
    // `imageSize` bytes. False, with the reasons in `report`, when the
    // bytes end inside a field or a number field is not a number; the
    // fields are then partly set and mean nothing.
    bool Decode(std::span<const uint8_t> bytes, std::size_t imageSize, std::string& report);
};
