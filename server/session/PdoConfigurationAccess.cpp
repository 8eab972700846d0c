/*
 * Translates between the PDO values in the parameter store and the configuration records of the
 * type library. Each call builds a fresh object table, reads the firmware variant and picks the
 * descriptor list for that variant and direction. A record's position in the caller's array is its
 * position in that list; nothing else ties the two together. Reading decodes stored words into
 * records. Setting checks the mappings first, then stores encoded values and, if the session is
 * connected, sends them by verified writes. A refusal part way leaves the values already stored in
 * place.
 */
#include "server/session/PdoConfigurationAccess.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "server/session/CanObjectTable.h"
#include "server/session/DriveSession.h"

namespace {

// The value under this code picks the whole layout: 1 uses the CANopen tables, 3 to 6 the network
// tables. With another value the descriptor list is empty, so reading reports no PDOs and setting
// stores nothing.
constexpr uint32_t kFirmwareVariantId = 0x2C000B;
// This code and the next two go only to the verified write, after the values of the block they
// name have been set. 0x40480000 is 0x480000 plus 0x40000000. A value added to one of these blocks
// must be set before that write.
constexpr uint32_t kTimerBlock = 0x40480000;
constexpr uint32_t kChangeBlock = 0x404B0000;
constexpr uint32_t kMappingBlock = 0x404A0000;
constexpr uint32_t kMaximumAssigned = 1023;
// Bounds the caller's NumberOfObjectMappings before it is used to index ObjectMappings, so it must
// not exceed the length of that array or fall below the largest mappingParameters in the tables,
// which is 16.
constexpr uint32_t kMaximumMappings = 16;

// One PDO the drive offers.
struct PdoDescriptor {
    std::string_view name;
    std::array<int32_t, 2> fixedMappings;  // PdoMappingIDs of a fixed PDO, 0 ending the list
    uint32_t sizeOfMapping;
    uint32_t cobIdParameter;  // 0: none
    uint32_t transmissionTypeParameter;
    uint32_t firstMappingParameter = 0;  // configurable PDOs: the first mapping word
    uint32_t mappingParameters = 0;      // and how many there are
    uint32_t countParameter = 0;

    // Fixed rows leave the three mapping fields at their default 0, so the number of mapping words
    // alone tells the two kinds apart.
    bool Configurable() const { return mappingParameters != 0; }
};

// CANopen firmware (variant 1).
const PdoDescriptor kCanOpenReceive[] = {
    {"Rpdo 1", {24}, 2, 0x490000, 0x4A0009},     {"Rpdo 2", {24, 25}, 4, 0x490001, 0x4A000A},
    {"Rpdo 3", {24, 10}, 4, 0x490002, 0x4A000B}, {"Rpdo 4", {24, 6}, 4, 0x490003, 0x4A000C},
    {"Rpdo 5", {24, 2}, 4, 0x490004, 0x4A000D},  {"Rpdo 21", {10}, 2, 0x490005, 0x4A000E},
    {"Rpdo 22", {6}, 2, 0x490006, 0x4A000F},     {"Rpdo 23", {2}, 2, 0x490007, 0x4A0010},
    {"Rpdo 24", {44}, 4, 0x490008, 0x4A0011},
};
// Callers address these rows by position, so their order is part of the interface: index 1 is Tpdo
// 3, as there is no Tpdo 2 row. Tpdo 26 is the configurable one, with 8 mapping words at 0x4A0000
// to 0x4A0007 and its count at 0x4A0008.
const PdoDescriptor kCanOpenTransmit[] = {
    {"Tpdo 1", {23}, 2, 0x490009, 0x4A0012},    {"Tpdo 3", {23, 9}, 4, 0x49000A, 0x4A0014},
    {"Tpdo 4", {23, 5}, 4, 0x49000B, 0x4A0015}, {"Tpdo 5", {23, 1}, 4, 0x49000C, 0x4A0016},
    {"Tpdo 21", {9}, 2, 0x49000D, 0x4A0017},    {"Tpdo 22", {5}, 2, 0x49000E, 0x4A0018},
    {"Tpdo 23", {1}, 2, 0x49000F, 0x4A001A},    {"Tpdo 24", {46}, 2, 0x490010, 0x4A0019},
    {"Tpdo 25", {22}, 2, 0x490011, 0x4A001B},   {"Tpdo 26", {}, 4, 0x490012, 0x4A0040, 0x4A0000, 8, 0x4A0008},
};
// The other network firmware (variants 3 to 6): one configurable PDO each way.
const PdoDescriptor kNetworkReceive[] = {{"Rpdo 1", {}, 16, 0, 0, 0x4A0030, 16, 0x4A002F}};
// The 16 mapping words run from 0x4A001F to 0x4A002E, with the count just before them. COB-ID and
// transmission type codes are 0 here, so only the CANopen branches may read or write those
// parameters.
const PdoDescriptor kNetworkTransmit[] = {{"Tpdo 1", {}, 16, 0, 0, 0x4A001F, 16, 0x4A001E}};

bool IsCanOpen(uint32_t variant)
{
    return variant == 1;
}
bool IsOtherNetwork(uint32_t variant)
{
    return variant >= 3 && variant <= 6;
}

// The pointers lead into the constant tables above and stay valid after the list is gone. A type
// other than Transmit counts as receive.
std::vector<const PdoDescriptor*> Descriptors(uint32_t variant, PdoTypes type)
{
    std::vector<const PdoDescriptor*> list;
    auto addAll = [&](const auto& table) {
        for (const PdoDescriptor& d : table)
            list.push_back(&d);
    };
    const bool transmit = type == Transmit;
    if (IsCanOpen(variant))
        transmit ? addAll(kCanOpenTransmit) : addAll(kCanOpenReceive);
    else if (IsOtherNetwork(variant))
        transmit ? addAll(kNetworkTransmit) : addAll(kNetworkReceive);
    return list;
}

// ---- Encodings ----

void DecodeCobId(uint32_t value, PdoCommParameters& comm)
{
    // Bits 31 and 30 are negative flags: set means disabled and no remote request. For example,
    // 0x40000181 gives CobId 0x181, RemoteTransmitRequest 0 and Enabled 1.
    comm.CobId = value & 0x7FF;
    comm.RemoteTransmitRequest = (value & 0x40000000u) == 0 ? 1 : 0;
    comm.Enabled = (value & 0x80000000u) == 0 ? 1 : 0;
}

// Inverse of DecodeCobId. CobId 0x181 with Enabled 0 and RemoteTransmitRequest 1 becomes
// 0x80000181. The identifier is cut to 11 bits, so 0x981 is stored as 0x181.
uint32_t EncodeCobId(const PdoCommParameters& comm)
{
    uint32_t value = comm.CobId & 0x7FF;
    if (comm.Enabled == 0)
        value |= 0x80000000u;
    if (comm.RemoteTransmitRequest == 0)
        value |= 0x40000000u;
    return value;
}

// 241 to 251 leave the record as it was.
void DecodeTransmissionType(uint32_t value, PdoCommParameters& comm)
{
    if (value == 0) {
        comm.TransmissionType = SyncAcyclic;
        comm.Period = 1;
    } else if (value <= 240) {
        comm.TransmissionType = SyncCyclic;
        // Only in the range 1 to 240 is the value itself the period: 10 means every tenth sync.
        // The other types report a period of 1.
        comm.Period = value;
    } else if (value == 252) {
        comm.TransmissionType = SyncRTR;
        comm.Period = 1;
    } else if (value >= 253) {
        // 253, 254 and 255 all read as Async, while EncodeTransmissionType writes 255 for it, so
        // the exact value is not kept across a read and a set.
        comm.TransmissionType = Async;
        comm.Period = 1;
    }
}

// False for a transmission type outside the enumeration.
bool EncodeTransmissionType(const PdoCommParameters& comm, uint32_t& value)
{
    switch (comm.TransmissionType) {
    case SyncAcyclic:
        value = 0;
        return true;
    case SyncCyclic:
        // The period is stored as it comes; it has to lie in 1 to 240 to read back as SyncCyclic.
        value = comm.Period;
        return true;
    case SyncRTR:
        value = 252;
        return true;
    case Async:
        value = 255;
        return true;
    default:
        return false;
    }
}

// Builds the CANopen mapping word: index in the upper 16 bits, then 8 bits of subindex and 8 bits
// of length. Index 0x2000, subindex 3 and D_INTEGER give 0x20000320. Types not named here count as
// 16 bits.
uint32_t UserDefinedWord(const ObjectMappingData& m)
{
    const uint32_t length = m.DataType == U_S_INTEGER                                   ? 8
                            : (m.DataType == D_INTEGER || m.DataType == U_LONG_INTEGER) ? 32
                                                                                        : 16;
    return (m.Index * 0x100 + m.SubIndex) * 0x100 + length;
}

// A word known to the table takes its ID and type from there. Otherwise the object is user defined
// and only the length hints at the type, so signedness is lost: 0x20000320 comes back as
// U_LONG_INTEGER even if it was set as D_INTEGER.
ObjectMappingData TranslateWord(const CCanObjectTable& table, uint32_t word)
{
    ObjectMappingData m{};
    m.Index = word >> 16;
    m.SubIndex = (word >> 8) & 0xFF;
    if (const CanObjectEntry* e = table.FindByMappingWord(word)) {
        m.PdoMappingID = e->id;
        m.DataType = e->dataType;
        return m;
    }
    const uint32_t length = word & 0xFF;
    m.PdoMappingID = UserDefinedMappingID;
    m.DataType = length == 8 ? U_S_INTEGER : length == 32 ? U_LONG_INTEGER : U_INTEGER;
    return m;
}

// Cuts the name to leave room for the terminating zero. NameLength does not count that zero,
// whereas GetCanObjects counts it.
void SetName(PdoMappingParameters& record, std::string_view name)
{
    std::memset(record.Name, 0, sizeof record.Name);
    const std::size_t n = std::min(name.size(), sizeof record.Name - 1);
    std::memcpy(record.Name, name.data(), n);
    record.NameLength = static_cast<uint32_t>(n);
}

}  // namespace

// ---------------------------------------------------------------------------

int32_t CPdoConfigurationAccess::GetCanObjects(uint32_t mask, uint32_t& count, CanObject* objects)
{
    const CCanObjectTable table(CCanObjectTable::ReadInputs(session_));
    const std::vector<const CanObjectEntry*> found = table.Collect(mask);
    if (objects == nullptr) {
        count = static_cast<uint32_t>(found.size());
        return 1;
    }
    // The smaller of the two numbers bounds the loop, so a short array is never overrun. As the
    // count is not updated, a caller with a larger array must ask for the number first.
    const std::size_t n = std::min<std::size_t>(count, found.size());
    for (std::size_t i = 0; i < n; ++i) {
        const CanObjectEntry& e = *found[i];
        CanObject& out = objects[i];
        std::memset(out.Name, 0, sizeof out.Name);
        const std::size_t length = std::min(e.name.size(), sizeof out.Name - 1);
        std::memcpy(out.Name, e.name.data(), length);
        out.NameLength = static_cast<uint32_t>(length + 1);
        out.Index = e.mappingWord >> 16;
        out.SubIndex = (e.mappingWord >> 8) & 0xFF;
        out.DataType = e.dataType;
        out.ObjectID = e.id;
    }
    return 1;
}

int32_t CPdoConfigurationAccess::GetPdoConfiguration(PdoTypes type, PdoConfiguration& pdos)
{
    const CCanObjectTable table(CCanObjectTable::ReadInputs(session_));
    const uint32_t variant = static_cast<uint32_t>(session_.GetStoreInt(kFirmwareVariantId));
    const std::vector<const PdoDescriptor*> descriptors = Descriptors(variant, type);
    // Only this query writes NumberOfPdoMappings. With an array it stays as passed in, even if
    // fewer records are filled.
    if (pdos.PdoMappings == nullptr) {
        pdos.NumberOfPdoMappings = static_cast<uint32_t>(descriptors.size());
        return 1;
    }
    auto value = [&](uint32_t code) { return static_cast<uint32_t>(session_.GetStoreInt(code)); };

    AsynchronousTransmissionParameters& a = pdos.AsynchTransmissionParameters;
    if (IsCanOpen(variant) && type == Transmit) {
        a.ParametersValid = 1;
        a.TpdoTimerOne.CycleTime = value(0x480000);
        a.TpdoTimerOne.AssignedTpdos = value(0x480001);
        a.TpdoTimerTwo.CycleTime = value(0x480002);
        a.TpdoTimerTwo.AssignedTpdos = value(0x480003);
        // Hands out both the table's ID and the raw address, so that an object the table does not
        // list can still be given back unchanged when the settings are stored.
        auto observed = [&](uint32_t code, PdoMappingIDs& id, uint32_t& raw) {
            raw = value(code);
            id = static_cast<PdoMappingIDs>(table.FindMappingIdByObjectAddress(raw));
        };
        observed(0x4B0000, a.TpdoValueChanged.ObjectID, a.TpdoValueChanged.ObjectIdValue);
        a.TpdoValueChanged.DeltaValue = value(0x4B0001);
        a.TpdoValueChanged.AssignedTpdos = value(0x4B0002);
        observed(0x4B0003, a.TpdoBitChangedOne.ObjectID, a.TpdoBitChangedOne.ObjectIdValue);
        a.TpdoBitChangedOne.ObjectBitMask = value(0x4B0004);
        a.TpdoBitChangedOne.AssignedTpdos = value(0x4B0005);
        observed(0x4B0006, a.TpdoBitChangedTwo.ObjectID, a.TpdoBitChangedTwo.ObjectIdValue);
        a.TpdoBitChangedTwo.ObjectBitMask = value(0x4B0007);
        a.TpdoBitChangedTwo.AssignedTpdos = value(0x4B0008);
        observed(0x4B0009, a.TpdoValueReached.ObjectID, a.TpdoValueReached.ObjectIdValue);
        a.TpdoValueReached.Reached = value(0x4B000A);
        a.TpdoValueReached.AssignedTpdos = value(0x4B000B);
        a.TpdoValueReached.Direction = value(0x4B000C);
    } else {
        a.ParametersValid = 0;
    }

    // The caller's array holds NumberOfPdoMappings records.
    const std::size_t n = std::min<std::size_t>(pdos.NumberOfPdoMappings, descriptors.size());
    for (std::size_t i = 0; i < n; ++i) {
        const PdoDescriptor& d = *descriptors[i];
        PdoMappingParameters& record = pdos.PdoMappings[i];
        SetName(record, d.name);
        // Clearing the array first matters for fixed PDOs, which fill in only PdoMappingID: their
        // index, subindex and data type stay 0.
        std::memset(record.ObjectMappings, 0, sizeof record.ObjectMappings);
        record.SizeOfMapping = d.sizeOfMapping;
        record.Configurable = d.Configurable() ? 1 : 0;
        PdoCommParameters& comm = record.PdoCommunicationParameters;
        if (IsCanOpen(variant)) {
            if (d.Configurable()) {
                // Empty words are skipped and the rest closed up: stored words A, 0, B become
                // mappings 0 and 1 with a count of 2.
                uint32_t mapped = 0;
                for (uint32_t j = 0; j < d.mappingParameters; ++j) {
                    const uint32_t word = value(d.firstMappingParameter + j);
                    if (word != 0)
                        record.ObjectMappings[mapped++] = TranslateWord(table, word);
                }
                record.NumberOfObjectMappings = mapped;
            } else {
                uint32_t j = 0;
                for (int32_t id : d.fixedMappings)
                    if (id != EmptyMappingID)
                        record.ObjectMappings[j++].PdoMappingID = static_cast<PdoMappingIDs>(id);
                record.NumberOfObjectMappings = j;
            }
            comm.ParametersValid = 1;
            DecodeCobId(value(d.cobIdParameter), comm);
            DecodeTransmissionType(value(d.transmissionTypeParameter), comm);
        } else {
            // Here each word keeps its position, and the count covers the entries whose ID is not
            // EmptyMappingID, so a used entry can lie beyond the count.
            uint32_t mapped = 0;
            for (uint32_t j = 0; j < d.mappingParameters; ++j) {
                record.ObjectMappings[j] = TranslateWord(table, value(d.firstMappingParameter + j));
                if (record.ObjectMappings[j].PdoMappingID != EmptyMappingID)
                    ++mapped;
            }
            record.NumberOfObjectMappings = mapped;
            comm.ParametersValid = 0;
            // This firmware has no transmission type parameter to read, so the field gets a fixed
            // value and ParametersValid is 0.
            comm.TransmissionType = SyncAcyclic;
        }
    }
    return 1;
}

int32_t CPdoConfigurationAccess::SetPdoConfiguration(PdoTypes type, const PdoConfiguration& pdos)
{
    const CCanObjectTable table(CCanObjectTable::ReadInputs(session_));
    const uint32_t variant = static_cast<uint32_t>(session_.GetStoreInt(kFirmwareVariantId));
    const std::vector<const PdoDescriptor*> descriptors = Descriptors(variant, type);

    // No array comes only with the event settings: a count of 0.
    if (pdos.PdoMappings == nullptr && pdos.NumberOfPdoMappings != 0)
        return -1;
    const std::size_t records =
        pdos.PdoMappings == nullptr ? 0 : std::min<std::size_t>(pdos.NumberOfPdoMappings, descriptors.size());

    // Refuse a record the store cannot take before anything is set: more
    // mappings than a record holds, or an object the drive does not offer.
    for (std::size_t i = 0; i < records; ++i) {
        const PdoMappingParameters& record = pdos.PdoMappings[i];
        if (record.NumberOfObjectMappings > kMaximumMappings)
            return -1;
        const PdoDescriptor& d = *descriptors[i];
        // Checks just the records whose mappings will be stored: the configurable CANopen ones the
        // caller marked, or the single network PDO.
        const bool mapsObjects = IsCanOpen(variant) ? record.Configurable != 0 && d.Configurable() : i == 0;
        if (!mapsObjects)
            continue;
        // Mappings beyond the PDO's own words are neither checked nor stored. With 12 mappings for
        // Tpdo 26 only the first 8 count.
        const uint32_t used = std::min(record.NumberOfObjectMappings, d.mappingParameters);
        for (uint32_t j = 0; j < used; ++j)
            if (table.FindByMappingId(record.ObjectMappings[j].PdoMappingID) == nullptr)
                return -1;
    }

    // Sampled once for the whole call. Without a connection the values are only stored and the
    // answer can still be 1.
    const bool connected = session_.IsConnected();
    auto set = [&](uint32_t code, uint32_t v) { session_.SetStoreInt(code, static_cast<int32_t>(v)); };
    // A verified write awaited with the session's ticket wait; true when the
    // drive confirmed it.
    auto write = [&](uint32_t code) {
        // The wait runs only if the write was queued, since the ticket has no meaning otherwise. A
        // wait that ends with another status than 1 counts as failed.
        uint32_t ticket = 0;
        int32_t status = 0;
        return session_.QueueVerifiedWrite(code, &ticket) && session_.WaitForTicket(ticket, &status) && status == 1;
    };
    // A user defined object has no table entry to take an address from, so the caller's raw value
    // is used.
    auto objectId = [&](PdoMappingIDs id, uint32_t raw) {
        return id == UserDefinedMappingID ? raw : table.GetObjectAddress(id);
    };

    const AsynchronousTransmissionParameters& a = pdos.AsynchTransmissionParameters;
    if (IsCanOpen(variant) && type == Transmit && a.ParametersValid == 1) {
        if (a.TpdoTimerOne.AssignedTpdos > kMaximumAssigned)
            return -2;
        set(0x480001, a.TpdoTimerOne.AssignedTpdos);
        set(0x480000, a.TpdoTimerOne.CycleTime);
        if (a.TpdoTimerTwo.AssignedTpdos > kMaximumAssigned)
            return -3;
        set(0x480003, a.TpdoTimerTwo.AssignedTpdos);
        set(0x480002, a.TpdoTimerTwo.CycleTime);
        // Both timers go out in this one write, so it follows the sets of both. The answer -8 also
        // stands for a failed change block write below.
        if (connected && !write(kTimerBlock))
            return -8;

        const ValueChanged& changed = a.TpdoValueChanged;
        set(0x4B0000, objectId(changed.ObjectID, changed.ObjectIdValue));
        set(0x4B0001, changed.DeltaValue);
        // The four events share one block write after the last of them. A refusal with -4 to -7
        // returns before it, with the values set so far in the store but not sent.
        if (changed.AssignedTpdos > kMaximumAssigned)
            return -4;
        set(0x4B0002, changed.AssignedTpdos);
        const BitChanged& one = a.TpdoBitChangedOne;
        set(0x4B0003, objectId(one.ObjectID, one.ObjectIdValue));
        set(0x4B0004, one.ObjectBitMask);
        if (one.AssignedTpdos > kMaximumAssigned)
            return -5;
        set(0x4B0005, one.AssignedTpdos);
        const BitChanged& two = a.TpdoBitChangedTwo;
        set(0x4B0006, objectId(two.ObjectID, two.ObjectIdValue));
        set(0x4B0007, two.ObjectBitMask);
        if (two.AssignedTpdos > kMaximumAssigned)
            return -6;
        set(0x4B0008, two.AssignedTpdos);
        const ValueReached& reached = a.TpdoValueReached;
        set(0x4B0009, objectId(reached.ObjectID, reached.ObjectIdValue));
        if (reached.AssignedTpdos > kMaximumAssigned)
            return -7;
        set(0x4B000B, reached.AssignedTpdos);
        set(0x4B000A, reached.Reached);
        set(0x4B000C, reached.Direction);
        if (connected && !write(kChangeBlock))
            return -8;
    }
    if (pdos.PdoMappings == nullptr)
        return 1;

    // Turns a mapping into the stored word, with 0 for an empty slot. The flag decides whether a
    // user defined object is built from its index, subindex and type (CANopen) or stored as 0
    // (other networks).
    auto mappingWord = [&](const ObjectMappingData& m, bool buildUserDefined) -> uint32_t {
        if (m.PdoMappingID == UserDefinedMappingID)
            return buildUserDefined ? UserDefinedWord(m) : 0;
        const CanObjectEntry* e = table.FindByMappingId(m.PdoMappingID);
        return e != nullptr ? e->mappingWord : 0;
    };

    if (IsCanOpen(variant)) {
        for (std::size_t i = 0; i < records; ++i) {
            const PdoMappingParameters& record = pdos.PdoMappings[i];
            const PdoDescriptor& d = *descriptors[i];
            // A fixed PDO has no mapping to set: its Configurable is ignored.
            if (record.Configurable != 0 && d.Configurable()) {
                uint32_t used = 0;
                for (uint32_t j = 0; j < d.mappingParameters; ++j) {
                    // Words past the caller's count are set to 0, which clears what a longer
                    // earlier mapping left behind.
                    const uint32_t word =
                        j < record.NumberOfObjectMappings ? mappingWord(record.ObjectMappings[j], true) : 0;
                    set(d.firstMappingParameter + j, word);
                    if (word != 0)
                        ++used;
                }
                set(d.countParameter, used);
                if (connected && !write(kMappingBlock))
                    return -9;
            }
            const PdoCommParameters& comm = record.PdoCommunicationParameters;
            uint32_t transmissionType = 0;
            // A type outside the enumeration leaves the stored transmission type as it was; the
            // call goes on.
            if (EncodeTransmissionType(comm, transmissionType))
                set(d.transmissionTypeParameter, transmissionType);
            if (comm.ParametersValid == 1) {
                set(d.cobIdParameter, EncodeCobId(comm));
                if (connected && !write(d.cobIdParameter))
                    return -12;
            }
        }
        // The transmission types set in the loop belong to the 0x4A block and go out here, once
        // for all records. COB-IDs were written one by one under their own codes.
        if (connected && !write(kMappingBlock))
            return -10;
        return 1;
    }

    if (IsOtherNetwork(variant)) {
        if (records == 0)
            return 1;
        const PdoMappingParameters& record = pdos.PdoMappings[0];
        const PdoDescriptor& d = *descriptors[0];
        for (uint32_t j = 0; j < d.mappingParameters; ++j)
            set(d.firstMappingParameter + j,
                j < record.NumberOfObjectMappings ? mappingWord(record.ObjectMappings[j], false) : 0);
        set(d.countParameter, record.NumberOfObjectMappings);
        if (connected && !write(kMappingBlock))
            return -11;
        return 1;
    }
    return 1;
}
