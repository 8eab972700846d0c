#pragma once

// A process data object: its communication settings and the ordered list of
// the objects mapped into it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/connection/PDOMappableObject.h"

class CPDO {
public:
    // The record that carries a PDO to the server has room for this many.
    static constexpr std::size_t kMaxEntries = 16;

    struct pdo_mapped_object {
        CPDOMappableObject* object = nullptr;  // the catalogue's, or owned by the PDO (see below)
        uint32_t pdoIndex = 0;
        uint32_t position = 0;
    };

    CPDO() = default;
    virtual ~CPDO();
    CPDO(const CPDO&) = delete;
    CPDO& operator=(const CPDO&) = delete;

    void Configure(const std::string& name, uint32_t sizeInWords, bool byteUnits, bool configurable, bool enabled,
                   bool rtrAllowed, uint32_t cobId, int32_t transmissionType, uint32_t period);
    // Appends the object (nothing for a null object or mapping id 0); the
    // capacity is not checked here (callers ask the container first).
    pdo_mapped_object* AddObject(uint32_t pdoIndex, CPDOMappableObject* object);
    // Takes ownership of an object made for this PDO only ("User Defined").
    pdo_mapped_object* AddOwnedObject(uint32_t pdoIndex, std::unique_ptr<CPDOMappableObject> object);
    void RemoveObject(uint32_t position);
    // Rows the selection moves on a page (0 when nothing moved).
    uint32_t MoveObjectDown(uint32_t position);
    uint32_t MoveObjectUp(uint32_t position);
    // By mapping id: two "User Defined" objects count as the same.
    bool ContainsObject(const CPDOMappableObject* object) const;
    void GetObjects(std::vector<pdo_mapped_object*>& out) const;
    std::size_t ObjectCount() const { return mappedObjects.size(); }
    pdo_mapped_object* EntryAt(uint32_t position) const
    {
        return position < mappedObjects.size() ? mappedObjects[position].get() : nullptr;
    }

    std::string name;
    std::string cobIdText;
    std::string transmissionTypeText = "Sync Acyclic";
    std::string periodText;
    int32_t transmissionType = SyncAcyclic;
    bool byteUnits = false;
    bool configurable = false;
    bool enabled = false;
    bool rtrAllowed = false;
    uint32_t capacity = 0;
    uint32_t usedSize = 0;
    std::vector<std::unique_ptr<pdo_mapped_object>> mappedObjects;

private:
    void RenumberObjects();
    uint32_t RowsOf(const CPDOMappableObject* object) const;

    std::vector<std::unique_ptr<CPDOMappableObject>> m_ownedObjects;
};
