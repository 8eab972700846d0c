// A drive's reply images unpacked into the blocks of the store: any block,
// any of its feature levels, the serial or the CAN form, a single id or the
// whole block, merged or not. An image that unpacks packs to an image that
// unpacks to the same packed bytes.

#include <memory>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "server/params/LinkTypeSource.h"
#include "server/store/DriveParameterStore.h"

namespace {

class FixedLink : public ILinkTypeSource {
public:
    explicit FixedLink(PELLIX_COMMUNICATION_INTERFACES type) : type_(type) {}
    PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override { return type_; }

private:
    PELLIX_COMMUNICATION_INTERFACES type_;
};

// Packing takes queued values; compare only what packing a second time
// gives from the same members.
ByteList PackTwice(CParameterData& block, uint32_t id, const UnitScalingTable& units, bool parts)
{
    return parts ? block.PackBlockParts(id, units) : block.PackValues(id, units);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const uint32_t index = in.Byte() % CDriveParameterStore::kBlockTableSize;
    const uint8_t levelChoice = in.Byte();
    const uint8_t flags = in.Byte();
    const uint8_t idChoice = in.Byte();
    const bool can = (flags & 1) != 0;
    const bool parts = (flags & 2) != 0;
    const uint32_t mergeFlag = (flags >> 2) & 3;
    const auto image = in.Rest();

    // A new store for each input: a block keeps more than its values
    // between unpacks (queues, layouts), and each input stands alone.
    const auto store = std::make_unique<CDriveParameterStore>();
    CParameterData* block = store->BlockAt(index);
    if (block == nullptr)
        return 0;
    std::vector<uint32_t> levels;
    block->ListSectionTables(levels);
    const FixedLink link(can ? CAN_KVASER : RS_232);
    if (!levels.empty())
        block->ApplySectionLayout(levels[levelChoice % levels.size()], false, &link);

    // The block's own id or one of its entries.
    uint32_t id = block->BlockId();
    const auto& entries = block->Entries();
    if (!entries.empty() && idChoice % 4 != 0) {
        auto it = entries.begin();
        std::advance(it, idChoice % entries.size());
        id = it->first;
    }

    const UnitScalingTable& units = store->unitScaling.Table();
    ByteList bytes(image.begin(), image.end());
    const int32_t code =
        parts ? block->UnpackBlockParts(bytes, id, mergeFlag, units) : block->UnpackValues(bytes, id, mergeFlag, units);
    if (code != kBlockOk)
        return 0;

    const ByteList packed = PackTwice(*block, id, units, parts);
    const int32_t again =
        parts ? block->UnpackBlockParts(packed, id, 0, units) : block->UnpackValues(packed, id, 0, units);
    FUZZ_CHECK(again == kBlockOk);
    FUZZ_CHECK(PackTwice(*block, id, units, parts) == packed);
    return 0;
}
