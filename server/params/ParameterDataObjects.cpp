// The CANopen objects a block occupies, for the device description export.

#include <cstdio>

#include "server/params/ObjectDictionaryGroup.h"
#include "server/params/ParameterData.h"

// Lists the CANopen objects behind a block's parameters in three groups that the caller passes in.
// BuildObjectEntries joins the parameters to the layout rows of one level by id, GroupOf picks the
// group from the object number, and the two key methods build the text under which each map of
// that group is filled. Calls add to what the groups already hold, so several blocks can share
// them.
std::string ObjectDictionaryGroup::ObjectKey(uint32_t object)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", object);
    return text;
}

std::string ObjectDictionaryGroup::SubObjectKey(uint32_t object, uint32_t subIndex)
{
    char text[16];
    // Five digits, zero padded: object 0x6040 with sub-index 1 gives "6040sub00001".
    std::snprintf(text, sizeof text, "sub%05u", subIndex);
    return ObjectKey(object) + text;
}

namespace {

ObjectDictionaryGroup& GroupOf(uint32_t object, ObjectDictionaryGroup& optional, ObjectDictionaryGroup& manufacturer,
                               ObjectDictionaryGroup& mandatory)
{
    // 0x1000 and 0x1001 match neither range and fall through to mandatory, as does a number above
    // 0xFFFF.
    if ((object >= 0x1002 && object <= 0x1FFF) || (object >= 0x6000 && object <= 0xFFFF))
        return optional;
    if (object >= 0x2000 && object <= 0x5FFF)
        return manufacturer;
    return mandatory;
}

}  // namespace

void CParameterData::BuildObjectEntries(ObjectDictionaryGroup& optional, ObjectDictionaryGroup& manufacturer,
                                        ObjectDictionaryGroup& mandatory, uint32_t level) const
{
    const auto registered = layouts.find(level);
    if (registered == layouts.end())
        return;
    std::map<uint32_t, const LayoutEntry*> rows;
    // Of two rows with the same id, emplace keeps the first.
    for (const LayoutEntry& row : registered->second)
        rows.emplace(row.id, &row);

    for (const auto& [id, entry] : entries) {
        const ParameterBinding& binding = entry.binding;
        if (binding.section.empty() || binding.keyNames.empty() || entry.address == 0)
            continue;
        const auto found = rows.find(id);
        if (found == rows.end() || found->second->canObject == 0)
            continue;
        const LayoutEntry& row = *found->second;
        const std::string k = ObjectDictionaryGroup::ObjectKey(row.canObject);
        const std::string k0 = ObjectDictionaryGroup::SubObjectKey(row.canObject, 0);
        const std::string n =
            row.canSubIndex != 0 ? ObjectDictionaryGroup::SubObjectKey(row.canObject, row.canSubIndex) : k;

        ObjectDictionaryGroup& group = GroupOf(row.canObject, optional, manufacturer, mandatory);
        // These are plain addresses, so the groups must not outlive the entries and rows they
        // point to.
        const std::pair<const ParameterEntry*, const LayoutEntry*> ref{&entry, &row};
        if (!group.objectRefs.emplace(n, ref).second)
            continue;  // another parameter holds this object and sub-index
        group.objectSections.emplace(k, std::string(binding.section));
        const auto highest = group.highestSubIndex.find(k);
        if (highest == group.highestSubIndex.end())
            group.highestSubIndex.emplace(k, row.canSubIndex);
        else if (highest->second < row.canSubIndex)
            highest->second = row.canSubIndex;
        if (row.canSubIndex != 0) {
            // The bare object and its sub-index 0 refer to the sub-object added last.
            group.objectRefs[k] = ref;
            group.objectRefs[k0] = ref;
        }
        const auto count = group.subObjectCounts.find(k);
        if (count != group.subObjectCounts.end())
            ++count->second;
        else
            group.subObjectCounts.emplace(k, row.canSubIndex != 0 ? 2u : 0u);
    }
}
