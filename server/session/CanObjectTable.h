#pragma once
// The drive objects a fieldbus master can map into PDOs or watch with the
// asynchronous transmit events, as the drive's current identity offers them:
// which entries exist depends on the firmware variant, the analog input and
// output counts, the address of the user bits and the network I/O words of
// the functionality table. A table is a plain value built for one call from
// the inputs read out of the store; nothing keeps it between calls, so
// callers on different threads never share one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"

class CDriveSession;

// What the table depends on.
struct CanObjectTableInputs {
    // 0x2C000B: 1 CANopen firmware, 3 to 6 the other network firmware.
    uint32_t firmwareVariant = 0;
    uint32_t analogInputs = 0;   // 0x230008
    uint32_t analogOutputs = 0;  // 0x230009
    // The mapping word of the user bits (0x130018).
    uint32_t userBitsWord = 0x20000010;
    // The functionality words of the network I/O function and of the twelve
    // that follow it: digital input banks 1-4, analog inputs 0-3 and 4-7,
    // digital output banks 1-4, analog outputs 0-1 and 2-3.
    uint32_t networkWords[13] = {};
};

struct CanObjectEntry {
    PdoMappingIDs id = EmptyMappingID;
    uint32_t parameter = 0;    // the drive value's parameter code, 0 when none
    uint32_t mappingWord = 0;  // index << 16 | sub-index << 8 | length in bits
    uint32_t flags = 0;        // CanObjectTypes bits
    DataTypes dataType = U_S_INTEGER;
    std::string name;
};

class CCanObjectTable {
public:
    // Ids of the functionality table words the network rows read.
    static constexpr uint32_t kNetworkIoWordId = 0x4E0239;
    static constexpr uint32_t kFunctionIdStride = 39;

    explicit CCanObjectTable(const CanObjectTableInputs& inputs);
    // The inputs as the session's store holds them now.
    static CanObjectTableInputs ReadInputs(CDriveSession& session);
    // The word that maps the user bits: object 0x2001 (the amplifier enable
    // block's CANopen object, whatever link addresses it) with the sub-index
    // of 0x130018; 0x20000010 when the firmware does not have the value.
    static uint32_t UserBitsWord(uint32_t subIndex, bool available);

    const std::vector<CanObjectEntry>& Entries() const { return entries_; }

    // The entry whose mapping word equals `word`, User Defined excluded;
    // none when no entry has it.
    const CanObjectEntry* FindByMappingWord(uint32_t word) const;
    // The entry with that id; none when the table lacks it.
    const CanObjectEntry* FindByMappingId(int32_t id) const;
    // Every entry whose flags share a bit with the mask, in table order.
    std::vector<const CanObjectEntry*> Collect(uint32_t mask) const;
    // The entry's index << 8 | sub-index; 0 when the table lacks the id.
    uint32_t GetObjectAddress(int32_t id) const;
    // The id of the entry (id 0 skipped) whose word without its length is
    // address << 8; User Defined (57) when none has it; 0 for address 0.
    int32_t FindMappingIdByObjectAddress(uint32_t address) const;

private:
    std::vector<CanObjectEntry> entries_;
};
