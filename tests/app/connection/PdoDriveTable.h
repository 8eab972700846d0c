/*
 * Stands in for the drive behind the fake server: tests fill tables of CAN objects and PDOs, and
 * hooks on the fake answer from them. Reads follow a two-call pattern, where a call without a
 * buffer returns the count and a call with one fills it. Writes are copied into a list that tests
 * inspect afterwards. The helper functions build the raw records, and optional counts let the
 * second call report a number that differs from what it filled.
 */
#pragma once

// A drive's CAN objects and PDOs as the fake server answers them: the tables
// a test fills, served through the fake's PDO hooks, with what was written.

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FakePellix.h"

namespace pdo_test {

// Cuts a name to the size of the record's field. A shorter name is followed by zeros from the
// initialization; one that fills the field has no terminating zero, and readers then have to
// respect the bounds.
inline CanObject MakeCanObject(const std::string& name, uint32_t index, uint32_t subIndex, DataTypes type,
                               PdoMappingIDs id)
{
    CanObject record{};
    const std::size_t n = std::min(name.size(), sizeof record.Name);
    std::memcpy(record.Name, name.data(), n);
    record.NameLength = static_cast<uint32_t>(n);
    record.Index = index;
    record.SubIndex = subIndex;
    record.DataType = type;
    record.ObjectID = id;
    return record;
}

// An id is enough for an object the catalogue describes; the other members matter for user defined
// objects, which bring their own index and type.
struct MappingSpec {
    PdoMappingIDs id;
    uint32_t index = 0;
    uint32_t subIndex = 0;
    DataTypes type = U_INTEGER;
};

// The defaults give a valid, enabled PDO with RTR, asynchronous transmission and period 1, so a
// test names just what it is about. The size is stored in words, as given.
inline PdoMappingParameters MakePdo(const std::string& name, uint32_t sizeInWords, bool configurable,
                                    std::vector<MappingSpec> mappings = {}, bool valid = true, bool enabled = true,
                                    bool rtr = true, uint32_t cobId = 0x181, PdoTransmissionTypes type = Async,
                                    uint32_t period = 1)
{
    PdoMappingParameters p{};
    const std::size_t n = std::min(name.size(), sizeof p.Name);
    std::memcpy(p.Name, name.data(), n);
    p.NameLength = static_cast<uint32_t>(n);
    p.SizeOfMapping = sizeInWords;
    p.Configurable = configurable ? 1 : 0;
    // The record has room for 16 mappings; further ones are dropped and the count is cut with
    // them, so the two always agree. A test that wants a false count sets it afterwards.
    p.NumberOfObjectMappings = static_cast<uint32_t>(std::min<std::size_t>(mappings.size(), 16));
    for (std::size_t k = 0; k < p.NumberOfObjectMappings; ++k)
        p.ObjectMappings[k] = {mappings[k].id, mappings[k].index, mappings[k].subIndex, mappings[k].type};
    // The record's order is valid, RTR, enabled, while the parameters come as valid, enabled, RTR.
    // The casts are needed because braces do not allow narrowing an int to unsigned char.
    p.PdoCommunicationParameters = {static_cast<unsigned char>(valid ? 1 : 0),
                                    static_cast<unsigned char>(rtr ? 1 : 0),
                                    static_cast<unsigned char>(enabled ? 1 : 0),
                                    cobId,
                                    type,
                                    period};
    return p;
}

// A catalogue with the objects the pages and presets name.
inline std::vector<CanObject> StandardCatalogue(bool transmit)
{
    if (transmit) {
        return {
            MakeCanObject("Actual Current", 0x6078, 0, INTEGER, ActualCurrentMappingID),
            MakeCanObject("Actual Velocity", 0x606C, 0, D_INTEGER, ActualVelocityMappingID),
            MakeCanObject("Actual Position", 0x6064, 0, D_INTEGER, ActualPositionMappingID),
            MakeCanObject("Position Error", 0x60F4, 0, D_INTEGER, PositionErrorMappingID),
            MakeCanObject("Digital Inputs", 0x60FD, 0, D_INTEGER, DigitalInputValuesMappingID),
            MakeCanObject("User Bits", 0x2190, 1, U_INTEGER, UserBitsMappingID),
            MakeCanObject("Status Word", 0x6041, 0, U_INTEGER, StatusWordMappingID),
            MakeCanObject("Modes of Operation Display", 0x6061, 0, U_S_INTEGER, ModesOfOperationDisplayMappingID),
            MakeCanObject("PVT Buffer Position", 0x2012, 2, D_INTEGER, PvtBufferPositionMappingID),
            MakeCanObject("DC Bus Voltage", 0x2030, 1, U_INTEGER, DCBusVoltageMappingID),
        };
    }
    // Tests count on these being seven. User Bits is in both directions under the same mapping id
    // but with a different index.
    return {
        MakeCanObject("Target Current", 0x6071, 0, INTEGER, TargetCurrentMappingID),
        MakeCanObject("Target Velocity", 0x60FF, 0, D_INTEGER, TargetVelocityMappingID),
        MakeCanObject("Target Position", 0x607A, 0, D_INTEGER, TargetPositionMappingID),
        MakeCanObject("Control Word", 0x6040, 0, U_INTEGER, ControlWordMappingID),
        MakeCanObject("Modes of Operation", 0x6060, 0, U_S_INTEGER, ModesOfOperationMappingID),
        MakeCanObject("User Bits", 0x2191, 1, U_INTEGER, UserBitsMappingID),
        MakeCanObject("PVT Buffer", 0x2012, 1, U_LONG_INTEGER, PvtBufferMappingID),
    };
}

// The hooks keep this object's address, so it must not be copied or moved and has to outlive the
// calls to the fake. They read the tables at each call, so a test can change them between two
// loads.
class PdoDriveTable {
public:
    explicit PdoDriveTable(FakePellix& fake) { Install(fake); }

    void Install(FakePellix& fake)
    {
        fake.SetCanObjectsHook([this](CanObjectTypes type, UINT* count, CanObject* buffer) {
            std::vector<CanObject> all;
            for (const auto& [t, records] : canObjects) {
                // Types are bit sets: a list is served if it shares a bit with the requested type.
                // Lists are joined in ascending key order.
                if ((t & type) != 0)
                    all.insert(all.end(), records.begin(), records.end());
            }
            if (!buffer) {
                *count = static_cast<UINT>(all.size());
                return;
            }
            // Never fills more than the caller said it has room for, nor more than there is.
            const UINT n = std::min<UINT>(*count, static_cast<UINT>(all.size()));
            std::copy(all.begin(), all.begin() + n, buffer);
            *count = secondCanCount ? *secondCanCount : n;
        });
        fake.SetGetPdoConfigurationHook([this](PdoTypes type, PdoConfiguration* record) {
            // PDO lists are found by their exact type, not by shared bits. A type no test has
            // filled gets an empty list here and reports 0.
            const auto& list = pdos[type];
            if (!record->PdoMappings) {
                record->NumberOfPdoMappings = static_cast<uint32_t>(list.size());
                return;
            }
            const uint32_t n = std::min<uint32_t>(record->NumberOfPdoMappings, static_cast<uint32_t>(list.size()));
            std::copy(list.begin(), list.begin() + n, record->PdoMappings);
            // A forced count changes the reported number and not the records copied, so a reader
            // that trusts it would go past the filled part.
            record->NumberOfPdoMappings = secondPdoCount ? *secondPdoCount : n;
            // Event settings come with the filling call for transmit PDOs; the counting call has
            // already returned without them.
            if (type == Transmit)
                record->AsynchTransmissionParameters = events;
        });
        fake.SetSetPdoConfigurationHook([this](PdoTypes type, PdoConfiguration* record) {
            Written w;
            w.type = type;
            // A write of event settings alone has no PDO records, and its list stays empty. The
            // records are copied, as the caller's buffer need not last beyond the call.
            if (record->PdoMappings)
                w.pdos.assign(record->PdoMappings, record->PdoMappings + record->NumberOfPdoMappings);
            w.events = record->AsynchTransmissionParameters;
            written.push_back(w);
        });
    }

    struct Written {
        PdoTypes type;
        std::vector<PdoMappingParameters> pdos;
        AsynchronousTransmissionParameters events;
    };

    // Records by the type whose bits they carry (served to every type sharing a bit).
    std::map<int, std::vector<CanObject>> canObjects;
    std::map<int, std::vector<PdoMappingParameters>> pdos;
    // Zeroed, so the settings count as not valid until a test fills them.
    AsynchronousTransmissionParameters events{};
    // A second call that reports another count than the records it filled.
    std::optional<UINT> secondCanCount;
    std::optional<uint32_t> secondPdoCount;
    // Holds the writes in call order, refused ones included, until a test clears it.
    std::vector<Written> written;
};

}  // namespace pdo_test
