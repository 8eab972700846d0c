/*
 * Holds the drive's control word, second control word and virtual outputs, and sends changes of
 * the two control words in order. A change runs under the lock, and a copy of the changed word
 * joins that word's queue; the request sink is then asked for a write. When a message is packed,
 * it takes the oldest copy, so it carries the word as it was when requested, not as later changes
 * left it. With an empty queue the current word is packed. Without a sink, changes stay local.
 */
#include "server/blocks/AmplifierEnableData.h"

#include <algorithm>
#include <utility>

#include "server/blocks/ControlWordRequests.h"
#include "server/link/CommunicationManager.h"
#include "server/params/ParameterTables.h"

namespace {
namespace amplifier_enable_data {

// These flags are combined with a parameter id in the code passed to the sink, so they must not
// overlap the id's bits.
constexpr uint32_t kRequestAtFront = CCommunicationManager::kFrontOfQueue;
constexpr uint32_t kRequestUnmerged = CCommunicationManager::kNoMerge;

// Ids that name a whole word or a bit of one.
constexpr uint32_t kDisableId = 0x130000;           // bit 0 of the control word
constexpr uint32_t kHomingId = 0x130005;            // bit 5
constexpr uint32_t kQuickStopId = 0x130006;         // bit 6
constexpr uint32_t kControlWordId = 0x130017;       // the whole control word
constexpr uint32_t kDirectionInhibitId = 0x13001C;  // present from level 11, with bits 8 and 9

// Masks of the control word changes; those of the form 0x0000.... also clear
// bits 16 to 31.
constexpr uint32_t kLiftInhibit = 0x0000FF9C;      // clears bits 0, 1, 5, 6
constexpr uint32_t kLiftUserInhibit = 0x0000FFBC;  // clears bits 0, 1, 6
constexpr uint32_t kClearBits8And9 = 0x0000FCFF;
constexpr uint32_t kPositiveInhibit = 0x0400;
constexpr uint32_t kNegativeInhibit = 0x0800;
constexpr uint32_t kHomingBit = 0x0020;
constexpr uint32_t kQuickStopBit = 0x0040;

// ---- Layout tables -------------------------------------------------------

constexpr LayoutRow kCommon = Row().Object(0x2001, 0x01).Access(3).Section("Drive Parameters Section");

// Word 1, the control word.
constexpr LayoutRow Control(uint32_t id, uint32_t first, uint32_t last)
{
    return Row(id).Sub(1).Keys("Drive_Control").Range(0, 63).Bits(first, last);
}
constexpr LayoutRow Control(uint32_t id, uint32_t bit)
{
    return Control(id, bit, bit);
}
constexpr LayoutRow Control(uint32_t id)
{
    // Bit 16 lies outside a 16-bit word; the pair 16, 16 marks a row for the whole word, not for
    // one bit.
    return Control(id, 16, 16);
}

// Word 2 from level 48, the second control word.
constexpr LayoutRow Second(uint32_t id, uint32_t first, uint32_t last)
{
    return Row(id).Sub(2).Keys("Drive_Control_1").Range(0, 255).Bits(first, last);
}
constexpr LayoutRow Second(uint32_t id, uint32_t bit)
{
    return Second(id, bit, bit);
}

// The virtual outputs word: its sixteen bits and the whole word.
consteval std::array<LayoutRow, 17> VirtualOutputs(uint32_t subIndex, uint32_t maximum)
{
    // The sub index and maximum are arguments because the outputs word moves from sub index 2 to 3
    // at level 48, where its maximum also grows from 63 to 255.
    auto row = [&](uint32_t id) {
        return Row(id).Sub(subIndex).Describe("Virtual Digital Outputs").PdoMappable().Range(0, maximum);
    };
    std::array<LayoutRow, 17> rows{};
    // Ids and bits run in step: n = 3 gives id 0x13000A on bit 3, and n = 15 gives 0x130016. The
    // next id, 0x130017, is the whole control word, so the whole outputs word has 0x130018.
    for (uint32_t n = 0; n < 16; ++n)
        rows[n] = row(0x130007 + n).Bits(n, n);
    rows[16] = row(0x130018);
    return rows;
}

constexpr auto kWord1Level1 = std::to_array<LayoutRow>({
    Control(0x130000, 0),
    Control(0x130001, 1),
    Control(0x130002, 2),
    Control(0x130003, 3),
    Control(0x130004, 4),
    Control(0x130005, 5),
    Control(kControlWordId),
});
constexpr auto kQuickStopRow = std::to_array<LayoutRow>({Control(0x130006, 6)});
// Bits 7 to 11 continue at 0x130019 because the ids between 0x130006 and 0x130019 belong to the
// outputs and the two whole words.
constexpr auto kWord1Level11 = std::to_array<LayoutRow>({
    Control(0x130019, 7),
    Control(0x13001A, 8),
    Control(0x13001B, 9),
    Control(0x13001C, 10),
    Control(0x13001D, 11),
});
constexpr auto kWord1Level13 = std::to_array<LayoutRow>({Control(0x13001E, 12)});

// Word 1 from level 45: dynamic braking and the motion-engine request moved
// to new ids; bits 14 and 15 are named up to level 47 only.
consteval std::array<LayoutRow, 16> Word1From45(uint32_t motionEngineId)
{
    return std::to_array<LayoutRow>({
        Control(0x130000, 0),
        Control(0x130022, 1),
        Control(0x130002, 2),
        Control(0x130003, 3),
        Control(motionEngineId, 4),
        Control(0x130005, 5),
        Control(0x130006, 6),
        Control(0x130019, 7),
        Control(0x13001A, 8),
        Control(0x13001B, 9),
        Control(0x13001C, 10),
        Control(0x13001D, 11),
        Control(0x13001E, 12),
        Control(0x13001F, 13),
        Control(0x130020, 14),
        Control(0x130021, 15),
    });
}
constexpr auto kWholeControlWord = std::to_array<LayoutRow>({Control(kControlWordId)});

consteval std::array<LayoutRow, 14> Word1From48()
{
    const auto from45 = Word1From45(0x130024);
    std::array<LayoutRow, 14> rows{};
    // Counting rows works as a bit filter because Word1From45 lists them in bit order: the first
    // 14 are bits 0 to 13.
    std::copy(from45.begin(), from45.begin() + 14, rows.begin());  // without bits 14 and 15
    return rows;
}

constexpr auto kWord2Level48 = std::to_array<LayoutRow>({
    Second(0x130027, 0),
    Second(0x130025, 1),
    Second(0x130026, 2),
});
// The field of 0x13002B is one bit wide at level 49 and two bits wide at level 52. A word of
// 0x0060 therefore holds 1 in it at level 49 (bit 5) and 3 at level 52 (bits 5 and 6).
consteval std::array<LayoutRow, 4> Word2From49(uint32_t lastBitOfField5)
{
    return std::to_array<LayoutRow>({
        Second(0x130029, 3),
        Second(0x13002A, 4),
        Second(0x13002B, 5, lastBitOfField5),
        Second(0x130028, 16, 16),
    });
}

constexpr auto kLayout1 = MakeLayout(kCommon, kWord1Level1);
constexpr auto kLayout6 = MakeLayout(kCommon, JoinRows(kWord1Level1, kQuickStopRow, VirtualOutputs(2, 63)));
constexpr auto kLayout11 =
    MakeLayout(kCommon, JoinRows(kWord1Level1, kQuickStopRow, kWord1Level11, VirtualOutputs(2, 63)));
constexpr auto kLayout13 =
    MakeLayout(kCommon, JoinRows(kWord1Level1, kQuickStopRow, kWord1Level11, kWord1Level13, VirtualOutputs(2, 63)));
constexpr auto kLayout45 =
    MakeLayout(kCommon, JoinRows(Word1From45(0x130023), kWholeControlWord, VirtualOutputs(2, 63)));
constexpr auto kLayout47 =
    MakeLayout(kCommon, JoinRows(Word1From45(0x130024), kWholeControlWord, VirtualOutputs(2, 63)));
// The second control word takes sub index 2 from here on, which is why the outputs are built with
// sub index 3.
constexpr auto kLayout48 =
    MakeLayout(kCommon, JoinRows(Word1From48(), kWholeControlWord, kWord2Level48, VirtualOutputs(3, 255)));
constexpr auto kLayout49 = MakeLayout(
    kCommon, JoinRows(Word1From48(), kWholeControlWord, kWord2Level48, Word2From49(5), VirtualOutputs(3, 255)));
constexpr auto kLayout52 = MakeLayout(
    kCommon, JoinRows(Word1From48(), kWholeControlWord, kWord2Level48, Word2From49(6), VirtualOutputs(3, 255)));

constexpr LayoutLevel kLevels[] = {
    {1, kLayout1},   {6, kLayout6},   {11, kLayout11}, {13, kLayout13}, {45, kLayout45},
    {47, kLayout47}, {48, kLayout48}, {49, kLayout49}, {52, kLayout52},
};

// ---- Member table --------------------------------------------------------

enum class Word { Control, Second, Outputs };

// Takes the id without its 0x130000 base. It must agree with the sub indexes in the layout rows:
// 0x16 is the last output bit, 0x17 falls through to the control word, 0x18 is the whole outputs
// word, and 0x25 to 0x2B are the second control word.
constexpr Word WordOfId(uint32_t n)
{
    if ((n >= 0x07 && n <= 0x16) || n == 0x18)
        return Word::Outputs;
    if (n >= 0x25 && n <= 0x2B)
        return Word::Second;
    return Word::Control;
}

// Makes one entry for each number in the index sequence, so the ids are consecutive from 0x130000.
// All entries have the same wire and member type; only the id and the word it refers to differ.
template <std::size_t... I>
consteval std::array<MemberDecl, sizeof...(I)> WordMembers(MemberRef control, MemberRef second, MemberRef outputs,
                                                           std::index_sequence<I...>)
{
    auto ref = [&](uint32_t n) {
        switch (WordOfId(n)) {
        case Word::Outputs:
            return outputs;
        case Word::Second:
            return second;
        default:
            return control;
        }
    };
    return {
        MemberDecl(0x130000 + static_cast<uint32_t>(I), wire::kU16, wire::kBitField, ref(static_cast<uint32_t>(I)))...};
}

// Appends the low byte first and drops bits 16 and up: 0x0123 becomes 23 01.
void AppendWord(ByteList& image, uint32_t word)
{
    image.push_back(static_cast<uint8_t>(word & 0xFF));
    image.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

}  // namespace amplifier_enable_data
}  // namespace

// The block's words are private; the member table reaches them here.
struct AmplifierEnableWords {
    static constexpr MemberRef kControl = Member<&CAmplifierEnableData::controlWord>;
    static constexpr MemberRef kSecond = Member<&CAmplifierEnableData::secondControlWord>;
    static constexpr MemberRef kOutputs = Member<&CAmplifierEnableData::virtualOutputs>;
};

namespace {
namespace amplifier_enable_data {

// The count 0x2C covers ids 0x130000 to 0x13002B. A layout row with a higher id needs a larger
// count here, and its word in WordOfId.
constexpr auto kMembers = WordMembers(AmplifierEnableWords::kControl, AmplifierEnableWords::kSecond,
                                      AmplifierEnableWords::kOutputs, std::make_index_sequence<0x2C>());

constexpr BlockTables kTables =
    DeclareBlock({.blockId = CAmplifierEnableData::kBlockId, .members = kMembers, .levels = kLevels});

}  // namespace amplifier_enable_data
}  // namespace

CAmplifierEnableData::CAmplifierEnableData() : CParameterData(amplifier_enable_data::kTables) {}

CAmplifierEnableData::~CAmplifierEnableData() = default;

// An id can be listed and still have address 0, so both are tested. The methods that change words
// use this to leave alone bits the current layout does not have.
bool CAmplifierEnableData::HasAddress(uint32_t id) const
{
    const auto found = entries.find(id);
    return found != entries.end() && found->second.address != 0;
}

// The type test comes before the cast: a binding of another kind gives null, which callers must
// handle.
uint32_t* CAmplifierEnableData::WordOf(const ParameterBinding& binding)
{
    if (binding.wireType != wire::kU16 || binding.memberType != wire::kBitField)
        return nullptr;
    return MemberOf<uint32_t>(binding);
}

// The caller must hold the lock. Taking a word uses up its queued copy: with 0x0001 and 0x0040
// queued, the first call returns 0x0001, the second 0x0040, and a third the current word. An
// unusable binding gives 0, so the image keeps its two bytes for that field.
uint32_t CAmplifierEnableData::TakeFieldWord(const ParameterBinding& field)
{
    uint32_t* word = WordOf(field);
    if (word == nullptr)
        return 0;
    // The virtual outputs have no queue; their current value is packed.
    std::deque<uint32_t>* queue = word == &controlWord         ? &pendingWords
                                  : word == &secondControlWord ? &pendingSecondWords
                                                               : nullptr;
    if (queue != nullptr && !queue->empty()) {
        const uint32_t oldest = queue->front();
        queue->pop_front();
        return oldest;
    }
    return *word;
}

// The base class does the reading; the override adds the lock under which the words are changed.
int32_t CAmplifierEnableData::GetRawValue(uint32_t id, uint32_t& value)
{
    std::lock_guard guard(lock);
    return CParameterData::GetRawValue(id, value);
}

// Takes the same lock as the Queue methods, so a raw write cannot fall between a change and the
// copy made of it.
int32_t CAmplifierEnableData::SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units)
{
    std::lock_guard guard(lock);
    return CParameterData::SetRawValue(id, value, units);
}

// The sub index of an id serves as the number of words to pack, since the image starts at word 1
// and runs up to the id's own word. Sub index 3 gives three words, or 6 bytes, if fieldList has
// that many. The block id is first replaced by writeEntryId; an unknown id gives 0 and so an empty
// image.
std::size_t CAmplifierEnableData::PackedWordCount(uint32_t id) const
{
    if (id == blockId)
        id = writeEntryId;
    const auto found = entries.find(id);
    if (found == entries.end())
        return 0;
    return std::min<std::size_t>(found->second.subIndex, fieldList.size());
}

ByteList CAmplifierEnableData::PackValues(uint32_t id, const UnitScalingTable&)
{
    const std::size_t n = PackedWordCount(id);
    ByteList image;
    std::lock_guard guard(lock);
    // Every field up to n is taken, so an image that reaches the second control word uses up a
    // copy from both queues.
    for (std::size_t i = 0; i < n; ++i)
        amplifier_enable_data::AppendWord(image, TakeFieldWord(fieldList[i]));
    return image;
}

// Works from the word count alone, because packing an image just to measure it would use up queued
// copies.
uint32_t CAmplifierEnableData::GetPackedSize(uint32_t id, const UnitScalingTable&)
{
    return static_cast<uint32_t>(2 * PackedWordCount(id));
}

void CAmplifierEnableData::PackField(ByteList& image, const ParameterBinding& field, const UnitScalingTable&)
{
    // One field is packed here, without the words before it, so at most one queued copy is used.
    std::lock_guard guard(lock);
    amplifier_enable_data::AppendWord(image, TakeFieldWord(field));
}

int32_t CAmplifierEnableData::UnpackBlockParts(ByteList bytes, uint32_t id, uint32_t mergeFlag,
                                               const UnitScalingTable& units)
{
    std::lock_guard guard(lock);
    return CParameterData::UnpackBlockParts(std::move(bytes), id, mergeFlag, units);
}

// Stores received words without touching the queues, so copies waiting to be sent are unaffected.
// An unknown id changes nothing and still returns kBlockOk.
int32_t CAmplifierEnableData::UnpackValues(ByteList bytes, uint32_t id, uint32_t, const UnitScalingTable&)
{
    // Bytes past the end read as 0. A block answer of 34 12 05 thus gives 0x1234 for word 1,
    // 0x0005 for word 2, and 0 for a third word if one is expected.
    auto byteAt = [&](std::size_t i) -> uint32_t { return i < bytes.size() ? bytes[i] : 0; };
    std::lock_guard guard(lock);
    if (id == blockId) {
        const auto found = entries.find(readEntryId);
        const std::size_t n =
            found == entries.end() ? 0 : std::min<std::size_t>(found->second.subIndex, fieldList.size());
        for (std::size_t i = 0; i < n; ++i)
            if (uint32_t* word = WordOf(fieldList[i]))
                *word = byteAt(2 * i) | byteAt(2 * i + 1) << 8;
    } else if (const auto found = entries.find(id); found != entries.end()) {
        // The id's own word is the last in the answer. It fills the whole
        // word; the entry keeps its bit range.
        if (uint32_t* word = WordOf(found->second.binding)) {
            // The last two bytes count, whatever comes before them: 01 00 40 00 gives 0x0040. A
            // single byte is taken as the high byte, and an empty answer gives 0.
            const std::size_t size = bytes.size();
            const uint32_t low = size >= 2 ? bytes[size - 2] : 0;
            const uint32_t high = size >= 1 ? bytes[size - 1] : 0;
            *word = low | high << 8;
        }
    }
    bytes.clear();
    return kBlockOk;
}

// The pointer is kept but not owned. ChangeAndSendWord calls the sink after releasing the lock, so
// the sink must outlive any such call even when it has just been replaced. Null stops the sending
// of changes.
void CAmplifierEnableData::SetControlWordRequests(IControlWordRequests* sink)
{
    std::lock_guard guard(lock);
    requests = sink;
}

// The second control word, the virtual outputs and the disable option keep their values. A message
// requested earlier and packed after this finds an empty queue and carries the current word.
void CAmplifierEnableData::ClearQueuedControlWords()
{
    std::lock_guard guard(lock);
    pendingWords.clear();
    pendingSecondWords.clear();
    controlWord = 0;
    userInhibit = false;
}

// Applies the change, queues a copy of the word and asks the sink for a write. Returns the sink's
// result, where 0 means that no write was queued. In that case, and without a sink, the changed
// word itself is kept, so the next copy includes the change.
template <class Change>
uint32_t CAmplifierEnableData::ChangeAndSendWord(uint32_t& word, std::deque<uint32_t>& queue, Change change,
                                                 uint32_t code, bool verified, bool dropOlder)
{
    IControlWordRequests* sink = nullptr;
    uint32_t queued = 0;
    {
        std::lock_guard guard(lock);
        change();
        sink = requests;
        if (sink == nullptr)
            return 0;
        // With the older copies gone, messages still waiting cannot send an outdated word after
        // this one; once the new copy is used up, they carry the current word.
        if (dropOlder)
            queue.clear();
        queued = word;
        queue.push_back(queued);
    }
    // The copy is already in the queue, so a message packed before this call returns finds it. The
    // lock is free here, so the sink is not called with it held.
    const uint32_t result = sink->QueueControlWordWrite(code, verified);
    if (result == 0) {
        // No message will carry this word: take it back, so that no later
        // request sends it in place of a newer one.
        std::lock_guard guard(lock);
        // The search runs from the back to find the newest equal copy: with 0x0040, 0x0001, 0x0040
        // queued, the last is removed and the order of the others stays. The copy may already have
        // been packed, and then nothing is erased. The next and base calls turn the reverse
        // iterator into a forward one for the same element.
        const auto it = std::find(queue.rbegin(), queue.rend(), queued);
        if (it != queue.rend())
            queue.erase(std::next(it).base());
    }
    return result;
}

template <class Change>
uint32_t CAmplifierEnableData::ChangeAndSend(Change change, uint32_t code, bool verified, bool dropOlder)
{
    return ChangeAndSendWord(controlWord, pendingWords, change, code, verified, dropOlder);
}

// Bits outside the mask keep their value, and stray bits in the argument are ignored. With the
// word at 0x0041, mask 0x000F and bits 0x0032 give 0x0042.
uint32_t CAmplifierEnableData::QueueControlWordBits(uint32_t mask, uint32_t bits, uint32_t code, bool verified)
{
    return ChangeAndSend([&] { controlWord = ((controlWord & ~mask) | (bits & mask)) & 0xFFFF; }, code, verified);
}

// Works like QueueControlWordBits but on the second word and its own queue, and with a fixed id,
// so the caller passes no code.
uint32_t CAmplifierEnableData::QueueSecondControlWordBits(uint32_t mask, uint32_t bits, bool verified)
{
    return ChangeAndSendWord(
        secondControlWord, pendingSecondWords,
        [&] { secondControlWord = ((secondControlWord & ~mask) | (bits & mask)) & 0xFFFF; }, kSecondControlWordId,
        verified, false);
}

// Clears bits 0, 1, 5 and 6 and then sets the chosen disable option: with option 0x1, 0x0462
// becomes 0x0401. Older copies are dropped because messages take copies in queue order; a disable
// sent from the front would otherwise pick up an older word.
uint32_t CAmplifierEnableData::QueueBridgeDisable(bool atFront, bool verified)
{
    const uint32_t code = amplifier_enable_data::kDisableId | amplifier_enable_data::kRequestUnmerged |
                          (atFront ? amplifier_enable_data::kRequestAtFront : 0);
    return ChangeAndSend([this] { controlWord = (controlWord & amplifier_enable_data::kLiftInhibit) | disableOption; },
                         code, verified, true);
}

uint32_t CAmplifierEnableData::QueueBridgeEnable(bool verified)
{
    return ChangeAndSend(
        [this] {
            controlWord &= amplifier_enable_data::kLiftInhibit;
            // Bits 8 and 9 arrive in the layout together with this id, so below level 11 they are
            // left as they are.
            if (HasAddress(amplifier_enable_data::kDirectionInhibitId))
                controlWord &= amplifier_enable_data::kClearBits8And9;
            // An enable does not override the user inhibit: the word is still sent, but with the
            // disable option set again.
            if (userInhibit)
                controlWord |= disableOption;
        },
        amplifier_enable_data::kDisableId | amplifier_enable_data::kRequestUnmerged, verified);
}

// A direction that is not enabled has its inhibit bit set, bit 10 for positive and bit 11 for
// negative. From a word of 0, power off with the positive direction alone enabled gives 0x0801.
uint32_t CAmplifierEnableData::QueueBridgeState(bool powerOn, bool positiveDirectionEnable,
                                                bool negativeDirectionEnable)
{
    return ChangeAndSend(
        [&] {
            controlWord = positiveDirectionEnable ? controlWord & 0x0000FBFF
                                                  : controlWord | amplifier_enable_data::kPositiveInhibit;
            controlWord = negativeDirectionEnable ? controlWord & 0x0000F7FF
                                                  : controlWord | amplifier_enable_data::kNegativeInhibit;
            if (powerOn) {
                controlWord &= amplifier_enable_data::kLiftInhibit;
                // The user inhibit holds the drive inhibited through a power-on.
                if (userInhibit)
                    controlWord |= disableOption;
            } else {
                // Power off sets bit 0 directly and does not use the disable option, unlike
                // QueueBridgeDisable.
                controlWord |= 0x1;
            }
        },
        amplifier_enable_data::kControlWordId, false);
}

// Bit 6 is also cleared by a bridge enable, a bridge disable and SetUserInhibit, so a quick stop
// requested here does not last through them unless the disable option contains that bit.
uint32_t CAmplifierEnableData::QueueQuickStop(bool enable)
{
    return ChangeAndSend(
        [&] {
            controlWord = enable ? controlWord | amplifier_enable_data::kQuickStopBit
                                 : controlWord & ~amplifier_enable_data::kQuickStopBit;
        },
        amplifier_enable_data::kQuickStopId, false);
}

// Bit 5 is cleared by a bridge enable or disable too, but SetUserInhibit leaves it in place.
uint32_t CAmplifierEnableData::QueueHomingRequest(bool active)
{
    return ChangeAndSend(
        [&] {
            controlWord = active ? controlWord | amplifier_enable_data::kHomingBit
                                 : controlWord & ~amplifier_enable_data::kHomingBit;
        },
        amplifier_enable_data::kHomingId | amplifier_enable_data::kRequestUnmerged, false);
}

// The flag outlives this write: QueueBridgeEnable and a power-on through QueueBridgeState read it
// later. Turning it off clears bits 0, 1 and 6 whichever call set them, so a bridge disable in
// those bits is lifted as well.
uint32_t CAmplifierEnableData::SetUserInhibit(bool on)
{
    return ChangeAndSend(
        [&] {
            userInhibit = on;
            controlWord &= amplifier_enable_data::kLiftUserInhibit;
            if (on)
                controlWord |= disableOption;
        },
        amplifier_enable_data::kDisableId | amplifier_enable_data::kRequestUnmerged, false);
}

// Changes the held word alone: no copy is queued and the sink is not called. The new value goes
// out with the next copy made, or with a message packed while the queue is empty.
void CAmplifierEnableData::QueueEnableBit(bool enable)
{
    std::lock_guard guard(lock);
    controlWord &= 0xFFFFFFFC;
    if (enable) {
        if (HasAddress(amplifier_enable_data::kDirectionInhibitId))
            controlWord &= amplifier_enable_data::kClearBits8And9;
        controlWord |= 0x1;
    }
}

// An option without any inhibit bit is refused and the old one stays, since a bridge disable with
// option 0 would send a word that inhibits nothing. Other bits are dropped. The control word
// itself changes at the next call that applies the option.
bool CAmplifierEnableData::SetDisableBridgeOption(uint32_t option)
{
    const uint32_t inhibit = option & kInhibitBits;
    if (inhibit == 0)
        return false;
    std::lock_guard guard(lock);
    disableOption = inhibit;
    return true;
}

// Returns the word with all changes so far, which can be ahead of what has been packed while
// copies are waiting.
uint32_t CAmplifierEnableData::GetControlWord() const
{
    std::lock_guard guard(lock);
    return controlWord;
}

uint32_t CAmplifierEnableData::GetDisableOption() const
{
    std::lock_guard guard(lock);
    return disableOption;
}

bool CAmplifierEnableData::GetUserInhibit() const
{
    std::lock_guard guard(lock);
    return userInhibit;
}

// Counts the copies not yet packed, which need not equal the number of waiting messages: a dropped
// or cleared copy leaves its message behind.
std::size_t CAmplifierEnableData::GetPendingWordCount() const
{
    std::lock_guard guard(lock);
    return pendingWords.size();
}

uint32_t CAmplifierEnableData::GetSecondControlWord() const
{
    std::lock_guard guard(lock);
    return secondControlWord;
}

// Bridge disables and ClearQueuedControlWords differ here: the first drop copies of the control
// word alone, while the second empties this queue too.
std::size_t CAmplifierEnableData::GetPendingSecondWordCount() const
{
    std::lock_guard guard(lock);
    return pendingSecondWords.size();
}
