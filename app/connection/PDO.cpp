/*
 * Keeps the settings of a process data object and its ordered list of mapped objects. Configure
 * sets the unit and capacity and zeroes the used size, so it belongs before the first AddObject.
 * Adding and removing then keep the used size in that same unit, and changes of order or removals
 * renumber the entries so that each position equals its index.
 */
#include "app/connection/PDO.h"

#include <algorithm>
#include <cstdio>

// Removes from the back, so no remaining entry has to shift. The loop relies on AddObject storing
// no null object, since RemoveObject leaves such an entry in place.
CPDO::~CPDO()
{
    while (!mappedObjects.empty())
        RemoveObject(static_cast<uint32_t>(mappedObjects.size() - 1));
}

void CPDO::Configure(const std::string& newName, uint32_t sizeInWords, bool newByteUnits, bool newConfigurable,
                     bool newEnabled, bool newRtrAllowed, uint32_t cobId, int32_t newTransmissionType, uint32_t period)
{
    name = newName;
    char text[32];
    // Upper-case hexadecimal without a prefix: 385 becomes "181".
    std::snprintf(text, sizeof text, "%X", cobId);
    cobIdText = text;
    transmissionType = newTransmissionType;
    bool known = true;
    switch (newTransmissionType) {
    case SyncAcyclic:
        transmissionTypeText = "Sync Acyclic";
        break;
    case SyncCyclic:
        transmissionTypeText = "Sync Cyclic";
        break;
    case SyncRTR:
        transmissionTypeText = "Sync RTR";
        break;
    case Async:
        transmissionTypeText = "Async";
        break;
    default:
        transmissionTypeText = "Unknown";
        known = false;
        break;
    }
    // With an unknown transmission type the given period is ignored and "1" is shown.
    std::snprintf(text, sizeof text, "%d", known ? static_cast<int>(period) : 1);
    periodText = text;
    byteUnits = newByteUnits;
    // Capacity follows the unit: 4 words give 8 in byte units and 4 otherwise.
    capacity = newByteUnits ? sizeInWords * 2u : sizeInWords;
    configurable = newConfigurable;
    enabled = newEnabled;
    rtrAllowed = newRtrAllowed;
    usedSize = 0;
}

// In byte units an object takes one row whatever its size; otherwise it takes one row per word.
uint32_t CPDO::RowsOf(const CPDOMappableObject* object) const
{
    return byteUnits ? 1u : object->SizeInWords();
}

CPDO::pdo_mapped_object* CPDO::AddObject(uint32_t pdoIndex, CPDOMappableObject* object)
{
    if (!object || object->mappingId == EmptyMappingID)
        return nullptr;
    usedSize += object->SizeIn(byteUnits);
    auto entry = std::make_unique<pdo_mapped_object>();
    entry->object = object;
    entry->pdoIndex = pdoIndex;
    entry->position = static_cast<uint32_t>(mappedObjects.size());
    // Entries are allocated singly, so the returned pointer survives growth and reordering of the
    // vector and ends only when the entry is removed.
    mappedObjects.push_back(std::move(entry));
    return mappedObjects.back().get();
}

CPDO::pdo_mapped_object* CPDO::AddOwnedObject(uint32_t pdoIndex, std::unique_ptr<CPDOMappableObject> object)
{
    pdo_mapped_object* entry = AddObject(pdoIndex, object.get());
    // A refused object is not kept: it is destroyed when this method returns.
    if (entry)
        m_ownedObjects.push_back(std::move(object));
    return entry;
}

void CPDO::RemoveObject(uint32_t position)
{
    if (position >= mappedObjects.size() || !mappedObjects[position]->object)
        return;
    // The object pointer and its size are taken before the erase, which destroys the entry.
    CPDOMappableObject* object = mappedObjects[position]->object;
    if (usedSize != 0) {
        const uint32_t size = object->SizeIn(byteUnits);
        // Stops at 0, because an unsigned subtraction below it would wrap to a huge used size.
        usedSize = usedSize > size ? usedSize - size : 0;
    }
    mappedObjects.erase(mappedObjects.begin() + position);
    RenumberObjects();
    // An object made for this PDO goes with its entry.
    const auto owned = std::find_if(m_ownedObjects.begin(), m_ownedObjects.end(),
                                    [object](const auto& o) { return o.get() == object; });
    if (owned != m_ownedObjects.end())
        m_ownedObjects.erase(owned);
}

uint32_t CPDO::MoveObjectDown(uint32_t position)
{
    // The test for an empty list must come first: size() - 1 would wrap and let every position
    // through.
    if (mappedObjects.empty() || position >= mappedObjects.size() - 1)
        return 0;
    std::swap(mappedObjects[position], mappedObjects[position + 1]);
    RenumberObjects();
    // The object that was below now stands at `position`.
    return RowsOf(mappedObjects[position]->object);
}

uint32_t CPDO::MoveObjectUp(uint32_t position)
{
    if (position == 0 || position >= mappedObjects.size())
        return 0;
    std::swap(mappedObjects[position], mappedObjects[position - 1]);
    RenumberObjects();
    // The object that was above now stands here; moving up past a two-word object gives 2 rows, or
    // 1 in byte units.
    return RowsOf(mappedObjects[position]->object);
}

bool CPDO::ContainsObject(const CPDOMappableObject* object) const
{
    if (!object)
        return false;
    return std::any_of(mappedObjects.begin(), mappedObjects.end(), [object](const auto& entry) {
        return entry->object && entry->object->mappingId == object->mappingId;
    });
}

void CPDO::GetObjects(std::vector<pdo_mapped_object*>& out) const
{
    out.clear();
    for (const auto& entry : mappedObjects)
        out.push_back(entry.get());
}

void CPDO::RenumberObjects()
{
    for (std::size_t i = 0; i < mappedObjects.size(); ++i)
        mappedObjects[i]->position = static_cast<uint32_t>(i);
}
