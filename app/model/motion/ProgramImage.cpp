/*
 * Converts the motion program in the cache to the binary image that the drive stores, and back.
 * WriteToDrive encodes the index area, then the sequence area behind it, and last the header,
 * whose CRC covers both; ReadFromDrive parses the header, loads and checks the image, then decodes
 * the areas in the same order. The steps share members: the record table in use, the codec, and
 * the lists of current steps and sequences, through which references become offsets or numbers and
 * back. Prepare must run first, as it sets the capacities that the checks rely on.
 */
#include "app/model/motion/ProgramImage.h"

#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/Crc16.h"
#include "app/model/motion/InvalidStep.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/motion/Test.h"
#include "app/model/transfer/IDataRequester.h"
#include "app/model/transfer/IStorageTransfer.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferManagerRegistry.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace qvx_drive {

namespace {

// Numbers of the drive's storage areas, as passed to the storage transfer. They are unrelated to
// kIndexArea and kSequenceArea, which number the areas inside the image and index the header's
// area table.
constexpr int kDynamicArea = 1;
constexpr int kProgramArea = 2;
constexpr int kIndexArea = 0;
constexpr int kSequenceArea = 1;
// Byte positions in the header: the name starts at 0 and is padded with zeros to 32 bytes, four
// words follow at 32 to 39, and the area table starts at 128. With two areas the table ends at
// 144, then come four zero bytes and the CRC, so 150 bytes are needed and a first read of 256
// covers them.
constexpr std::size_t kNameBytes = 32;
constexpr std::size_t kTableByte = 128;
constexpr std::size_t kFirstReadBytes = 256;
// Neither the drive's resource count nor an area size it reports is taken
// beyond this: no drive holds a program image of 16 MiB.
constexpr uint32_t kMaxImageBytes = 16u * 1024u * 1024u;
constexpr uint16_t kDefaultAreaCapacity = 1024;
constexpr int kSharedConfiguration = 2;

constexpr int kControlBoardClass = 8;
constexpr int kDriveConfigurationClass = 13;
constexpr int kMotionEngineClass = 24;
constexpr int kPowerBoardClass = 33;

// Each entry pairs a record code with its length in 16-bit words, the header word included: a move
// of 16 words has 30 bytes of payload. Encoding, decoding and the size calculations take their
// lengths from these tables, so a changed length shifts the offsets of the records after it.
constexpr ProgramImage::RecordEntry kFullTable[] = {
    {kHomeRecord, 2},         {kMoveRecord, 16},        {kRegDyadicRecord, 2},       {kRegUnaryRecord, 4},
    {kBitSetDyadicRecord, 2}, {kBitSetUnaryRecord, 4},  {kModifyDynamicsRecord, 12}, {kParamSelectRecord, 2},
    {kWaitRecord, 6},         {kRegisterTestRecord, 6}, {kBitSetWaitRecord, 6},      {kBitSetTestRecord, 6},
    {kFlowRecord, 2},
};
constexpr ProgramImage::RecordEntry kMoveTable[] = {{kMoveRecord, 16}};
constexpr ProgramImage::RecordEntry kDynamicTable[] = {{kHomeRecord, 2}, {kMoveRecord, 16}};

ProgramImageFactory& Factory()
{
    static ProgramImageFactory factory;
    return factory;
}

uint16_t GetWord(std::span<const uint8_t> bytes, std::size_t at)
{
    // Low byte first: the bytes 34 12 read as 0x1234. There is no bounds check, so the caller must
    // make sure that two bytes exist from this position.
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t GetLong(std::span<const uint8_t> bytes, std::size_t at)
{
    return static_cast<uint32_t>(GetWord(bytes, at)) | static_cast<uint32_t>(GetWord(bytes, at + 2)) << 16;
}

void PutLong(std::span<uint8_t> bytes, std::size_t at, uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The byte after the area table, where the four zero bytes begin.
std::size_t TableEnd(std::size_t areaCount)
{
    return kTableByte + 8 * areaCount;
}

bool IsWaitOrTest(uint32_t kind)
{
    // ResolveReferences casts to Test on the strength of this list, so a kind belongs here only if
    // its class derives from Test.
    switch (kind) {
    case kBitSetWaitKind:
    case kRegisterWaitKind:
    case kWaitTimeKind:
    case kBitSetTestKind:
    case kRegisterTestKind:
    case kTestNextKind:
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---- Set-up ----------------------------------------------------------------

void ProgramImage::Prepare()
{
    if (!m_adapter)
        return;
    if (!m_prepared) {
        m_prepared = true;
        TransferManager* transfers = kv_drive::GetTransferManager(m_adapter);
        if (transfers) {
            for (int cls : {kControlBoardClass, kDriveConfigurationClass, kMotionEngineClass, kPowerBoardClass})
                transfers->EnsureTransfer(cls);
        }
        kv_drive::GetStorageAreaLoader(m_adapter);
    }
    // The capacities are the model's at each use: an image made before the
    // board's values were read would otherwise keep a capacity of 0 and
    // refuse every program it reads.
    DriveModel* model = GetDriveModel(m_adapter, 0);
    if (model) {
        const int32_t bytes = model->GetControlBoard().GetBoard().GetResourceCount(0);
        m_imageCapacity = bytes > 0 ? std::min(static_cast<uint32_t>(bytes), kMaxImageBytes) : 0;
        const int32_t words = model->GetMotion().GetMotionEngine().GetBoardValue18();
        // The capacity is a count of words kept in 16 bits: 70000 becomes 65535, and 0 or less
        // becomes 1024.
        m_areaCapacity = words > 0 ? static_cast<uint16_t>(std::min<int32_t>(words, 0xFFFF)) : kDefaultAreaCapacity;
    } else {
        m_areaCapacity = kDefaultAreaCapacity;
    }
}

uint32_t ProgramImage::GetImageCapacity()
{
    Prepare();
    return m_imageCapacity;
}

uint16_t ProgramImage::GetAreaCapacity()
{
    Prepare();
    return m_areaCapacity;
}

IStorageTransfer* ProgramImage::Storage() const
{
    return m_adapter ? m_adapter->GetStorageTransfer() : nullptr;
}

qvx_sam::StorageRecordSet* ProgramImage::Texts() const
{
    qvx_sam::StorageAreaImage* image = kv_drive::FindStorageAreaImage(m_adapter);
    return image ? &image->Records() : nullptr;
}

void ProgramImage::ResetCodec(bool storeTexts)
{
    m_codec.Reset();
    m_codec.SetStoreTexts(storeTexts);
    m_codec.SetTexts(Texts());
    StepCodec::Scales scales;
    if (DriveModel* model = m_adapter ? GetDriveModel(m_adapter, 0) : nullptr) {
        scales.position = model->GetSourceScale(kSlotPositionFeedback, kSharedConfiguration);
        scales.updateRate = model->GetPowerStage().GetPowerBoard().GetSwitchingFrequency() / 2.0;
    }
    m_codec.SetScales(scales);
    m_currentArea = 0;
    m_currentSequence = 0;
    m_currentStep = 0;
}

const ProgramImage::RecordEntry* ProgramImage::FindEntry(uint8_t code) const
{
    for (const RecordEntry& entry : m_table)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

std::size_t ProgramImage::TableWords(const Step* step) const
{
    // A step with no entry in the table in use, such as a label, counts 0 words, so its offset is
    // that of the record after it.
    const RecordEntry* entry = FindEntry(GetRecordCode(step));
    return entry ? entry->words : 0;
}

void ProgramImage::SetDefaultHeader()
{
    m_header = Header{};
    m_header.name = kProgramName;
    m_header.formatWord1 = 1;
    m_header.formatWord2 = 1;
    m_header.areaCount = 2;
    m_header.capacity = m_areaCapacity;
}

void ProgramImage::GiveCacheTheHeader()
{
    MotionCache* cache = GetMotionCache(m_adapter);
    cache->SetName(m_header.name);
    cache->SetFormatWord1(m_header.formatWord1);
    cache->SetFormatWord2(m_header.formatWord2);
    cache->SetAreaCount(m_header.areaCount);
    cache->SetAreaCapacity(m_header.capacity);
}

// ---- Offsets ---------------------------------------------------------------

int ProgramImage::GetStepOffset(int area, int sequenceNumber, Step* step)
{
    if (area != kIndexArea && area != kSequenceArea)
        return 0;
    MotionCache* cache = GetMotionCache(m_adapter);
    Sequence* sequence = cache->GetArea(area)->FindSequence(sequenceNumber);
    if (!sequence || !step || sequence->IndexOf(step) < 0)
        return 0;
    UseTable(cache->FormatWord2() == 0 ? std::span<const RecordEntry>(kMoveTable) : kFullTable);
    uint32_t words = 0;
    // Adds up the records in front of the step: with a home (2 words), a label and a move (16
    // words) before it, the offset is 18.
    for (int i = 0; i < sequence->GetStepCount() && sequence->GetStep(i) != step; ++i)
        words += static_cast<uint32_t>(TableWords(sequence->GetStep(i)));
    return static_cast<int>(std::min<uint32_t>(words, 0xFFFF));
}

uint16_t ProgramImage::GetAreaRecordWords(int area)
{
    if (area != kIndexArea && area != kSequenceArea)
        return 0;
    MotionCache* cache = GetMotionCache(m_adapter);
    UseTable(cache->FormatWord2() == 0 ? std::span<const RecordEntry>(kMoveTable) : kFullTable);
    uint32_t words = 0;
    for (int number = 0; number < kSequenceSlots; ++number) {
        Sequence* sequence = cache->GetSequence(area, number);
        for (int i = 0; sequence && i < sequence->GetStepCount(); ++i)
            words += static_cast<uint32_t>(TableWords(sequence->GetStep(i)));
    }
    return static_cast<uint16_t>(std::min<uint32_t>(words, 0xFFFF));
}

uint16_t ProgramImage::GetAreaWords(int area, int withSequence)
{
    if (area != kIndexArea && area != kSequenceArea)
        return 0;
    MotionCache* cache = GetMotionCache(m_adapter);
    // The tables the write encodes each area with.
    UseTable(area == kIndexArea ? std::span<const RecordEntry>(kMoveTable) : kFullTable);
    // A valid withSequence reserves a table slot for that number even if the sequence is still
    // empty; a value outside the range, such as -1, reserves none.
    uint32_t count = withSequence >= 0 && withSequence < kSequenceSlots ? static_cast<uint32_t>(withSequence) + 1 : 0;
    uint32_t words = 0;
    for (int number = 0; number < kSequenceSlots; ++number) {
        Sequence* sequence = cache->GetSequence(area, number);
        if (sequence == nullptr || sequence->GetStepCount() == 0)
            continue;
        count = std::max(count, static_cast<uint32_t>(number) + 1);
        for (int i = 0; i < sequence->GetStepCount(); ++i)
            words += static_cast<uint32_t>(TableWords(sequence->GetStep(i)));
    }
    if (count == 0)
        return 0;
    // Two words for the area, two per table slot, then the records. A home and a move in sequence
    // 3 alone need slots 0 to 3, which makes 2 + 8 + 18 = 28 words.
    return static_cast<uint16_t>(std::min<uint32_t>(2 + 2 * count + words, 0xFFFF));
}

// ---- CRC and header --------------------------------------------------------

uint16_t ProgramImage::ComputeCrc(std::span<const uint8_t> image, bool withExtra, uint16_t extra) const
{
    if (withExtra && extra == 0)
        return 0;
    if (image.size() < kTableByte || m_header.areaCount > kMaxAreas)
        return 0;
    // The CRC covers the first 128 bytes and the contents of the areas in table order, but not the
    // area table, the zeros or the CRC itself. The offsets come from m_header, so that must
    // already describe this image.
    std::vector<uint8_t> covered(image.begin(), image.begin() + kTableByte);
    for (std::size_t i = 0; i < m_header.areaCount; ++i) {
        const uint64_t start = 2ull * m_header.areas[i].offset;
        const uint64_t length = 2ull * m_header.areas[i].size;
        // The length is compared with what remains after the start, so the check needs no sum. The
        // answer 0 for an area past the end equals that of a matching check, so a caller that
        // verifies must rule this case out first.
        if (start > image.size() || length > image.size() - start)
            return 0;
        covered.insert(covered.end(), image.begin() + static_cast<std::ptrdiff_t>(start),
                       image.begin() + static_cast<std::ptrdiff_t>(start + length));
    }
    if (withExtra) {
        covered.push_back(static_cast<uint8_t>(extra & 0xFF));
        covered.push_back(static_cast<uint8_t>(extra >> 8));
    }
    return qvx_sam::Crc16(covered.data(), covered.size());
}

bool ProgramImage::ParseHeader(std::span<const uint8_t> bytes)
{
    if (bytes.size() < TableEnd(0) + 6)
        return false;
    Header header;
    std::size_t nameLength = 0;
    while (nameLength < kNameBytes && bytes[nameLength] != 0)
        ++nameLength;
    header.name.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nameLength));
    header.formatWord1 = GetWord(bytes, 32);
    header.formatWord2 = GetWord(bytes, 34);
    header.capacity = GetWord(bytes, 36);
    header.areaCount = GetWord(bytes, 38);
    if (header.areaCount == 0 || header.areaCount > 2 || header.capacity == 0)
        return false;
    if (bytes.size() < TableEnd(header.areaCount) + 6)
        return false;

    const uint32_t capacity = GetImageCapacity();
    uint64_t largestOffset = 0;
    uint64_t sizes = 0;
    for (std::size_t i = 0; i < header.areaCount; ++i) {
        AreaEntry& area = header.areas[i];
        area.offset = GetLong(bytes, kTableByte + 8 * i);
        area.size = GetLong(bytes, kTableByte + 8 * i + 4);
        // Offsets and sizes are in words while the image capacity is in bytes, hence the halving.
        // The size is held against the capacity the header itself states, before that may be
        // replaced below.
        if (area.offset < kFirstAreaWord || area.offset > capacity / 2 || area.size > header.capacity)
            return false;
        largestOffset = std::max<uint64_t>(largestOffset, area.offset);
        sizes += area.size;
    }
    const std::size_t crcAt = TableEnd(header.areaCount) + 4;
    // Unlike the other words, the CRC lies high byte first.
    header.storedCrc = static_cast<uint16_t>(bytes[crcAt] << 8 | bytes[crcAt + 1]);
    // An image under kProgramName takes the drive's capacity, whatever its header says, and so
    // passes the next test. Any other name must state a capacity no larger than the drive's,
    // except kCompilerName.
    if (header.name == kProgramName)
        header.capacity = GetAreaCapacity();
    const bool fits = GetAreaCapacity() >= header.capacity || header.name == kCompilerName;
    if (!fits || 2 * largestOffset > capacity || 2 * sizes > capacity)
        return false;
    // m_header changes only here, so a refused header leaves the previous one in place.
    m_header = header;
    return true;
}

bool ProgramImage::WriteHeader(std::span<uint8_t> image)
{
    if (m_header.areaCount > kMaxAreas || image.size() < TableEnd(m_header.areaCount) + 6)
        return false;
    // The unused bytes are cleared as well, because the CRC covers this whole block.
    std::fill(image.begin(), image.begin() + kTableByte, uint8_t{0});
    std::copy_n(m_header.name.begin(), std::min(m_header.name.size(), kNameBytes), image.begin());
    const uint16_t words[] = {m_header.formatWord1, m_header.formatWord2, m_header.capacity, m_header.areaCount};
    for (std::size_t i = 0; i < 4; ++i) {
        image[32 + 2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        image[33 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
    }
    for (std::size_t i = 0; i < m_header.areaCount; ++i) {
        PutLong(image, kTableByte + 8 * i, m_header.areas[i].offset);
        PutLong(image, kTableByte + 8 * i + 4, m_header.areas[i].size);
    }
    const std::size_t zeros = TableEnd(m_header.areaCount);
    PutLong(image, zeros, 0);
    // Both areas must be encoded and their sizes final by now, as the CRC reads their contents
    // from the image.
    const uint16_t crc = ComputeCrc(image, false, 0);
    image[zeros + 4] = static_cast<uint8_t>(crc >> 8);
    image[zeros + 5] = static_cast<uint8_t>(crc & 0xFF);
    m_header.storedCrc = crc;
    return true;
}

// ---- References ------------------------------------------------------------

uint32_t ProgramImage::StepOffsetOf(const Step* target) const
{
    // m_items holds only the sequence being encoded, so a target in another sequence is not found.
    for (const StepItem& item : m_items)
        if (item.step == target)
            return item.wordOffset;
    return StepCodec::kTargetNotFound;
}

uint32_t ProgramImage::UsedNumberOf(const Sequence* target) const
{
    for (const UsedSequence& used : m_used)
        if (used.sequence == target)
            return static_cast<uint32_t>(used.number);
    return StepCodec::kTargetNotFound;
}

uint32_t ProgramImage::EncodeReference(const Step& step) const
{
    const Action* action = ActionOf(const_cast<Step*>(&step));
    if (!action)
        return 0;
    // A jump is encoded as a word offset within its sequence, a start as a sequence number.
    // Without a target both give kTargetNotFound, whereas a test without one gives 0.
    if (const auto* jump = dynamic_cast<const StepJump*>(action))
        return jump->GetTarget() ? StepOffsetOf(jump->GetTarget()) : StepCodec::kTargetNotFound;
    if (const auto* start = dynamic_cast<const SeqStart*>(action))
        return start->GetTarget() ? UsedNumberOf(start->GetTarget()) : StepCodec::kTargetNotFound;
    if (const auto* test = dynamic_cast<const Test*>(action)) {
        if (test->GetOutcome() == Test::kJumpTo && test->GetTargetStep())
            return StepOffsetOf(test->GetTargetStep());
        if (test->GetOutcome() == Test::kStartSequence && test->GetTargetSequence())
            return UsedNumberOf(test->GetTargetSequence());
    }
    return 0;
}

Step* ProgramImage::StepAtOffset(uint16_t offset) const
{
    if (offset == StepCodec::kNoReference)
        return nullptr;
    // The first match wins. A label has the same offset as the record after it and comes before it
    // in the list, so a jump to that offset resolves to the label.
    for (const StepItem& item : m_items)
        if (item.wordOffset == offset)
            return item.step;
    return nullptr;
}

Sequence* ProgramImage::UsedSequenceOf(uint16_t number) const
{
    for (const UsedSequence& used : m_used)
        if (used.number == number)
            return used.sequence;
    return nullptr;
}

// Runs once all steps of a sequence are decoded, since a jump may point forward to a step that did
// not exist when the jump's record was read. Jumps are looked up in m_items, the current sequence,
// and starts in m_used, the numbered sequences of the area.
void ProgramImage::ResolveReferences()
{
    MotionCache* cache = GetMotionCache(m_adapter);
    for (const StepItem& item : m_items) {
        if (auto* moveStep = dynamic_cast<MoveStep*>(item.step)) {
            if (item.reference == StepCodec::kNoReference || item.reference >= kSequenceSlots)
                continue;
            Sequence* index = cache->GetSequence(kIndexArea, item.reference);
            // The index owns the shared move. If it is still empty, the step's own move is handed
            // over to it and the step keeps only a reference, so that later steps with the same
            // number find the move there.
            if (index->GetStepCount() > 0) {
                auto* indexStep = dynamic_cast<MoveStep*>(index->GetStep(0));
                if (indexStep && indexStep->GetMove())
                    moveStep->SetMoveRef(indexStep->GetMove());
            } else if (std::unique_ptr<Move> move = moveStep->ReleaseMove()) {
                auto owner = std::make_unique<MoveStep>();
                Move* shared = move.get();
                owner->SetMove(std::move(move));
                index->AppendStep(std::move(owner));
                moveStep->SetMoveRef(shared);
            }
            continue;
        }
        Action* action = ActionOf(item.step);
        if (!action)
            continue;
        if (auto* jump = dynamic_cast<StepJump*>(action))
            jump->SetTarget(StepAtOffset(item.reference));
        else if (auto* start = dynamic_cast<SeqStart*>(action)) {
            start->SetTargetArea(static_cast<uint32_t>(m_currentArea));
            start->SetTarget(UsedSequenceOf(item.reference));
        } else if (auto* label = dynamic_cast<StepLabel*>(action))
            m_codec.LoadStepTexts(*label, item.stepIndex);
        else if (IsWaitOrTest(action->GetKind())) {
            auto* test = static_cast<Test*>(action);
            if (test->GetOutcome() == Test::kJumpTo)
                test->SetTargetStep(StepAtOffset(item.reference));
            else if (test->GetOutcome() == Test::kStartSequence)
                test->SetTargetSequence(UsedSequenceOf(item.reference));
        }
    }
}

// ---- Areas -----------------------------------------------------------------

bool ProgramImage::EncodeArea(int area, std::size_t position)
{
    // Writes the area from the given byte position: its number, the count of table slots, a slot
    // with offset and size for each sequence, then the records. An area without steps writes
    // nothing and has size 0.
    MotionCache* cache = GetMotionCache(m_adapter);
    m_used.clear();
    for (int number = 0; number < kSequenceSlots; ++number) {
        Sequence* sequence = cache->GetSequence(area, number);
        if (sequence && sequence->GetStepCount() > 0)
            m_used.push_back({sequence, number});
    }
    // Slots run from 0 to the highest number in use, so with steps only in sequences 0 and 4 there
    // are five, and the empty ones get size 0.
    const int count = m_used.empty() ? 0 : m_used.back().number + 1;
    m_currentArea = area;
    m_codec.SetArea(area);
    AreaEntry& entry = m_header.areas[static_cast<std::size_t>(area)];
    entry.size = 0;
    if (count == 0)
        return true;

    const std::size_t end = m_image.size();
    // Refuses a value that needs more than 16 bits or a place past the end of the image; either
    // fails the whole area.
    auto putWord = [&](std::size_t at, uint32_t value) {
        if (value > 0xFFFF || at + 2 > end)
            return false;
        m_image[at] = static_cast<uint8_t>(value & 0xFF);
        m_image[at + 1] = static_cast<uint8_t>(value >> 8);
        return true;
    };
    bool ok = putWord(position, static_cast<uint32_t>(area)) && putWord(position + 2, static_cast<uint32_t>(count));
    // With two slots the records start 4 + 8 = 12 bytes in, so the first slot holds the word
    // offset 6, counted from the start of the area.
    std::size_t record = position + 4 + 4 * static_cast<std::size_t>(count);
    for (int number = 0; ok && number < count; ++number) {
        m_currentSequence = number;
        m_codec.SetSequence(number);
        Sequence* sequence = cache->GetSequence(area, number);
        const std::size_t tableEntry = position + 4 + 4 * static_cast<std::size_t>(number);
        ok = putWord(tableEntry, static_cast<uint32_t>((record - position) / 2));
        m_codec.StoreSequenceName(*sequence);

        // The offsets of all steps are worked out before any record of the sequence is written, so
        // that a forward jump finds its target. For a home, a label, a move and a jump they are 0,
        // 2, 2 and 18.
        m_items.clear();
        uint32_t words = 0;
        for (int i = 0; i < sequence->GetStepCount(); ++i) {
            Step* step = sequence->GetStep(i);
            m_items.push_back({step, i, words, StepCodec::kNoReference});
            words += static_cast<uint32_t>(TableWords(step));
        }
        ok = ok && putWord(tableEntry + 2, words);
        for (const StepItem& item : m_items) {
            if (!ok)
                break;
            m_currentStep = item.stepIndex;
            const uint8_t code = GetRecordCode(item.step);
            const RecordEntry* found = FindEntry(code);
            // A label leaves no record, only its texts under its step number. The number it uses
            // up becomes the gap from which DecodeArea restores it.
            if (!found) {
                if (auto* label = dynamic_cast<StepLabel*>(ActionOf(item.step)))
                    m_codec.StoreStepTexts(*label, item.stepIndex);
                continue;
            }
            // The header's high byte holds the step number (the index
            // number in the index area): a step beyond 255 cannot be named.
            const int number8 = area == kIndexArea ? number : item.stepIndex;
            const std::size_t bytes = 2 * static_cast<std::size_t>(found->words);
            if (number8 > 0xFF || record + bytes > end) {
                ok = false;
                break;
            }
            ok = putWord(record, static_cast<uint32_t>(code) | static_cast<uint32_t>(number8) << 8) &&
                 m_codec.Encode(code, *item.step, item.stepIndex, EncodeReference(*item.step),
                                std::span<uint8_t>(m_image).subspan(record + 2, bytes - 2));
            record += bytes;
        }
    }
    m_used.clear();
    m_items.clear();
    if (!ok)
        return false;
    entry.size = static_cast<uint32_t>((record - position) / 2);
    // An area beyond the drive's capacity would make the whole image
    // unreadable on the way back.
    return entry.size <= m_areaCapacity;
}

bool ProgramImage::DecodeArea(int area, std::size_t position)
{
    MotionCache* cache = GetMotionCache(m_adapter);
    m_currentArea = area;
    m_codec.SetArea(area);
    if (area != kIndexArea && area != kSequenceArea)
        return false;
    const uint64_t areaWords = m_header.areas[static_cast<std::size_t>(area)].size;
    // The area must lie within the loaded image and hold at least its two leading words; the reads
    // below go through this window.
    if (position > m_image.size() || 2 * areaWords > m_image.size() - position || areaWords < 2)
        return false;
    const std::span<const uint8_t> bytes(m_image.data() + position, static_cast<std::size_t>(2 * areaWords));
    auto word = [&](uint64_t at) { return GetWord(bytes, static_cast<std::size_t>(2 * at)); };

    const uint32_t count = word(1);
    if (count > kSequenceSlots || 2 + 2ull * count > areaWords)
        return false;
    // Empty sequences and those not decoded yet are listed too, so a start can refer to a later
    // sequence.
    m_used.clear();
    for (uint32_t number = 0; number < count; ++number)
        m_used.push_back({cache->GetSequence(area, static_cast<int>(number)), static_cast<int>(number)});

    bool ok = true;
    for (uint32_t number = 0; number < count; ++number) {
        const uint64_t offset = word(2 + 2ull * number);
        const uint64_t size = word(3 + 2ull * number);
        // A slot that points out of the area ends the decoding; the sequences decoded before it
        // stay in the cache.
        if (offset > areaWords || size > areaWords || offset + size > areaWords) {
            ok = false;
            break;
        }
        if (offset == 0)
            continue;
        m_currentSequence = static_cast<int>(number);
        m_codec.SetSequence(static_cast<int>(number));
        Sequence* sequence = cache->GetSequence(area, static_cast<int>(number));
        m_codec.LoadSequenceName(*sequence);

        m_items.clear();
        int expected = 0;
        const uint64_t end = offset + size;
        for (uint64_t at = offset; at < end;) {
            const auto wordOffset = static_cast<uint32_t>(at - offset);
            const uint16_t header = word(at);
            const int stepNumber = header >> 8;
            const auto code = static_cast<uint8_t>(header & 0xFF);
            // After step 0, a record numbered 2 leaves number 1 free, so one label is put in front
            // of it with the same word offset.
            if (area == kSequenceArea && stepNumber > expected) {
                // Labels have no record: a gap in the step numbers stands for
                // one, whose texts lie at the nearest step number that has a
                // label record.
                int labelNumber = stepNumber - 1;
                for (int k = stepNumber - 1; k >= expected; --k)
                    if (m_codec.HasLabelTexts(k)) {
                        labelNumber = k;
                        break;
                    }
                auto label = std::make_unique<ActionStep>(std::make_unique<StepLabel>());
                m_items.push_back({label.get(), labelNumber, wordOffset, StepCodec::kNoReference});
                sequence->AppendStep(std::move(label));
            }
            m_currentStep = stepNumber;
            StepCodec::Decoded decoded;
            bool last = false;
            if (const RecordEntry* found = FindEntry(code)) {
                if (at + found->words > end) {
                    // The record runs past its sequence: the sequence ends here.
                    last = true;
                } else {
                    decoded = m_codec.Decode(
                        code, bytes.subspan(static_cast<std::size_t>(2 * (at + 1)), 2 * (found->words - 1u)),
                        stepNumber);
                    at += found->words;
                }
            } else {
                // An unknown code has no known length, so decoding moves on by a single word and
                // tries again there.
                at += 1;
            }
            // A record that gave no step still takes its place as an InvalidStep, so that the
            // order of the steps and the jump targets are kept.
            std::unique_ptr<Step> step = decoded.step ? std::move(decoded.step) : std::make_unique<InvalidStep>();
            m_items.push_back({step.get(), stepNumber, wordOffset, decoded.reference});
            sequence->AppendStep(std::move(step));
            expected = stepNumber + 1;
            if (last)
                break;
        }
        ResolveReferences();
        m_items.clear();
    }
    m_used.clear();
    return ok;
}

// ---- Drive -----------------------------------------------------------------

bool ProgramImage::WriteToDrive()
{
    Prepare();
    IStorageTransfer* storage = Storage();
    if (!storage)
        return false;
    const int size = storage->GetStorageSize(kProgramArea);
    if (size <= 0 || static_cast<uint32_t>(size) > kMaxImageBytes || static_cast<std::size_t>(size) < kHeaderBytes)
        return false;

    // The texts of the program are written anew; they are put back as they
    // were when the program cannot be written.
    qvx_sam::StorageRecordSet* texts = Texts();
    std::optional<qvx_sam::StorageRecordSet> saved;
    if (texts) {
        saved = *texts;
        texts->ClearType(0);
        texts->ClearType(1);
    }
    m_image.assign(static_cast<std::size_t>(size), 0);
    ResetCodec(true);
    const Header previous = m_header;
    SetDefaultHeader();

    bool ok = true;
    m_header.areas[kIndexArea].offset = kHeaderBytes / 2;
    UseTable(kMoveTable);
    ok = EncodeArea(kIndexArea, 2 * static_cast<std::size_t>(m_header.areas[kIndexArea].offset));
    // The sequence area starts where the index area ends, so the index area must be encoded first
    // for its size to be known.
    m_header.areas[kSequenceArea].offset = m_header.areas[kIndexArea].offset + m_header.areas[kIndexArea].size;
    UseTable(kFullTable);
    ok = ok && EncodeArea(kSequenceArea, 2 * static_cast<std::size_t>(m_header.areas[kSequenceArea].offset));
    ok = ok && WriteHeader(m_image);
    const uint64_t length = 2ull * (m_header.areas[kSequenceArea].offset + m_header.areas[kSequenceArea].size);
    ok = ok && length <= m_image.size() && storage->PutStorage(kProgramArea, m_image.data(), static_cast<int>(length));
    if (!ok) {
        if (texts)
            *texts = std::move(*saved);
        m_header = previous;
        return false;
    }
    m_image.resize(static_cast<std::size_t>(length));
    // The cache is updated only after the drive has taken the image, so a failed write does not
    // mark the program as unmodified.
    GiveCacheTheHeader();
    GetMotionCache(m_adapter)->SetModified(false);
    return true;
}

bool ProgramImage::ReadFromDrive()
{
    Prepare();
    MotionCache* cache = GetMotionCache(m_adapter);
    // The cache is emptied before anything can fail, so a failed read leaves no steps of the
    // previous program behind.
    cache->ClearSequences();
    cache->SetModified(false);
    m_image.clear();
    IStorageTransfer* storage = Storage();
    if (!storage)
        return false;

    const int length = storage->GetStorageLength(kProgramArea);
    if (length <= 0) {
        // An empty drive program: the cache still gets a header, so that its
        // area capacity is the drive's.
        SetDefaultHeader();
        GiveCacheTheHeader();
        return true;
    }
    const auto held = std::min(static_cast<uint32_t>(length), kMaxImageBytes);
    const std::size_t first = std::min<std::size_t>(held, kFirstReadBytes);
    std::vector<uint8_t> start(first + (first & 1), 0);
    // A header that cannot be read or parsed is treated as an empty program, not as an error. The
    // buffer has an even length, but the parser is given only the bytes that were asked for.
    if (!storage->GetStorage(kProgramArea, start.data(), static_cast<int>(first)) ||
        !ParseHeader(std::span<const uint8_t>(start.data(), first))) {
        SetDefaultHeader();
        GiveCacheTheHeader();
        return true;
    }
    GiveCacheTheHeader();

    // The image ends with the area that reaches furthest, whichever that is, and is never taken as
    // shorter than the header.
    uint64_t imageBytes = kHeaderBytes;
    for (std::size_t i = 0; i < m_header.areaCount; ++i)
        imageBytes = std::max<uint64_t>(imageBytes, 2ull * (m_header.areas[i].offset + m_header.areas[i].size));
    // What the drive holds bounds what is read; an area beyond it is not
    // decoded (and fails the CRC).
    const auto readBytes = static_cast<std::size_t>(std::min<uint64_t>({imageBytes, held, GetImageCapacity()}));
    m_image.assign(readBytes + (readBytes & 1), 0);
    if (!storage->GetStorage(kProgramArea, m_image.data(), static_cast<int>(readBytes))) {
        m_image.clear();
        return false;
    }
    m_image.resize(readBytes);
    // The length test must come first, because ComputeCrc also answers 0 for an area past the end.
    // The stored value is passed with its bytes swapped so that they are appended as they lie in
    // the image: 0x1234 goes in as 0x3412 and is appended as 12 34, and a match leaves 0. A stored
    // CRC of 0 skips the check.
    if (m_header.storedCrc != 0 &&
        (readBytes < imageBytes ||
         ComputeCrc(m_image, true, static_cast<uint16_t>(m_header.storedCrc >> 8 | (m_header.storedCrc & 0xFF) << 8)) !=
             0))
        return false;

    ResetCodec(true);
    for (std::size_t i = 0; i < m_header.areaCount; ++i) {
        const AreaEntry& area = m_header.areas[i];
        // With a stored CRC of 0 a short image gets this far, so an area that is not wholly there
        // is skipped.
        if (area.size == 0 || 2ull * (static_cast<uint64_t>(area.offset) + area.size) > m_image.size())
            continue;
        // The index area comes first, so that the moves of the sequences find the shared ones
        // already in the cache.
        UseTable(i == kIndexArea ? std::span<const RecordEntry>(kMoveTable) : kFullTable);
        DecodeArea(static_cast<int>(i), 2 * static_cast<std::size_t>(area.offset));
    }
    cache->SetModified(false);
    return true;
}

bool ProgramImage::SendDynamicStep(Step* step)
{
    const uint8_t code = GetRecordCode(step);
    if (code == kNoRecord)
        return false;
    Prepare();
    IStorageTransfer* storage = Storage();
    if (!storage)
        return false;
    UseTable(kDynamicTable);
    const RecordEntry* entry = FindEntry(code);
    const int size = storage->GetStorageSize(kDynamicArea);
    if (!entry || size <= 0 || static_cast<uint32_t>(size) > kMaxImageBytes ||
        static_cast<std::size_t>(size) < 2u * entry->words)
        return false;
    // The whole area is sent, including the zeros after the record. For a home, 2 words long,
    // bytes 0 and 1 are the code and step number 0, and the payload is 2 bytes.
    std::vector<uint8_t> buffer(static_cast<std::size_t>(size), 0);
    // The texts belong to the stored program, so the codec is kept from storing any for this
    // single step and is switched back afterwards.
    ResetCodec(false);
    buffer[0] = code;
    buffer[1] = 0;
    bool ok = m_codec.Encode(code, *step, 0, 0, std::span<uint8_t>(buffer).subspan(2, 2u * entry->words - 2));
    ok = ok && storage->PutStorage(kDynamicArea, buffer.data(), size);
    m_codec.SetStoreTexts(true);
    return ok;
}

ProgramImageFactory SetProgramImageFactory(ProgramImageFactory factory)
{
    return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<ProgramImage> MakeProgramImage(IDataRequester* adapter)
{
    // While no factory is set, the plain ProgramImage is made.
    if (Factory())
        return Factory()(adapter);
    return std::make_unique<ProgramImage>(adapter);
}

}  // namespace qvx_drive
