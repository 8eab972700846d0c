/*
 * Computes a 16-bit checksum one byte at a time from a table of 256 remainders built at compile
 * time. Two such tables exist, and one atomic pointer selects the table for every CCRC object,
 * which holds no state of its own. Both Compute functions load that pointer once and feed each
 * byte to Step.
 */
#include "server/crc/CRC.h"

#include <array>
#include <atomic>

#include "server/guard/GuardValues.h"

namespace {

using CrcTable = std::array<std::uint16_t, 256>;

constexpr std::uint16_t kPolynomial = 0x1021;

constexpr CrcTable MakeTable(bool variant)
{
    CrcTable table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i << 8);
        // Divides the index, placed in the high byte, by the polynomial bit by bit. For i = 1, c
        // starts at 0x0100, reaches 0x8000 after seven shifts, and the eighth drops the top bit
        // and leaves 0x1021.
        for (int bit = 0; bit < 8; ++bit)
            c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ kPolynomial : (c << 1));
        table[i] = c;
    }
    if (variant)
        table[qvx::guard::kCrcVariantTableIndex] = qvx::guard::kCrcVariantTableValue;
    return table;
}

// Two immutable tables; the module-wide choice between them is one atomic
// pointer, so a checksum running on another thread sees either table whole.
constexpr CrcTable kStandardTable = MakeTable(false);
constexpr CrcTable kVariantTable = MakeTable(true);

static_assert(kStandardTable[0] == 0x0000 && kStandardTable[1] == 0x1021 && kStandardTable[2] == 0x2042 &&
              kStandardTable[255] == 0x1EF0);
static_assert(kStandardTable[qvx::guard::kCrcVariantTableIndex] != qvx::guard::kCrcVariantTableValue,
              "the variant must change its entry");

std::atomic<const CrcTable*> g_activeTable{&kStandardTable};

inline std::uint16_t Step(const CrcTable& table, std::uint16_t c, std::uint8_t b)
{
    // The cast drops the bits shifted above 16. From c = 0 the byte 0x01 gives table[1] = 0x1021;
    // a following 0x00 gives 0x2100 ^ table[0x10], which is 0x3331.
    return static_cast<std::uint16_t>((c << 8) ^ table[((c >> 8) ^ b) & 0xFF]);
}

}  // namespace

CCRC::~CCRC() = default;

std::uint16_t CCRC::Compute(const std::uint8_t* buffer, std::int32_t length) const
{
    // Loaded once for the whole run: a switch made meanwhile cannot mix entries of both tables in
    // one checksum.
    const CrcTable& table = *g_activeTable.load(std::memory_order_acquire);
    std::uint16_t c = 0;
    for (std::int32_t i = 0; i < length; ++i)
        c = Step(table, c, buffer[i]);
    return c;
}

std::uint16_t CCRC::ComputeOverList(std::list<std::uint8_t> bytes) const
{
    const CrcTable& table = *g_activeTable.load(std::memory_order_acquire);
    std::uint16_t c = 0;
    for (std::uint8_t b : bytes)
        c = Step(table, c, b);
    return c;
}

void SelectCrcTableVariant(bool variant)
{
    g_activeTable.store(variant ? &kVariantTable : &kStandardTable, std::memory_order_release);
}

bool IsCrcTableVariantSelected()
{
    return g_activeTable.load(std::memory_order_acquire) == &kVariantTable;
}
