/*
 * Keeps the catalogues of drive objects and the list of PDOs, and translates both between the
 * server's records and the objects the pages edit. Initialize loads the catalogues before the
 * PDOs, because PDO entries point at catalogue objects; for the same reason the PDOs are dropped
 * before the catalogue is. Reading asks the server for a count first and then for the records,
 * limited to what was allocated. Mappings and transmission events are written back by separate
 * calls. A failed server call leaves as an exception through Check.
 */
#include "app/connection/PDOObjectDataContainer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/model/ParameterCodes.h"
#include "platform/com/ComError.h"

namespace {

constexpr LONG kHardwareType = 0x2C000B;
constexpr LONG kSerialNodeId = 0x000002;
constexpr LONG kCommTwoNodeId = qvx_drive::codes::kCanAddress;
constexpr int kNodeIdWaitMs = 200;

// Only the HRESULT is tested here. The result value that some calls return beside it is the
// caller's business, which is why the write methods compare it with 1.
void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

// A text of a record: at most `limit` bytes of `field`, up to its first NUL.
std::string BoundedText(const char* field, std::size_t fieldSize, std::size_t limit)
{
    // A record's text may fill its array without a NUL, so the search never goes past the smaller
    // bound: an 8-byte field with limit 6 and no NUL in its first 6 bytes gives 6 characters.
    const std::size_t most = std::min(fieldSize, limit);
    const void* nul = std::memchr(field, 0, most);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : most;
    return std::string(field, length);
}

std::string NameOf(const CanObject& record)
{
    return BoundedText(record.Name, sizeof record.Name, CPDOObjectDataContainer::kMaxObjectNameLength);
}

// Searches from the front, so the first of several objects with the same id wins; null when there
// is none.
CPDOMappableObject* FindIn(const std::vector<std::unique_ptr<CPDOMappableObject>>& list, int32_t mappingId)
{
    for (const auto& object : list) {
        if (object->mappingId == mappingId)
            return object.get();
    }
    return nullptr;
}

// An index past the end gives null, so callers can count up until they get null without asking for
// the size.
CPDOMappableObject* At(const std::vector<std::unique_ptr<CPDOMappableObject>>& list, uint32_t i)
{
    return i < list.size() ? list[i].get() : nullptr;
}

}  // namespace

// A null clock selects the shared steady clock; GetNodeId uses it for its wait.
CPDOObjectDataContainer::CPDOObjectDataContainer(CComPtr<IPellix> pellix, qvx_drive::IDriveClock* clock)
    : m_pellix(std::move(pellix)),
      m_clock(clock ? clock : &qvx_drive::GetSteadyDriveClock())
{
}

CPDOObjectDataContainer::~CPDOObjectDataContainer()
{
    // The PDOs may point at catalogue objects: they go first.
    m_pdos.clear();
}

IPellix& CPDOObjectDataContainer::Pellix()
{
    // The server calls in this class go through here, so a missing server becomes a COM error the
    // pages can report instead of a null dereference.
    if (!m_pellix)
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    return *m_pellix;
}

void CPDOObjectDataContainer::Initialize()
{
    LoadCatalogues();
    LoadPdos();
    PreparePresets();
}

CPDOMappableObject* CPDOObjectDataContainer::FindObject(int32_t mappingId)
{
    return FindIn(m_objects, mappingId);
}

CPDOMappableObject* CPDOObjectDataContainer::GetBitObservedObject(uint32_t i)
{
    return At(m_bitObserved, i);
}
CPDOMappableObject* CPDOObjectDataContainer::FindBitObservedObject(int32_t id)
{
    return FindIn(m_bitObserved, id);
}
CPDOMappableObject* CPDOObjectDataContainer::GetValueChangedObject(uint32_t i)
{
    return At(m_valueChanged, i);
}
CPDOMappableObject* CPDOObjectDataContainer::FindValueChangedObject(int32_t id)
{
    return FindIn(m_valueChanged, id);
}
CPDOMappableObject* CPDOObjectDataContainer::GetValueReachedObject(uint32_t i)
{
    return At(m_valueReached, i);
}
CPDOMappableObject* CPDOObjectDataContainer::FindValueReachedObject(int32_t id)
{
    return FindIn(m_valueReached, id);
}

CPDO* CPDOObjectDataContainer::GetPdo(uint32_t i)
{
    return i < m_pdos.size() ? m_pdos[i].get() : nullptr;
}

int CPDOObjectDataContainer::GetLastPdoIndex()
{
    // Gives -1 without PDOs, which callers must test before using it as an unsigned index.
    return static_cast<int>(m_pdos.size()) - 1;
}

// An index without a PDO or a null object is ignored. Capacity and duplicates are not checked
// here: ask CanObjectFit and IsObjectInPdo first.
void CPDOObjectDataContainer::AddObjectToPdo(uint32_t pdoIndex, CPDOMappableObject* object)
{
    CPDO* pdo = GetPdo(pdoIndex);
    if (pdo && object)
        pdo->AddObject(pdoIndex, object);
}

bool CPDOObjectDataContainer::IsObjectInPdo(uint32_t pdoIndex, CPDOMappableObject* object)
{
    CPDO* pdo = GetPdo(pdoIndex);
    return pdo && object && pdo->ContainsObject(object);
}

bool CPDOObjectDataContainer::CanObjectFit(uint32_t pdoIndex, CPDOMappableObject* object)
{
    CPDO* pdo = GetPdo(pdoIndex);
    if (!pdo || !object || pdo->ObjectCount() >= CPDO::kMaxEntries)
        return false;
    // The sizes are unsigned, so an overfull PDO must count as 0 free instead of wrapping to a
    // huge number. In byte units, capacity 8 with 6 used leaves 2: a 16-bit object needs 2 and
    // fits, a 32-bit one needs 4 and does not.
    const uint32_t free = pdo->capacity > pdo->usedSize ? pdo->capacity - pdo->usedSize : 0;
    return free >= object->SizeIn(pdo->byteUnits);
}

// Replaces all PDOs with default ones, so pointers obtained earlier from GetPdo are invalid
// afterwards.
void CPDOObjectDataContainer::ResetPdos(uint32_t count)
{
    m_pdos.clear();
    for (uint32_t i = 0; i < count; ++i)
        m_pdos.push_back(std::make_unique<CPDO>());
}

void CPDOObjectDataContainer::LoadList(CanObjectTypes type, ObjectList& list, bool ordered)
{
    // Reloading the main catalogue therefore also empties the PDO list, even if the server call
    // then fails. The PDOs have to be read again after it.
    if (&list == &m_objects)
        m_pdos.clear();  // entries of the PDOs point into the catalogue
    list.clear();
    LONG result = 0;
    UINT count = 0;
    // Without a buffer the call only reports how many records there are.
    Check(Pellix().GetCanObjects(type, &count, nullptr, &result));
    if (count == 0)
        return;
    const UINT allocated = std::min<UINT>(count, kMaxCanObjects);
    std::vector<CanObject> records(allocated);
    // Goes in as the room in the buffer and comes back as the number the server reports.
    UINT filled = allocated;
    Check(Pellix().GetCanObjects(type, &filled, records.data(), &result));
    // A second answer with another count: no more than were allocated, and
    // no more than the server says it filled.
    records.resize(std::min(allocated, filled));
    if (ordered)
        records = OrderObservedObjects(records);
    for (const CanObject& record : records) {
        auto object = std::make_unique<CPDOMappableObject>();
        object->Configure(NameOf(record), record.Index, record.SubIndex, record.DataType, record.ObjectID);
        list.push_back(std::move(object));
    }
}

void CPDOObjectDataContainer::LoadMappableObjects(CanObjectTypes objectType)
{
    LoadList(objectType, m_objects, false);
}

void CPDOObjectDataContainer::LoadBitObservedObjects()
{
    LoadList(PdoEventBitObserved, m_bitObserved, false);
}

void CPDOObjectDataContainer::LoadValueChangedObjects()
{
    LoadList(ValueChangedObserved, m_valueChanged, true);
}

void CPDOObjectDataContainer::LoadValueReachedObjects()
{
    LoadList(ValueReachedObserved, m_valueReached, true);
}

// Filters as well as sorts. Records whose name is not in the table are dropped, a name without a
// record leaves no gap, and of two records with the same name only the first is kept. Records
// named "Capture A Value", "Other" and "None" come back as "None", "Capture A Value". The
// comparison is exact, including case.
std::vector<CanObject> CPDOObjectDataContainer::OrderObservedObjects(const std::vector<CanObject>& records)
{
    static const char* const kOrder[] = {
        "None",
        "Actual Current",
        "Actual Velocity",
        "Velocity Error",
        "Actual Position",
        "Position Error",
        "DC Bus Voltage",
        "Analog Input 1 Value",
        "Analog Input 2 Value",
        "Analog Input 3 Value",
        "Analog Input 4 Value",
        "Analog Input 5 Value",
        "Analog Output 1 Value",
        "Analog Output 2 Value",
        "External Thermal Sense Value",
        "Thermistor Resistance",
        "Capture A Value",
        "Capture B Value",
        "Capture C Value",
    };
    std::vector<CanObject> kept;
    for (const char* name : kOrder) {
        const auto found = std::find_if(records.begin(), records.end(),
                                        [name](const CanObject& record) { return NameOf(record) == name; });
        if (found != records.end())
            kept.push_back(*found);
    }
    return kept;
}

void CPDOObjectDataContainer::ReadPdoConfiguration(PdoTypes pdoType, bool byteUnits)
{
    PdoConfiguration record{};
    LONG result = 0;
    // This first call supplies the number of PDOs; the second one below fills the buffer allocated
    // for them.
    Check(Pellix().GetPdoConfiguration(pdoType, &record, &result));
    const uint32_t allocated = std::min<uint32_t>(record.NumberOfPdoMappings, kMaxPdos);
    if (allocated == 0) {
        ResetPdos(0);
        return;
    }
    std::vector<PdoMappingParameters> buffer(allocated);
    // Cleared so that nothing from the first answer goes into the second call.
    record = PdoConfiguration{};
    record.NumberOfPdoMappings = allocated;
    record.PdoMappings = buffer.data();
    Check(Pellix().GetPdoConfiguration(pdoType, &record, &result));
    // The second answer may differ from the first: 4 allocated and 6 reported uses 4, while 3
    // reported uses 3.
    const uint32_t count = std::min(allocated, record.NumberOfPdoMappings);
    ResetPdos(count);
    for (uint32_t i = 0; i < count; ++i) {
        const PdoMappingParameters& p = buffer[i];
        const PdoCommParameters& c = p.PdoCommunicationParameters;
        const std::string name = BoundedText(p.Name, sizeof p.Name, kMaxPdoNameLength);
        CPDO& pdo = *m_pdos[i];
        // Without valid communication parameters the PDO counts as enabled, without remote
        // request, with COB-ID 0, acyclic synchronous transmission and period 1.
        if (c.ParametersValid)
            pdo.Configure(name, p.SizeOfMapping, byteUnits, p.Configurable != 0, c.Enabled != 0,
                          c.RemoteTransmitRequest != 0, c.CobId, c.TransmissionType, c.Period);
        else
            pdo.Configure(name, p.SizeOfMapping, byteUnits, p.Configurable != 0, true, false, 0, SyncAcyclic, 1);
        const uint32_t entries = std::min<uint32_t>(p.NumberOfObjectMappings, CPDO::kMaxEntries);
        for (uint32_t k = 0; k < entries; ++k) {
            const ObjectMappingData& m = p.ObjectMappings[k];
            // A user-defined object has no catalogue entry to point at, so one is made from the
            // record and handed to the PDO, which owns it. The other entries share the catalogue's
            // objects.
            if (m.PdoMappingID == UserDefinedMappingID) {
                auto object = std::make_unique<CPDOMappableObject>();
                object->Configure("User Defined", m.Index, m.SubIndex, m.DataType, UserDefinedMappingID);
                pdo.AddOwnedObject(i, std::move(object));
            } else {
                pdo.AddObject(i, FindObject(m.PdoMappingID));
            }
        }
    }
    // The events come in the same record, but are taken only for transmit PDOs in byte units and
    // when at least one PDO was read.
    if (pdoType == Transmit && byteUnits && count > 0)
        SetAsynchronousTransmission(&record);
}

void CPDOObjectDataContainer::SetAsynchronousTransmission(const PdoConfiguration* record)
{
    // Without valid parameters the settings held so far stay as they are.
    if (!record || !record->AsynchTransmissionParameters.ParametersValid)
        return;
    const AsynchronousTransmissionParameters& a = record->AsynchTransmissionParameters;
    auto events = std::make_unique<CAsynchronousTransmission>();
    events->SetTimer1(a.TpdoTimerOne.AssignedTpdos, a.TpdoTimerOne.CycleTime);
    events->SetTimer2(a.TpdoTimerTwo.AssignedTpdos, a.TpdoTimerTwo.CycleTime);
    events->SetValueChanged(a.TpdoValueChanged.AssignedTpdos, static_cast<uint32_t>(a.TpdoValueChanged.ObjectID),
                            a.TpdoValueChanged.ObjectIdValue, a.TpdoValueChanged.DeltaValue);
    events->SetValueReached(a.TpdoValueReached.AssignedTpdos, static_cast<uint32_t>(a.TpdoValueReached.ObjectID),
                            a.TpdoValueReached.ObjectIdValue, a.TpdoValueReached.Reached, a.TpdoValueReached.Direction);
    events->SetBitMonitor1(a.TpdoBitChangedOne.AssignedTpdos, static_cast<uint32_t>(a.TpdoBitChangedOne.ObjectID),
                           a.TpdoBitChangedOne.ObjectIdValue, a.TpdoBitChangedOne.ObjectBitMask);
    events->SetBitMonitor2(a.TpdoBitChangedTwo.AssignedTpdos, static_cast<uint32_t>(a.TpdoBitChangedTwo.ObjectID),
                           a.TpdoBitChangedTwo.ObjectIdValue, a.TpdoBitChangedTwo.ObjectBitMask);
    // The finished settings replace the old ones in one step, so a pointer to the earlier settings
    // must not be kept across a read.
    m_asynchronousTransmission = std::move(events);
}

bool CPDOObjectDataContainer::WritePdoConfiguration(PdoTypes pdoType, bool sendCommunication)
{
    // With no PDOs there is nothing to send, and that counts as success.
    if (m_pdos.empty())
        return true;
    std::vector<PdoMappingParameters> buffer(m_pdos.size());
    for (std::size_t i = 0; i < m_pdos.size(); ++i) {
        const CPDO& pdo = *m_pdos[i];
        PdoMappingParameters& p = buffer[i];
        p.Configurable = pdo.configurable ? 1 : 0;
        // One byte is kept back for the terminating NUL, so a longer name is cut.
        const std::size_t nameLength = std::min(pdo.name.size(), sizeof p.Name - 1);
        std::memcpy(p.Name, pdo.name.data(), nameLength);
        p.Name[nameLength] = 0;
        p.NameLength = static_cast<uint32_t>(nameLength);
        const std::size_t entries = std::min(pdo.ObjectCount(), CPDO::kMaxEntries);
        p.NumberOfObjectMappings = static_cast<uint32_t>(entries);
        for (std::size_t k = 0; k < entries; ++k) {
            const CPDOMappableObject* object = pdo.mappedObjects[k]->object;
            p.ObjectMappings[k].PdoMappingID = static_cast<PdoMappingIDs>(object->mappingId);
            p.ObjectMappings[k].Index = object->index;
            p.ObjectMappings[k].SubIndex = object->subIndex;
            p.ObjectMappings[k].DataType = static_cast<DataTypes>(object->dataType);
        }
        // The record counts in words while a PDO in byte units counts bytes: 8 used bytes are sent
        // as 4. A PDO already counted in words goes out unchanged.
        p.SizeOfMapping = pdo.byteUnits && pdo.usedSize >= 2 ? pdo.usedSize >> 1 : pdo.usedSize;
        PdoCommParameters& c = p.PdoCommunicationParameters;
        c.ParametersValid = sendCommunication ? 1 : 0;
        if (sendCommunication) {
            c.Enabled = pdo.enabled ? 1 : 0;
            c.RemoteTransmitRequest = pdo.rtrAllowed ? 1 : 0;
            c.TransmissionType = static_cast<PdoTransmissionTypes>(pdo.transmissionType);
            // The period text is read as decimal and the COB-ID text as hexadecimal, so "181"
            // becomes 0x181, which is 385. Text that does not start with a number gives 0.
            c.Period = static_cast<uint32_t>(std::strtoul(pdo.periodText.c_str(), nullptr, 10));
            c.CobId = static_cast<uint32_t>(std::strtoul(pdo.cobIdText.c_str(), nullptr, 16));
        }
    }
    PdoConfiguration record{};
    record.NumberOfPdoMappings = static_cast<uint32_t>(buffer.size());
    record.PdoMappings = buffer.data();
    // Marks the event part as not supplied; WriteAsynchronousTransmission sends that on its own.
    record.AsynchTransmissionParameters.ParametersValid = 0;
    LONG result = 0;
    Check(Pellix().SetPdoConfiguration(pdoType, &record, &result));
    // A call can succeed and still report another result, so false means not written, while a
    // failed call has already thrown.
    return result == 1;
}

bool CPDOObjectDataContainer::WriteAsynchronousTransmission(bool skip)
{
    // Skipping, or having no event settings, counts as success so that the caller can go on.
    if (skip || !m_asynchronousTransmission)
        return true;
    const CAsynchronousTransmission& e = *m_asynchronousTransmission;
    PdoConfiguration record{};
    // No mappings travel with this record; it carries only the events.
    record.NumberOfPdoMappings = 0;
    record.PdoMappings = nullptr;
    AsynchronousTransmissionParameters& a = record.AsynchTransmissionParameters;
    a.ParametersValid = 1;
    // The braces fill the members by position, and the order differs from one structure to the
    // next. Values must follow the order of the structure's declaration, since many are plain
    // numbers that could be swapped unnoticed.
    a.TpdoTimerOne = {e.timer1CycleTime, e.timer1Tpdos};
    a.TpdoTimerTwo = {e.timer2CycleTime, e.timer2Tpdos};
    a.TpdoValueChanged = {static_cast<PdoMappingIDs>(e.valueChangedObject), e.valueChangedDelta, e.valueChangedTpdos,
                          e.valueChangedObjectValue};
    a.TpdoValueReached = {static_cast<PdoMappingIDs>(e.valueReachedObject), e.valueReachedTpdos, e.valueReachedTarget,
                          e.valueReachedDirection, e.valueReachedObjectValue};
    a.TpdoBitChangedOne = {static_cast<PdoMappingIDs>(e.bitMonitor1Object), e.bitMonitor1Mask, e.bitMonitor1Tpdos,
                           e.bitMonitor1ObjectValue};
    a.TpdoBitChangedTwo = {static_cast<PdoMappingIDs>(e.bitMonitor2Object), e.bitMonitor2Mask, e.bitMonitor2Tpdos,
                           e.bitMonitor2ObjectValue};
    LONG result = 0;
    Check(Pellix().SetPdoConfiguration(Transmit, &record, &result));
    return result == 1;
}

int CPDOObjectDataContainer::GetNodeId()
{
    int nodeId = 63;
    LONG status = 0;
    Check(Pellix().GetConnectionStatus(&status));
    LONG hardwareType = 0;
    PARAMETER_ERRORS error{};
    Check(Pellix().GetParameterValueInt(kHardwareType, &hardwareType, &error));
    // For hardware types 0 and 1 the node id is held in a drive parameter, a different one for
    // each type. Other types use the drive address the server knows.
    if (hardwareType == 0 || hardwareType == 1) {
        const LONG parameter = hardwareType == 0 ? kSerialNodeId : kCommTwoNodeId;
        if (status != 0) {
            LONG queued = 0;
            Check(Pellix().ReadParameterFromDrive(parameter, &queued));
            // Gives the requested read time to arrive before the value is fetched; without the
            // wait the value from before the request could be returned.
            m_clock->SleepMilliseconds(kNodeIdWaitMs);
        }
        LONG value = 0;
        Check(Pellix().GetParameterValueInt(parameter, &value, &error));
        nodeId = value;
    } else {
        LONG address = 0;
        Check(Pellix().GetDriveAddress(&address));
        nodeId = address;
    }
    return nodeId;
}

void CPDOObjectDataContainer::PreparePresets() {}

void CPDOObjectDataContainer::BuildPreset(const std::vector<PresetPdo>& table, int mode)
{
    // Comes before the mode check, so a mode not accepted below still leaves one default PDO for
    // each table row.
    ResetPdos(static_cast<uint32_t>(table.size()));
    if (mode != 0 && mode != 1 && mode != 2 && mode != 3 && mode != 7)
        return;
    // Asked once for the whole table and only for an accepted mode, because it calls the server
    // and may wait.
    const int nodeId = GetNodeId();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const PresetPdo& preset = table[i];
        CPDO& pdo = *m_pdos[i];
        // A preset PDO is enabled only if its own mode is the chosen one. Its COB-ID is the node
        // id plus the row's offset: node 5 with offset 0x180 gives 0x185.
        pdo.Configure(preset.name, preset.sizeInWords, true, preset.configurable, preset.enabledInMode == mode, true,
                      static_cast<uint32_t>(nodeId) + preset.cobIdOffset, Async, 1);
        for (int32_t id : preset.mappingIds)
            pdo.AddObject(static_cast<uint32_t>(i), FindObject(id));
    }
}
