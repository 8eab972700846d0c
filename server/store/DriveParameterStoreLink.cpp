// The services of the store for the communication manager: request
// descriptors, id lists, packed images, sizes, unpacking, and the two
// project iterations.
//
// Packing, unpacking and sizes run on the communication thread while
// callers change block values under the store lock, so they take the store
// lock too: an image is always packed from, and a reply always unpacked
// into, a block no other thread is changing at that moment.

#include <limits>
#include <string>

#include "server/link/CommunicationManager.h"
#include "server/store/DriveParameterStore.h"

namespace {
namespace drive_parameter_store_link {

// The request option bits are the communication manager's: bits 25 to 29.
using Options = CCommunicationManager;
constexpr uint32_t kRequestOptionBits = ~Options::kIdMask;
constexpr uint32_t kNoReadBackBit = Options::kNoReadBack;
constexpr uint32_t kUnmergedAndVerifiedBits = Options::kNoMerge | Options::kVerified;
static_assert(kRequestOptionBits == (Options::kFrontOfQueue | Options::kUnpackOption | Options::kNoReadBack |
                                     Options::kNoMerge | Options::kVerified));

// Blocks a project write passes over whatever their descriptors say.
constexpr bool SkippedInProjectWrite(uint32_t index)
{
    switch (index) {
    case 0x19:
    case 0x23:
    case 0x2E:
    case 0x38:
    case 0x39:
    case 0x3A:
    case 0x41:
    case 0x45:
    case 0x4C:
    case 0x4D:
    case 0x61:
    case 0x62:
    case 0x66:
    case 0x67:
    case 0x68:
    case 0x69:
    case 0x6A:
    case 0x6B:
    case 0x6C:
    case 0x6E:
    case 0x73:
        return true;
    default:
        return false;
    }
}

// Blocks a project read passes over whatever their descriptors say.
constexpr bool SkippedInProjectRead(uint32_t index)
{
    switch (index) {
    case 0x2E:
    case 0x3A:
    case 0x45:
    case 0x4D:
    case 0x60:
    case 0x61:
    case 0x67:
    case 0x68:
    case 0x69:
    case 0x6A:
    case 0x6C:
    case 0x73:
        return true;
    default:
        return false;
    }
}

// The operational mode's command word: a project never sends it.
constexpr uint32_t kOperationalModeCommandId = 0x200001;

}  // namespace drive_parameter_store_link
}  // namespace

ParameterEntry CDriveParameterStore::GetRequestDescriptor(uint8_t operation, uint32_t id)
{
    std::lock_guard guard(storeLock);
    const uint32_t index = (id >> 16) & 0x7FF;
    CParameterData* block = BlockAt(index);
    if (block == nullptr)
        return {};
    return block->GetRequestInfo(id & ~drive_parameter_store_link::kRequestOptionBits, operation == 1);
}

void CDriveParameterStore::GetBlockIds(uint32_t id, uint8_t readFlag, std::vector<uint32_t>& ids)
{
    // The no-read-back flag travels with every id of the list; the
    // unmerged and verified flags belong to the request, not to its ids.
    const uint32_t noReadBack = id & drive_parameter_store_link::kNoReadBackBit;
    id &= ~(drive_parameter_store_link::kNoReadBackBit | drive_parameter_store_link::kUnmergedAndVerifiedBits);
    ids.clear();
    std::lock_guard guard(storeLock);
    CParameterData* block = BlockOf(id);
    if (block == nullptr)
        return;
    bool wholeBlock = false;
    if (id == block->BlockId()) {
        id = readFlag != 0 ? block->ReadEntryId() : block->WriteEntryId();
        wholeBlock = true;
    }
    block->ListRequestIds(id, wholeBlock, ids);
    for (uint32_t& listed : ids)
        listed |= noReadBack;
}

ByteList CDriveParameterStore::GetPackedBytes(uint32_t id)
{
    std::lock_guard guard(storeLock);
    CParameterData* block = BlockOf(id);
    return block != nullptr ? block->PackValues(id, unitScaling.Table()) : ByteList{};
}

ByteList CDriveParameterStore::GetPackedBlockParts(uint32_t id)
{
    std::lock_guard guard(storeLock);
    CParameterData* block = BlockOf(id);
    return block != nullptr ? block->PackBlockParts(id, unitScaling.Table()) : ByteList{};
}

int32_t CDriveParameterStore::UnpackReply(uint32_t id, ByteList bytes, uint32_t option)
{
    bool skipped = false;
    return UnpackReplySince(id, std::move(bytes), option, std::numeric_limits<uint64_t>::max(), skipped);
}

int32_t CDriveParameterStore::UnpackReplySince(uint32_t id, ByteList bytes, uint32_t option, uint64_t mark,
                                               bool& skipped)
{
    int32_t result = PARAMETER_OK;
    CParameterData* block = nullptr;
    skipped = false;
    {
        std::lock_guard guard(storeLock);
        // A value a caller set after the read was sent stays: the answer is
        // older than the set.
        if (mark != std::numeric_limits<uint64_t>::max() && ChangedSince(id, mark)) {
            skipped = true;
            return PARAMETER_OK;
        }
        block = BlockOf(id);
        // A reply for an id without a block has nowhere to go.
        if (block == nullptr)
            return PARAMETER_OK;
        result = block->UnpackValues(std::move(bytes), id, option, unitScaling.Table());
    }
    if (block == &powerBoardValues)
        ReportUnderivedFactors();
    return result;
}

int32_t CDriveParameterStore::UnpackBlockReply(uint32_t id, ByteList bytes, uint32_t option)
{
    int32_t result = PARAMETER_OK;
    CParameterData* block = nullptr;
    {
        std::lock_guard guard(storeLock);
        block = BlockOf(id);
        if (block == nullptr)
            return PARAMETER_OK;
        result = block->UnpackBlockParts(std::move(bytes), id, option, unitScaling.Table());
    }
    if (block == &powerBoardValues)
        ReportUnderivedFactors();
    return result;
}

void CDriveParameterStore::ReportUnderivedFactors()
{
    uint32_t factors = 0;
    {
        std::lock_guard guard(storeLock);
        factors = powerBoardValues.TakeUnreportedFactors();
    }
    if (factors == 0)
        return;
    std::string line = "Power board values: a rating or calibration value is 0; scale factors not derived "
                       "(their previous values kept):";
    for (uint32_t k = 0; k < 32; ++k)
        if ((factors & (1u << k)) != 0)
            line += " " + std::to_string(k);
    if (IStoreLink* link = link_.load())
        link->ReportDriveValueFault(PARAMETER_DATA_CRC_FAILED_EVENT, static_cast<int32_t>(factors), line);
}

void CDriveParameterStore::ReportProjectLogNotice(const std::string& notice)
{
    if (notice.empty())
        return;
    if (IStoreLink* link = link_.load())
        link->LogNotice(notice);
}

uint32_t CDriveParameterStore::GetDataSize(uint32_t id)
{
    std::lock_guard guard(storeLock);
    CParameterData* block = BlockOf(id);
    return block != nullptr ? block->GetDataSize(id) : 0;
}

uint32_t CDriveParameterStore::SumFieldSizes(uint32_t id)
{
    std::lock_guard guard(storeLock);
    CParameterData* block = BlockOf(id);
    return block != nullptr ? block->SumFieldSizes(id) : 0;
}

uint32_t CDriveParameterStore::StartWriteIteration()
{
    std::lock_guard guard(storeLock);
    for (writeCursor = 0; writeCursor < kBlockTableSize; ++writeCursor) {
        CParameterData* block = blockTable[writeCursor];
        if (block == nullptr)
            continue;
        const uint32_t w = block->WriteEntryId();
        const ParameterEntry d = GetRequestDescriptor(0, w);
        const bool excluded = writeCursor == 0x00 || writeCursor == 0x23 || writeCursor == 0x41 ||
                              writeCursor == 0x46 || writeCursor == 0x4D;
        if (w != 0 && (d.access & 1) != 0 && w != drive_parameter_store_link::kOperationalModeCommandId && !excluded)
            return w;  // the cursor stays on the block
    }
    return 0;
}

uint32_t CDriveParameterStore::NextWritableBlock()
{
    // Asked before the store lock: the link may take its own locks.
    const PELLIX_COMMUNICATION_INTERFACES type = LinkInterfaceType();
    const bool serialLine = type == RS_232 || type == RS_485 || type == USB;
    const bool can = type == CAN_KVASER;

    std::lock_guard guard(storeLock);
    uint32_t result = 0;
    for (; writeCursor < kBlockTableSize; ++writeCursor) {
        CParameterData* block = blockTable[writeCursor];
        if (block == nullptr)
            continue;
        const uint32_t w = block->WriteEntryId();
        const ParameterEntry d = GetRequestDescriptor(0, w);
        if (w == 0 || (d.access & 1) == 0 || d.address == 0 ||
            w == drive_parameter_store_link::kOperationalModeCommandId)
            continue;
        if (drive_parameter_store_link::SkippedInProjectWrite(writeCursor))
            continue;
        if (writeCursor == 0x00 && serialLine)
            continue;  // the line's own settings would cut the link
        if ((writeCursor == 0x46 || writeCursor == 0x70) && can)
            continue;
        result = block->BlockId();
        if (writeCursor == 0x13 && can)
            result |= drive_parameter_store_link::kNoReadBackBit;
        ++writeCursor;
        break;
    }
    // At the end of a write the node id keeps its low 16 bits.
    if (writeCursor >= kBlockTableSize && canOpenParameters.nodeId > 0xFFFF)
        canOpenParameters.nodeId &= 0xFFFF;
    return result;
}

uint32_t CDriveParameterStore::StartReadIteration()
{
    std::lock_guard guard(storeLock);
    pdoConfigurationParameters.objectCount = 0xFFFF0000;
    for (readCursor = 0; readCursor < kBlockTableSize; ++readCursor) {
        CParameterData* block = blockTable[readCursor];
        if (block == nullptr)
            continue;
        if (block->ReadEntryId() != 0 && block->WriteEntryId() != 0 && readCursor != 0x45 && readCursor != 0x4D)
            return block->ReadEntryId();  // the cursor stays on the block
    }
    return 0;
}

uint32_t CDriveParameterStore::NextReadableBlock()
{
    std::lock_guard guard(storeLock);
    for (; readCursor < kBlockTableSize; ++readCursor) {
        CParameterData* block = blockTable[readCursor];
        if (block == nullptr)
            continue;
        const uint32_t r = block->ReadEntryId();
        const uint32_t w = block->WriteEntryId();
        const ParameterEntry d = GetRequestDescriptor(1, r);
        if (r == 0 || w == 0 || d.address == 0 || drive_parameter_store_link::SkippedInProjectRead(readCursor))
            continue;
        const uint32_t result = block->BlockId();
        ++readCursor;
        return result;
    }
    return 0;
}

PELLIX_COMMUNICATION_INTERFACES CDriveParameterStore::LinkInterfaceType() const
{
    const IStoreLink* link = link_.load();
    return link != nullptr ? link->GetLinkInterfaceType() : RS_232;
}
