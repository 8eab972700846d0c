/*
 * Turns a block's declaration tables into entries keyed by id, gives those entries their addresses
 * for one feature level and link kind, and answers lookup and size questions about them. The
 * constructor copies the declarations; ApplySectionLayout then matches layout rows to entries and
 * derives readEntryId, writeEntryId and fieldList. The request and size functions rest on those
 * three, so a layout must be applied first, and again when the level or the link kind changes.
 * Sizes come from adding up wire type sizes over a run of fields at the front of fieldList.
 */
#include "server/params/ParameterData.h"

#include <algorithm>

#include "server/params/ParameterTables.h"

namespace {

// Serial and CAN counted sizes by wire type 0..30. The CAN sizes of the trace
// packet types 23 to 29 are cumulative: one CAN read of a packet returns the
// trace word and every packet before it, the bytes a serial read of its
// sub-index counts.
constexpr uint32_t kSerialSizes[] = {2, 2, 4, 4, 0, 4, 8,  32, 2,  0,  6,  6,  2,  4,   2,  4,
                                     0, 2, 2, 0, 8, 8, 64, 52, 56, 98, 98, 56, 42, 104, 256};
// Worked example for the cumulative entries: type 24 counts 56 + 56 = 112 bytes and type 25 counts
// 112 + 98 = 210. Types 17 and 18 differ as well, with one byte here against two in the serial
// table.
constexpr uint32_t kCanSizes[] = {2, 2, 4, 4, 0, 4, 8,  32, 2,   0,   6,   6,   2,   4,   2,  4,
                                  0, 1, 1, 0, 8, 8, 64, 56, 112, 210, 308, 364, 406, 510, 256};
// Both tables are indexed by the wire type itself, so a new type needs an entry in each at the
// same position.
static_assert(std::size(kSerialSizes) == wire::kLast + 1 && std::size(kCanSizes) == wire::kLast + 1);

bool IsCanLink(PELLIX_COMMUNICATION_INTERFACES type)
{
    return type == CAN_KVASER || type == POWER_LINK;
}

// The rows of a layout in ascending id order, for one walk beside the
// entries (kept in id order too). Most tables are written in id order and
// are taken as they stand; the others are sorted here. Ids are unique within
// a layout (DeclareBlock checks it).
class RowsById {
public:
    explicit RowsById(ParameterLayout layout)
    {
        // The walk in Next only moves forward, so a row out of order would be passed over and its
        // entry treated as absent from the layout.
        const bool ascending = std::is_sorted(layout.begin(), layout.end(),
                                              [](const LayoutEntry& a, const LayoutEntry& b) { return a.id < b.id; });
        if (ascending) {
            rows_ = layout;
            return;
        }
        // Only row addresses are sorted, so the layout table must outlive this object.
        sorted_.reserve(layout.size());
        for (const LayoutEntry& row : layout)
            sorted_.push_back(&row);
        std::sort(sorted_.begin(), sorted_.end(),
                  [](const LayoutEntry* a, const LayoutEntry* b) { return a->id < b->id; });
    }

    // The row of `id`, or null. Successive calls must ask for ascending ids.
    const LayoutEntry* Next(uint32_t id)
    {
        const std::size_t count = sorted_.empty() ? rows_.size() : sorted_.size();
        // The position stays on a matching row. Rows with smaller ids than the one asked for are
        // skipped for good.
        while (next_ < count && At(next_).id < id)
            ++next_;
        return next_ < count && At(next_).id == id ? &At(next_) : nullptr;
    }

private:
    const LayoutEntry& At(std::size_t i) const { return sorted_.empty() ? rows_[i] : *sorted_[i]; }

    ParameterLayout rows_;
    std::vector<const LayoutEntry*> sorted_;
    std::size_t next_ = 0;
};

}  // namespace

uint32_t SerialFieldSize(uint32_t wireType)
{
    // An unknown wire type counts as zero bytes instead of reading past the table.
    return wireType <= wire::kLast ? kSerialSizes[wireType] : 0;
}

uint32_t CanFieldSize(uint32_t wireType)
{
    return wireType <= wire::kLast ? kCanSizes[wireType] : 0;
}

CParameterData::CParameterData(const BlockTables& tables)
{
    const BlockDeclaration& d = tables.Declaration();
    for (const MemberDecl& m : d.members) {
        ParameterEntry entry;
        entry.binding.wireType = m.wireType;
        entry.binding.memberType = m.memberType;
        entry.binding.member = m.member;
        // The end hint only saves time for ascending ids; an id out of order still lands in its
        // right place.
        entries.emplace_hint(entries.end(), m.id, entry);  // tables are mostly in id order
    }
    for (const LayoutLevel& l : d.levels)
        layouts.emplace(l.level, l.layout);
    blockId = d.blockId;
    hasDefaults = d.hasDefaults;
    usesFamilyLevels = d.usesFamilyLevels;
    marksProjectModified = d.marksProjectModified;
}

CParameterData::~CParameterData() = default;

const ParameterEntry* CParameterData::Find(uint32_t id) const
{
    const auto found = entries.find(id);
    return found == entries.end() ? nullptr : &found->second;
}

uint32_t CParameterData::GetItemCount()
{
    return 0;
}

void CParameterData::OnValuesUpdated() {}
void CParameterData::SetDefaults(uint32_t, uint32_t, uint32_t) {}
void CParameterData::OnDataReceived() {}
void CParameterData::ResetValues(uint32_t) {}

uint32_t CParameterData::ListSectionTables(std::vector<uint32_t>& levels) const
{
    for (const auto& [level, layout] : layouts)
        levels.push_back(level);
    return usesFamilyLevels;
}

void CParameterData::ApplySectionLayout(uint32_t level, bool forceSerial, const ILinkTypeSource* link)
{
    const auto registered = layouts.find(level);
    // ClearLayout also resets layoutApplied, so the next registered level is applied in full.
    if (registered == layouts.end()) {
        // No layout under this level: nothing of the block exists.
        ClearLayout();
        return;
    }
    const bool canColumn = !forceSerial && link != nullptr && IsCanLink(link->GetLinkInterfaceType());
    // The column is compared along with the level, because the same level yields other addresses
    // and sub-indices on the other kind of link.
    if (layoutApplied && appliedLevel == level && appliedCanColumn == canColumn)
        return;

    RowsById rows(registered->second);
    for (auto& [id, entry] : entries) {
        ParameterBinding& b = entry.binding;
        const LayoutEntry* row = rows.Next(id);
        // A declared id without a row stays in the map. Address 0 keeps it out of fieldList, and
        // access 0 keeps it from becoming the read or write entry.
        if (row == nullptr) {
            entry.address = entry.access = entry.subIndex = 0;
            entry.firstBit = entry.lastBit = 0;
            entry.blockTransfer = entry.wholeBlock = 0;
            entry.inLayout = 0;
            b.scale = 1.0;
            b.unitClass = 1;
            continue;
        }
        entry.address = canColumn ? row->canObject : row->serialIndex;
        entry.subIndex = canColumn ? row->canSubIndex : row->serialSubIndex;
        entry.access = row->access;
        entry.inLayout = 1;
        entry.firstBit = row->firstBit;
        entry.lastBit = row->lastBit;
        entry.description = row->description;
        entry.blockTransfer = row->blockTransfer;
        entry.pdoMappable = row->pdoMappable;
        entry.reservedOption = row->reservedOption;
        entry.wholeBlock = row->wholeBlock;
        const ParameterBinding& from = row->binding;
        b.blockTransferCopy = row->blockTransfer;
        b.section = from.section;
        b.keyNames = from.keyNames;
        b.scale = from.scale;
        b.unitClass = from.unitClass;
        b.unpackAction = from.unpackAction;
        b.validation = from.validation;
        // Only the limits that the rule uses are copied. The others keep their earlier values, so
        // read them only after checking validation.
        switch (from.validation) {
        case check::kRange:
            b.minimum = from.minimum;
            b.maximum = from.maximum;
            break;
        case check::kMask:
        case check::kLength:
            b.maximum = from.maximum;
            break;
        case check::kAccept:
        case check::kReject:
            b.listValues = from.listValues;
            break;
        default:
            break;
        }
        // The row has no object in the chosen column. Sub-index 0 keeps it from raising the
        // block's extent, and the empty section keeps it out of the project text.
        if (entry.address == 0) {
            entry.subIndex = 0;
            b.section = {};
        }
    }

    // The whole-block entries: the readable (writable) entry with the
    // largest sub-index, later ids winning ties.
    auto choose = [&](uint32_t accessBit) {
        uint32_t chosen = 0;
        uint32_t best = 0;
        bool any = false;
        for (const auto& [id, entry] : entries) {
            if ((entry.access & accessBit) == 0 || (canColumn && entry.address == 0))
                continue;
            // With sub-indices 2, 5 and 5 in id order, the third entry is chosen. If no entry
            // qualifies, the result is 0.
            if (!any || entry.subIndex >= best) {
                chosen = id;
                best = entry.subIndex;
                any = true;
            }
        }
        return chosen;
    };
    readEntryId = choose(1);
    writeEntryId = choose(2);

    // The fields by sub-index; of several entries on one sub-index the
    // lowest id keeps its place (the entries are walked in id order and the
    // sort is stable).
    std::vector<std::pair<uint32_t, const ParameterBinding*>> bySubIndex;
    bySubIndex.reserve(entries.size());
    for (const auto& [id, entry] : entries)
        if (entry.address != 0)
            bySubIndex.emplace_back(entry.subIndex, &entry.binding);
    std::stable_sort(bySubIndex.begin(), bySubIndex.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    fieldList.clear();
    fieldList.reserve(bySubIndex.size());
    // Sub-indices 1, 1, 2, 4 give three fields, for 1, 2 and 4. The bindings are copied, so this
    // must come after the loop that fills them in.
    for (std::size_t i = 0; i < bySubIndex.size(); ++i)
        if (i == 0 || bySubIndex[i].first != bySubIndex[i - 1].first)
            fieldList.push_back(*bySubIndex[i].second);
    layoutApplied = true;
    appliedLevel = level;
    appliedCanColumn = canColumn;
}

// Access bits, sections and the block's values stay as they are; only placement and what was
// derived from it are reset.
void CParameterData::ClearLayout()
{
    for (auto& [id, entry] : entries) {
        entry.address = 0;
        entry.subIndex = 0;
        entry.inLayout = 0;
    }
    readEntryId = writeEntryId = 0;
    fieldList.clear();
    layoutApplied = false;
}

ParameterBinding CParameterData::GetEntryInfo(uint32_t id) const
{
    const ParameterEntry* e = Find(id);
    return e != nullptr ? e->binding : ParameterBinding{};
}

ParameterEntry CParameterData::GetRequestInfo(uint32_t id, bool read) const
{
    // The block id stands for the whole block, which reads and writes may bound by different
    // entries.
    if (id == blockId)
        id = read ? readEntryId : writeEntryId;
    const ParameterEntry* e = Find(id);
    return e != nullptr ? *e : ParameterEntry{};
}

uint32_t CParameterData::BlockPartCount() const
{
    // If the read entry has sub-index 6 and the write entry 4, the block has 6 parts.
    return std::max(GetRequestInfo(readEntryId, true).subIndex, GetRequestInfo(writeEntryId, false).subIndex);
}

const ParameterEntry* CParameterData::SizeEntry(uint32_t id) const
{
    if (id == blockId)
        id = readEntryId;
    const ParameterEntry* e = Find(id);
    // An entry marked wholeBlock is sized like the block itself, through the read entry.
    return e != nullptr && e->wholeBlock ? Find(readEntryId) : e;
}

uint32_t CParameterData::GetDataSize(uint32_t id) const
{
    const ParameterEntry* e = SizeEntry(id);
    if (e == nullptr)
        return 0;
    uint32_t size = 0;
    // The entry's sub-index serves as the number of fields to add up. With sub-index 3 and wire
    // types 0, 1 and 2, the size is 2 + 2 + 4 = 8. Neighbouring fields on one bit-field word count
    // once.
    ForEachField(e->subIndex, [&](const ParameterBinding& field) {
        size += SerialFieldSize(field.wireType);
        return true;
    });
    return size;
}

uint32_t CParameterData::SumFieldSizes(uint32_t id) const
{
    const ParameterEntry* e = SizeEntry(id);
    if (e == nullptr)
        return 0;
    // Without block transfer, only the entry's own field is counted.
    if (!e->blockTransfer)
        return CanFieldSize(e->binding.wireType);
    // Gaps in the sub-indices make the part count exceed the list: 1, 2 and 4 give 4 parts but 3
    // fields.
    const std::size_t n = std::min<std::size_t>(BlockPartCount(), fieldList.size());
    uint32_t size = 0;
    for (std::size_t i = 0; i < n; ++i)
        size += CanFieldSize(fieldList[i].wireType);
    return size;
}

void CParameterData::ListRequestIds(uint32_t id, bool wholeBlock, std::vector<uint32_t>& ids) const
{
    const ParameterEntry* requested = Find(id);
    if (requested == nullptr)
        return;
    ids.push_back(id);
    if (!wholeBlock)
        return;
    const uint32_t n = requested->subIndex;
    for (const auto& [other, entry] : entries) {
        // A bit-field entry is listed only if its range starts at bit 16 and its sub-index lies
        // below the requested one, so for sub-index 4 those at 1 to 3 qualify. Other entries need
        // only an address. The requested id is not left out here and can appear twice.
        const bool listed = entry.binding.memberType == wire::kBitField
                                ? entry.subIndex != 0 && entry.subIndex < n && entry.firstBit == 16
                                : entry.address != 0;
        if (listed)
            ids.push_back(other);
    }
}

void CParameterData::MergeByteList(ByteList& target, ByteList source, uint32_t flag)
{
    // Flag 0 replaces the target; any other value appends to it. The source is a copy, so it may
    // come from the target itself.
    if (flag == 0)
        target.clear();
    target.insert(target.end(), source.begin(), source.end());
}

void CParameterData::SliceByteList(ByteList& target, ByteList& source, uint32_t, uint32_t wordCount)
{
    // A word is two bytes. Asking for 3 words from a 5-byte source moves all 5 bytes and leaves it
    // empty. Target and source must be different lists.
    const std::size_t n = std::min<std::size_t>(std::size_t{2} * wordCount, source.size());
    target.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
    source.erase(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
}
