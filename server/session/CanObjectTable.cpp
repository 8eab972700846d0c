/*
 * Builds the list of CAN objects that a connected drive offers for PDO mapping, and answers
 * lookups in it. ReadInputs first collects from the session the few values the list depends on;
 * the constructor then works from those inputs alone, mixing fixed rows with rows that depend on
 * the firmware variant, the analog channel counts and the network function words. The finders scan
 * the finished entries in table order and return the first match, or pointers into the table's own
 * storage, which must not outlive it.
 */
#include "server/session/CanObjectTable.h"

#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"

namespace {

constexpr uint32_t kFirmwareVariantId = 0x2C000B;
constexpr uint32_t kAnalogInputsId = 0x230008;
constexpr uint32_t kAnalogOutputsId = 0x230009;
constexpr uint32_t kUserBitsId = 0x130018;

// One row as literal data. The word follows the CANopen mapping layout: object index in the upper
// 16 bits, subindex in the next 8, length in bits in the lowest 8. So 0x60770010 is object 0x6077,
// subindex 0, 16 bits long. The flags are the bits that Collect tests.
struct Fixed {
    int32_t id;
    const char* name;
    uint32_t parameter;
    uint32_t word;
    uint32_t flags;
    int32_t dataType;
};

// The rows before the analog inputs.
constexpr Fixed kMotionRows[] = {
    {1, "Actual Current", 0x47000F, 0x60770010, 25, 1},  {2, "Target Current", 0x470002, 0x60710010, 3, 1},
    {3, "Iq - Demand", 0x020001, 0x20100210, 1, 1},      {4, "Current Offset", 0x4D001C, 0x60B20010, 3, 1},
    {48, "Torque Source", 0x020011, 0x20101220, 1, 3},   {49, "Torque Offset", 0x020012, 0x20101320, 1, 3},
    {45, "Velocity Offset", 0x4D001D, 0x60B10020, 3, 3}, {8, "Velocity Demand", 0x4D0022, 0x606B0020, 1, 3},
    {6, "Target Velocity", 0x470001, 0x60FF0020, 3, 3},  {7, "Velocity Error", 0x320004, 0x20110520, 25, 3},
    {5, "Actual Velocity", 0x4D0021, 0x606C0020, 25, 3}, {50, "Velocity Source", 0x320005, 0x20110620, 1, 3},
    {51, "Velocity Offset", 0x320006, 0x20110720, 1, 3}, {10, "Target Position", 0x470000, 0x607A0020, 3, 3},
    {11, "Position Error", 0x4D0020, 0x60F40020, 25, 3}, {9, "Actual Position", 0x4D001F, 0x60640020, 25, 3},
    {47, "Position Demand", 0x3B0002, 0x20120320, 1, 3}, {52, "Position Source", 0x3B0004, 0x20120520, 1, 3},
    {53, "Position Offset", 0x3B0005, 0x20120620, 1, 3}, {12, "DC Bus Voltage", 0x070000, 0x200F0110, 25, 2},
};

// Kept apart from the motion rows because the analog input and output rows, whose number varies,
// go between them.
constexpr Fixed kThermalAndStatusRows[] = {
    {20, "External Thermal Sense Value", 0x260001, 0x20210120, 25, 3},
    {21, "Thermistor Resistance", 0x260002, 0x20210210, 25, 2},
    {22, "Digital Input Values", 0x160000, 0x20230110, 5, 2},
    {23, "Status Word", 0x4D0000, 0x60410010, 5, 2},
    {24, "Controlword", 0x470003, 0x60400010, 3, 2},
};

// Kept apart from the rows above because the two mode rows, whose length varies, go in between.
constexpr Fixed kStatusWordRows[] = {
    {27, "PVT Status Values", 0x430000, 0x201D0110, 5, 2},
    {28, "Drive Bridge Status", 0x0D0000, 0x20020110, 5, 2},
    {29, "Drive Protection Status", 0x0D0001, 0x20020210, 5, 2},
    {30, "System Protection Status", 0x0D0002, 0x20020310, 5, 2},
    {31, "Drive/System Status 1", 0x0D0003, 0x20020410, 5, 2},
    {32, "Drive/System Status 2", 0x0D0004, 0x20020510, 5, 2},
    {33, "Drive/System Status 3", 0x0D0005, 0x20020610, 5, 2},
    {34, "Drive Bridge Status History", 0x270000, 0x20030110, 4, 2},
    {35, "Drive Protection Status History", 0x270001, 0x20030210, 5, 2},
    {36, "System Protection Status History", 0x270002, 0x20030310, 5, 2},
    {37, "Drive/System Status 1 History", 0x270003, 0x20030410, 5, 2},
    {38, "Drive/System Status 2 History", 0x270004, 0x20030510, 5, 2},
    {39, "Drive/System Status 3 History", 0x270005, 0x20030610, 5, 2},
    {40, "Capture A Value", 0x500000, 0x20190120, 25, 3},
    {41, "Capture B Value", 0x500001, 0x20190220, 25, 3},
    {42, "Capture C Value", 0x500002, 0x20190320, 25, 3},
};

// A function of the functionality table is available when bit 0 of its
// word is set and one of bits 1 to 4.
bool Available(uint32_t word)
{
    // 0x03 passes; 0x01 fails for lack of a second bit, and 0x1E because bit 0 is clear.
    return (word & 0x1) != 0 && (word & 0x1E) != 0;
}

}  // namespace

// Subindex 3 gives 0x20010310. The mask keeps a larger subindex from carrying into the object
// index. Without the parameter a fixed word is returned, because the User Bits row is added either
// way.
uint32_t CCanObjectTable::UserBitsWord(uint32_t subIndex, bool available)
{
    if (!available)
        return 0x20000010;
    return 0x20010010 + (subIndex & 0xFF) * 0x100;
}

CanObjectTableInputs CCanObjectTable::ReadInputs(CDriveSession& session)
{
    CanObjectTableInputs in;
    in.firmwareVariant = static_cast<uint32_t>(session.GetStoreInt(kFirmwareVariantId));
    in.analogInputs = static_cast<uint32_t>(session.GetStoreInt(kAnalogInputsId));
    in.analogOutputs = static_cast<uint32_t>(session.GetStoreInt(kAnalogOutputsId));
    // Here the descriptor matters, not the value: its subindex goes into the mapping word, and an
    // address of 0 means the parameter is not available.
    const ParameterEntry userBits = session.Store().GetRequestDescriptor(1, kUserBitsId);
    in.userBitsWord = UserBitsWord(userBits.subIndex, userBits.address != 0);
    // The function words have ids a fixed stride apart, so word k belongs to the k-th id; the
    // constructor relies on this order.
    for (uint32_t k = 0; k < std::size(in.networkWords); ++k)
        in.networkWords[k] = static_cast<uint32_t>(session.GetStoreInt(kNetworkIoWordId + k * kFunctionIdStride));
    return in;
}

CCanObjectTable::CCanObjectTable(const CanObjectTableInputs& in)
{
    auto add = [&](int32_t id, std::string name, uint32_t parameter, uint32_t word, uint32_t flags, int32_t dataType) {
        entries_.push_back({static_cast<PdoMappingIDs>(id), parameter, word, flags, static_cast<DataTypes>(dataType),
                            std::move(name)});
    };
    auto addRows = [&](const auto& rows) {
        for (const Fixed& r : rows)
            add(r.id, r.name, r.parameter, r.word, r.flags, r.dataType);
    };

    addRows(kMotionRows);
    // A count outside 1 to 5 adds no row at all instead of being clamped, which keeps the ids
    // within 13 to 17, below the analog outputs. The highest input comes first: with 2 inputs,
    // Analog Input 2 gets id 14, parameter 0x0C0001 and word 0x201A0210, then Analog Input 1
    // follows.
    if (in.analogInputs >= 1 && in.analogInputs <= 5)
        for (uint32_t n = in.analogInputs; n >= 1; --n)
            add(static_cast<int32_t>(12 + n), "Analog Input " + std::to_string(n) + " Value", 0x0C0000 + n - 1,
                0x201A0010 + n * 0x100, 25, 1);
    // Output 2 comes before output 1, like the inputs; a count other than 1 or 2 adds neither.
    if (in.analogOutputs == 2)
        add(19, "Analog Output 2 Value", 0x050001, 0x20250210, 25, 1);
    if (in.analogOutputs == 1 || in.analogOutputs == 2)
        add(18, "Analog Output 1 Value", 0x050000, 0x20250110, 25, 1);
    addRows(kThermalAndStatusRows);
    // Variants 5 and 6 map both mode objects with 16 bits, giving 0x60600010, the others with 8,
    // giving 0x60600008. A word with the wrong length would not be found by FindByMappingWord.
    const uint32_t modeLength = in.firmwareVariant == 5 || in.firmwareVariant == 6 ? 0x10 : 0x08;
    add(25, "Modes Of Operation", 0x470006, 0x60600000 | modeLength, 3, 0);
    add(26, "Mode Of Operation Display", 0x4D001E, 0x60610000 | modeLength, 5, 0);
    addRows(kStatusWordRows);
    add(43, "User Bits", kUserBitsId, in.userBitsWord, 27, 2);
    if (in.firmwareVariant == 1) {
        add(44, "PVT Buffer", 0, 0x60C10120, 2, 4);
        add(46, "PVT Buffer Position", 0x4D0006, 0x60C40410, 1, 2);
    }
    add(0, "None", 0, 0, 28, 1);
    add(57, "User Defined", 0, 0, 29, 1);
    add(56, "Auxiliary Feedback Position", 0x630000, 0x201E0120, 1, 3);

    // Word 0 gates the whole network part: if it fails, no network row is added, whatever the
    // other words say.
    if (!Available(in.networkWords[0]))
        return;
    // Words 1 to 4 stand for one digital input bank each, 5 and 6 for four analog inputs each, 7
    // to 10 for one digital output bank each, and 11 and 12 for two analog outputs each.
    const uint32_t* w = in.networkWords;
    for (uint32_t n = 1; n <= 4; ++n)
        if (Available(w[n]))
            add(static_cast<int32_t>(57 + n), "Network Digital Inputs Bank " + std::to_string(n), 0x780000 + n - 1,
                0x20A30010 + n * 0x100, 1, 2);
    // For k = 5 word 6 decides, and the row gets id 67, parameter 0x750005 and word 0x20A40610.
    for (uint32_t k = 0; k < 8; ++k)
        if (Available(w[5 + k / 4]))
            add(static_cast<int32_t>(62 + k), "Network Analog Input Value " + std::to_string(k), 0x750000 + k,
                0x20A40110 + k * 0x100, 1, 2);
    for (uint32_t n = 1; n <= 4; ++n)
        if (Available(w[6 + n]))
            add(static_cast<int32_t>(69 + n), "Network Digital Outputs Bank " + std::to_string(n), 0x760000 + n - 1,
                0x20A70010 + n * 0x100, 2, 2);
    for (uint32_t k = 0; k < 4; ++k)
        if (Available(w[11 + k / 2]))
            add(static_cast<int32_t>(74 + k), "Network Analog Output Value " + std::to_string(k), 0x790000 + k,
                0x20A80110 + k * 0x100, 2, 2);
}

// Compares the full word, length included. The user-defined row is skipped because its word is 0,
// like that of the "None" row.
const CanObjectEntry* CCanObjectTable::FindByMappingWord(uint32_t word) const
{
    for (const CanObjectEntry& e : entries_)
        if (e.id != UserDefinedMappingID && e.mappingWord == word)
            return &e;
    return nullptr;
}

const CanObjectEntry* CCanObjectTable::FindByMappingId(int32_t id) const
{
    for (const CanObjectEntry& e : entries_)
        if (e.id == id)
            return &e;
    return nullptr;
}

// One shared bit is enough: mask 2 picks rows with flags 3 or 27 but not 25, and mask 0 picks
// nothing.
std::vector<const CanObjectEntry*> CCanObjectTable::Collect(uint32_t mask) const
{
    std::vector<const CanObjectEntry*> found;
    for (const CanObjectEntry& e : entries_)
        if ((e.flags & mask) != 0)
            found.push_back(&e);
    return found;
}

// Drops the length byte, so 0x60770010 gives 0x607700. An unknown id gives 0, as does a row whose
// word is 0.
uint32_t CCanObjectTable::GetObjectAddress(int32_t id) const
{
    const CanObjectEntry* e = FindByMappingId(id);
    return e != nullptr ? e->mappingWord >> 8 : 0;
}

int32_t CCanObjectTable::FindMappingIdByObjectAddress(uint32_t address) const
{
    if (address == 0)
        return EmptyMappingID;
    // Widened before the shift: in 32 bits an address such as 0x01607700 would lose its top byte
    // and wrongly match object 0x6077.
    const uint64_t wanted = static_cast<uint64_t>(address) << 8;
    for (const CanObjectEntry& e : entries_)
        if (e.id != EmptyMappingID && (e.mappingWord & 0xFFFFFF00u) == wanted)
            return e.id;
    // A nonzero address that no row carries counts as user-defined, so the caller gets an id in
    // every case.
    return UserDefinedMappingID;
}
