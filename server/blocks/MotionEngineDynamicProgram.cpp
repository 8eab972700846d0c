/*
 * Holds a motion engine program as 16-bit words and maps them to object 0x20CA from level 49.
 * LoadProgramWords fills the words from a byte list and removes what it used, so a long program
 * can be passed on in portions by repeated calls. Loading changes only the words in memory; it
 * does not itself write to the drive.
 */
#include "server/blocks/MotionEngineDynamicProgram.h"

#include "server/params/ParameterTables.h"

namespace {
namespace motion_engine_dynamic_program {

using B = CMotionEngineDynamicProgram;

// The low part of an id is the word index in hexadecimal, so 0x73001B is word 27.
constexpr MemberDecl kMembers[] = {
    {0x730000, wire::kU16, wire::kU16, MemberAt<&B::programWords>(0)},
    {0x730001, wire::kU16, wire::kU16, MemberAt<&B::programWords>(1)},
    {0x730002, wire::kU16, wire::kU16, MemberAt<&B::programWords>(2)},
    {0x730003, wire::kU16, wire::kU16, MemberAt<&B::programWords>(3)},
    {0x730004, wire::kU16, wire::kU16, MemberAt<&B::programWords>(4)},
    {0x730005, wire::kU16, wire::kU16, MemberAt<&B::programWords>(5)},
    {0x730006, wire::kU16, wire::kU16, MemberAt<&B::programWords>(6)},
    {0x730007, wire::kU16, wire::kU16, MemberAt<&B::programWords>(7)},
    {0x730008, wire::kU16, wire::kU16, MemberAt<&B::programWords>(8)},
    {0x730009, wire::kU16, wire::kU16, MemberAt<&B::programWords>(9)},
    {0x73000A, wire::kU16, wire::kU16, MemberAt<&B::programWords>(10)},
    {0x73000B, wire::kU16, wire::kU16, MemberAt<&B::programWords>(11)},
    {0x73000C, wire::kU16, wire::kU16, MemberAt<&B::programWords>(12)},
    {0x73000D, wire::kU16, wire::kU16, MemberAt<&B::programWords>(13)},
    {0x73000E, wire::kU16, wire::kU16, MemberAt<&B::programWords>(14)},
    {0x73000F, wire::kU16, wire::kU16, MemberAt<&B::programWords>(15)},
    {0x730010, wire::kU16, wire::kU16, MemberAt<&B::programWords>(16)},
    {0x730011, wire::kU16, wire::kU16, MemberAt<&B::programWords>(17)},
    {0x730012, wire::kU16, wire::kU16, MemberAt<&B::programWords>(18)},
    {0x730013, wire::kU16, wire::kU16, MemberAt<&B::programWords>(19)},
    {0x730014, wire::kU16, wire::kU16, MemberAt<&B::programWords>(20)},
    {0x730015, wire::kU16, wire::kU16, MemberAt<&B::programWords>(21)},
    {0x730016, wire::kU16, wire::kU16, MemberAt<&B::programWords>(22)},
    {0x730017, wire::kU16, wire::kU16, MemberAt<&B::programWords>(23)},
    {0x730018, wire::kU16, wire::kU16, MemberAt<&B::programWords>(24)},
    {0x730019, wire::kU16, wire::kU16, MemberAt<&B::programWords>(25)},
    {0x73001A, wire::kU16, wire::kU16, MemberAt<&B::programWords>(26)},
    {0x73001B, wire::kU16, wire::kU16, MemberAt<&B::programWords>(27)},
};

// No scale is given because the words are program data, not measured quantities. A word added to
// kMembers needs a row here too.
constexpr auto kLevel49 = MakeLayout(
    Row().Object(0x20CA, 0xCA).Access(3),
    {
        Row(0x730000), Row(0x730001), Row(0x730002), Row(0x730003), Row(0x730004), Row(0x730005), Row(0x730006),
        Row(0x730007), Row(0x730008), Row(0x730009), Row(0x73000A), Row(0x73000B), Row(0x73000C), Row(0x73000D),
        Row(0x73000E), Row(0x73000F), Row(0x730010), Row(0x730011), Row(0x730012), Row(0x730013), Row(0x730014),
        Row(0x730015), Row(0x730016), Row(0x730017), Row(0x730018), Row(0x730019), Row(0x73001A), Row(0x73001B),
    });

constexpr LayoutLevel kLevels[] = {{49, kLevel49}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace motion_engine_dynamic_program
}  // namespace

CMotionEngineDynamicProgram::CMotionEngineDynamicProgram() : CParameterData(motion_engine_dynamic_program::kTables) {}

void CMotionEngineDynamicProgram::ClearProgram()
{
    // The loop variable must be a reference, or only copies would be zeroed.
    for (uint32_t& word : programWords)
        word = 0;
}

// Takes up to kProgramWords words, low byte first, from the front of the list. Bytes 34 12 78 in
// hexadecimal become the words 0x1234 and 0x0078, and the list ends up empty. It returns true even
// for an empty list, which leaves the program all zero, so callers must look at the list size to
// see whether bytes remain.
bool CMotionEngineDynamicProgram::LoadProgramWords(ByteList& bytes)
{
    // Clearing first keeps words of an earlier, longer program from surviving behind a shorter
    // one.
    ClearProgram();
    std::size_t taken = 0;
    for (uint32_t k = 0; k < kProgramWords && taken < bytes.size(); ++k) {
        uint32_t word = bytes[taken++];
        // An odd last byte has no partner, so its word keeps a high byte of 0.
        if (taken < bytes.size())
            word |= static_cast<uint32_t>(bytes[taken++]) << 8;
        programWords[k] = word;
    }
    // Erasing once after the loop moves the remaining bytes only one time. The count cannot exceed
    // the list size, because each read is checked first.
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    return true;
}
