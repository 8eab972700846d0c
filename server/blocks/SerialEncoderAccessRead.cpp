/*
 * Describes a read-only-by-method block of a status word, a word count and nine data words, with
 * layouts that differ by level. CParameterData gets the tables from the constructor, and
 * GetReadWords hands the data words out as 16-bit values.
 */
#include "server/blocks/SerialEncoderAccessRead.h"

#include <algorithm>

#include "server/params/ParameterTables.h"

namespace {
namespace serial_encoder_access_read {

using B = CSerialEncoderAccessRead;

// Data word k has id 0x6A0002 + k, so 0x6A000A is word 8. The array index and the id have to move
// together.
constexpr MemberDecl kMembers[] = {
    {0x6A0000, wire::kU16, wire::kU16, Member<&B::status>},
    {0x6A0001, wire::kU16, wire::kU16, Member<&B::wordCount>},
    {0x6A0002, wire::kU16, wire::kU16, MemberAt<&B::dataWords>(0)},
    {0x6A0003, wire::kU16, wire::kU16, MemberAt<&B::dataWords>(1)},
    {0x6A0004, wire::kU16, wire::kU16, MemberAt<&B::dataWords>(2)},
    {0x6A0005, wire::kU16, wire::kU16, MemberAt<&B::dataWords>(3)},
    {0x6A0006, wire::kU16, wire::kU16, MemberAt<&B::dataWords>(4)},
    {0x6A0007, wire::kU16, wire::kU16, MemberAt<&B::dataWords>(5)},
    {0x6A0008, wire::kU16, wire::kU16, MemberAt<&B::dataWords>(6)},
    {0x6A0009, wire::kU16, wire::kU16, MemberAt<&B::dataWords>(7)},
    {0x6A000A, wire::kU16, wire::kU16, MemberAt<&B::dataWords>(8)},
};

// Level 37 knows the status word but gives the block no address.
constexpr auto kLevel37 = MakeLayout(Row().Object(0, 0).Access(1), {
                                                                       Row(0x6A0000).Sub(0),
                                                                   });

constexpr LayoutRow kCommon = Row().Object(0x20DA, 0xDA).Access(1);

// Status, count and the first three data words; the rows after it add words 3 to 8, eleven fields
// in all.
constexpr LayoutRow kFiveFields[] = {
    Row(0x6A0000), Row(0x6A0001), Row(0x6A0002), Row(0x6A0003), Row(0x6A0004),
};
constexpr LayoutRow kSixMoreWords[] = {
    Row(0x6A0005), Row(0x6A0006), Row(0x6A0007), Row(0x6A0008), Row(0x6A0009), Row(0x6A000A),
};

constexpr auto kLevel38 = MakeLayout(kCommon, kFiveFields);
constexpr auto kLevel44 = MakeLayout(kCommon, JoinRows(kFiveFields, kSixMoreWords));

// The field set does not simply grow: 45 goes back to the five fields and 52 brings the eleven
// again, so neither entry is redundant.
constexpr LayoutLevel kLevels[] = {{37, kLevel37}, {38, kLevel38}, {44, kLevel44}, {45, kLevel38}, {52, kLevel44}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace serial_encoder_access_read
}  // namespace

CSerialEncoderAccessRead::CSerialEncoderAccessRead() : CParameterData(serial_encoder_access_read::kTables) {}

// Copies at most kDataWords words and returns how many, so a larger count leaves the rest of the
// caller's buffer unwritten. The wordCount member is not consulted.
std::size_t CSerialEncoderAccessRead::GetReadWords(uint16_t* words, std::size_t count) const
{
    const std::size_t n = std::min(count, kDataWords);
    for (std::size_t k = 0; k < n; ++k)
        words[k] = static_cast<uint16_t>(dataWords[k] & 0xFFFF);
    return n;
}
