#pragma once

// The model under the PDO mapping pages: the catalogue of mappable objects,
// the drive's PDOs and, for transmit PDOs, the objects the events may observe
// and the event settings. It reaches the drive only through IPellix; a failed
// call throws _com_error (platform/com/ComError.h) to the caller.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/connection/AsynchronousTransmission.h"
#include "app/connection/PDO.h"
#include "app/connection/PDOMappableObject.h"
#include "app/model/commander/IDriveClock.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"

class CPDOObjectDataContainer {
public:
    // Bounds of what the server may report: more records than these are not
    // asked for.
    static constexpr uint32_t kMaxCanObjects = 1024;
    static constexpr uint32_t kMaxPdos = 64;
    static constexpr std::size_t kMaxPdoNameLength = 7;
    static constexpr std::size_t kMaxObjectNameLength = 34;

    // `clock` times the wait of GetNodeId (the steady clock when null).
    CPDOObjectDataContainer(CComPtr<IPellix> pellix, qvx_drive::IDriveClock* clock);
    virtual ~CPDOObjectDataContainer();
    CPDOObjectDataContainer(const CPDOObjectDataContainer&) = delete;
    CPDOObjectDataContainer& operator=(const CPDOObjectDataContainer&) = delete;

    virtual void Initialize();
    virtual CPDOMappableObject* FindObject(int32_t mappingId);
    virtual CPDOMappableObject* GetBitObservedObject(uint32_t i);
    virtual CPDOMappableObject* FindBitObservedObject(int32_t mappingId);
    virtual CPDOMappableObject* GetValueChangedObject(uint32_t i);
    virtual CPDOMappableObject* FindValueChangedObject(int32_t mappingId);
    virtual CPDOMappableObject* GetValueReachedObject(uint32_t i);
    virtual CPDOMappableObject* FindValueReachedObject(int32_t mappingId);
    virtual CPDO* GetPdo(uint32_t i);
    virtual int GetLastPdoIndex();
    virtual void AddObjectToPdo(uint32_t pdoIndex, CPDOMappableObject* object);
    virtual bool IsObjectInPdo(uint32_t pdoIndex, CPDOMappableObject* object);
    // False as well when the PDO already holds the 16 entries its record can
    // carry.
    virtual bool CanObjectFit(uint32_t pdoIndex, CPDOMappableObject* object);
    virtual bool WritePdoConfiguration(PdoTypes pdoType, bool sendCommunication);
    // True when written, or when there was nothing to write (skip set, or no
    // event settings); false when the server refused.
    virtual bool WriteAsynchronousTransmission(bool skip);
    virtual void LoadPreset(int mode) = 0;
    virtual int GetNodeId();
    virtual void PreparePresets();
    virtual void LoadMappableObjects(CanObjectTypes objectType);
    virtual void LoadBitObservedObjects();
    virtual void LoadValueChangedObjects();
    virtual void LoadValueReachedObjects();
    virtual void ReadPdoConfiguration(PdoTypes pdoType, bool byteUnits);
    virtual void SetAsynchronousTransmission(const PdoConfiguration* record);
    virtual void LoadCatalogues() = 0;
    virtual void LoadPdos() = 0;

    // The value-list records kept, in the fixed order of the 19 names.
    static std::vector<CanObject> OrderObservedObjects(const std::vector<CanObject>& records);

    uint32_t ObjectCount() const { return static_cast<uint32_t>(m_objects.size()); }
    CPDOMappableObject* GetObject(uint32_t i) { return i < m_objects.size() ? m_objects[i].get() : nullptr; }
    uint32_t PdoCount() const { return static_cast<uint32_t>(m_pdos.size()); }
    uint32_t BitObservedCount() const { return static_cast<uint32_t>(m_bitObserved.size()); }
    uint32_t ValueChangedCount() const { return static_cast<uint32_t>(m_valueChanged.size()); }
    uint32_t ValueReachedCount() const { return static_cast<uint32_t>(m_valueReached.size()); }
    CAsynchronousTransmission* GetAsynchronousTransmission() { return m_asynchronousTransmission.get(); }

protected:
    // One PDO of a derived container's preset table.
    struct PresetPdo {
        const char* name;
        uint32_t sizeInWords;
        uint32_t cobIdOffset;  // added to the node id
        std::vector<int32_t> mappingIds;
        int enabledInMode;  // -1: enabled in no mode
        bool configurable;
    };
    // Replaces the PDOs by the table's for `mode` (0, 1, 2, 3 or 7; another
    // mode leaves the new PDOs unconfigured).
    void BuildPreset(const std::vector<PresetPdo>& table, int mode);

    using ObjectList = std::vector<std::unique_ptr<CPDOMappableObject>>;

    IPellix& Pellix();
    // Frees the PDOs and makes `count` new ones.
    void ResetPdos(uint32_t count);
    void LoadList(CanObjectTypes type, ObjectList& list, bool ordered);

private:
    CComPtr<IPellix> m_pellix;
    qvx_drive::IDriveClock* m_clock;
    ObjectList m_objects;
    std::vector<std::unique_ptr<CPDO>> m_pdos;
    ObjectList m_bitObserved;
    ObjectList m_valueChanged;
    ObjectList m_valueReached;
    std::unique_ptr<CAsynchronousTransmission> m_asynchronousTransmission;
};
