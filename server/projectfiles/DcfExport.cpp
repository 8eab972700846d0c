// The CANopen device configuration export: the fixed header sections, the
// object lists of the three object groups and one section per object and
// sub-object the blocks occupy, with its current value.

#include "server/projectfiles/DcfExport.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

#include "platform/files/ProjectFileReplacement.h"
#include "server/blocks/FirmwareFeatureTable.h"
#include "server/params/RealToInteger.h"
#include "server/params/TextUtilities.h"

namespace {
namespace dcf_export {

// The waveform generator's values are never exported.
constexpr uint32_t kWaveformGeneratorBlock = 0x2E;

// The objects the fixed part describes itself, and its type definitions; a
// block's entries for them would give their sections twice.
constexpr uint32_t kFixedObjects[] = {0x1000, 0x1001, 0x1018};
// The range must match the numbers in kTypeDefinitionSections: IsFixedObject uses it to keep a
// block from writing [40] to [47] a second time.
constexpr uint32_t kFirstTypeDefinition = 0x40;
constexpr uint32_t kLastTypeDefinition = 0x47;

// The whole-block object whose image is read-only, the one ordinary object
// that is, and the record whose sub-index 0 is writable.
constexpr uint32_t kReadOnlyBlockObject = 0x208C;
// Checked only for objects written as ordinary entries; the whole-block path compares with
// kReadOnlyBlockObject instead.
constexpr uint32_t kReadOnlyObject = 0x20D8;
constexpr uint32_t kWritableCountObject = 0x1A19;

// The eight type definitions of the fixed part.
struct TypeDefinitionSection {
    // The number is printed in hexadecimal, both as the section name and in the [TypeDefinitions]
    // list; the size becomes the section's DefaultValue in decimal.
    uint32_t number;
    const char* name;
    uint32_t size;
};
// A new row also needs a wider kFirstTypeDefinition to kLastTypeDefinition range and a new literal
// count in the [TypeDefinitions] section, which is not taken from this table.
constexpr TypeDefinitionSection kTypeDefinitionSections[] = {
    {0x40, "CONTROL LOOP PARAMETERS", 784},
    {0x41, "SOFTWARE PARAMETERS 1", 2048},
    {0x42, "SOFTWARE PARAMETERS 2", 2048},
    {0x43, "MOTOR PARAMETERS 1", 4080},
    {0x44, "MOTOR PARAMETERS 2", 4080},
    {0x45, "ENCODER PARAMETERS", 2048},
    {0x46, "USER UNITS", 4080},
    {0x47, "CONTROL BOARD PARAMETERS", 3072},
};

// Default COB-IDs of the PDO communication records, written for sub-index 1.
struct CobIdDefault {
    uint32_t object;
    const char* line;
};
// Each string is a complete output line, and $NODEID goes into the file as it stands. An object
// without a row gets no DefaultValue line for its sub-index 1.
constexpr CobIdDefault kCobIdDefaults[] = {
    {0x1400, "DefaultValue=$NODEID+0x80000200"}, {0x1401, "DefaultValue=$NODEID+0x80000300"},
    {0x1402, "DefaultValue=$NODEID+0x80000400"}, {0x1403, "DefaultValue=$NODEID+0x80000500"},
    {0x1800, "DefaultValue=$NODEID+0x80000180"}, {0x1802, "DefaultValue=$NODEID+0x80000380"},
    {0x1803, "DefaultValue=$NODEID+0x80000480"},
};

// A wire type with a CANopen data type, and the range its values are
// limited to.
struct WireDataType {
    // Several wire types may share one data type, as 1 and 9 do. The isSigned flag decides which
    // limits count: minimum and maximum, or highest alone; the unused ones are 0.
    uint32_t wireType;
    const char* dataType;
    bool isSigned;
    int64_t minimum;   // signed types
    int64_t maximum;   // signed types
    uint64_t highest;  // unsigned types
};
// The 48-bit signed range, -140737488355328 to 140737488355327, held in 64-bit integers because
// C++ has no 48-bit limits to name.
constexpr int64_t kS48Min = -(int64_t{1} << 47);
constexpr int64_t kS48Max = (int64_t{1} << 47) - 1;
constexpr WireDataType kWireDataTypes[] = {
    {0, "DataType=0x0003", true, INT16_MIN, INT16_MAX, 0},
    {1, "DataType=0x0006", false, 0, 0, UINT16_MAX},
    {9, "DataType=0x0006", false, 0, 0, UINT16_MAX},
    {2, "DataType=0x0004", true, INT32_MIN, INT32_MAX, 0},
    {3, "DataType=0x0007", false, 0, 0, UINT32_MAX},
    {10, "DataType=0x0013", true, kS48Min, kS48Max, 0},
    {11, "DataType=0x0019", false, 0, 0, (uint64_t{1} << 48) - 1},
    {17, "DataType=0x0005", false, 0, 0, UINT8_MAX},
    {18, "DataType=0x0002", true, INT8_MIN, INT8_MAX, 0},
    {20, "DataType=0x0015", true, INT64_MIN, INT64_MAX, 0},
    {21, "DataType=0x001B", false, 0, 0, UINT64_MAX},
};
constexpr char kTextDataType[] = "DataType=0x0009";

// Returns a pointer into the constant table, or null for a wire type without a row. The caller
// then leaves the type and value lines empty. Text, wire type 7, has no row either and must be
// tested before this lookup.
const WireDataType* FindWireDataType(uint32_t wireType)
{
    for (const WireDataType& type : kWireDataTypes)
        if (type.wireType == wireType)
            return &type;
    return nullptr;
}

// Ends every line with CR LF, whatever the platform. The text must hold no line break of its own,
// so outside text goes through DcfLineText first.
void Line(std::string& out, std::string_view text)
{
    out.append(text);
    out.append("\r\n");
}

// The key carries its own equals sign; nothing is put between the two parts.
void Line(std::string& out, std::string_view key, std::string_view value)
{
    out.append(key);
    out.append(value);
    out.append("\r\n");
}

std::string Number(uint64_t value)
{
    return std::to_string(value);
}

// The format must consume exactly one unsigned 32-bit argument. For example, "%02X " with 10 gives
// "0A " and "sub%X" with 10 gives "subA".
std::string Hex(const char* format, uint32_t value)
{
    std::string text;
    FormatText(text, format, value);
    return text;
}

// A member as the entry's type reads it: a signed or an unsigned integer, or
// a floating member already scaled to the drive's unit.
struct DcfMember {
    // For Real only d holds the value; otherwise s and u both hold the same member, read as signed
    // and as unsigned. A default member is zero in each field, which is what gets exported when an
    // entry has no block.
    enum class Kind { Signed, Unsigned, Real } kind = Kind::Signed;
    int64_t s = 0;
    uint64_t u = 0;
    double d = 0.0;
};

// A scaled value within a few rounding steps of an integer is that integer,
// as packing takes it: a value read from the drive exports as the drive's.
double SnapToInteger(double v)
{
    // The tolerance is relative, so it grows with the value: about 5e-14 at 29. There
    // 28.999999999999996 becomes 29, while 28.999 stays as it is and is later cut to 28. NaN and
    // infinities are returned unchanged for the clamps to deal with.
    const double nearest = std::nearbyint(v);
    if (std::isfinite(v) && std::fabs(v - nearest) <= 8 * std::numeric_limits<double>::epsilon() * std::fabs(nearest))
        return nearest;
    return v;
}

bool IsWideWire(uint32_t wireType)
{
    // These are the 48- and 64-bit rows of kWireDataTypes. A new wide row must be added here too,
    // or 32-bit members would be read for it with 32-bit rules.
    return wireType == 10 || wireType == 11 || wireType == 20 || wireType == 21;
}

DcfMember ReadDcfMember(CParameterData& block, const ParameterBinding& binding, const WireDataType& type,
                        const UnitScalingTable& units)
{
    DcfMember m;
    // Member types 5 and 6 are the floating ones. A member that is neither double nor float leaves
    // the value at 0.
    if (binding.memberType == 5 || binding.memberType == 6) {
        double value = 0.0;
        if (const double* member = block.MemberOf<double>(binding))
            value = *member;
        else if (const float* member = block.MemberOf<float>(binding))
            value = *member;
        m.kind = DcfMember::Kind::Real;
        // Snapping has to come after the scaling and before the clamp cuts toward zero. A value of
        // 0.29 with factors 100 and 1 and scale 1 multiplies out to 28.999999999999996; without
        // the snap it would export as 28 instead of 29.
        m.d =
            SnapToInteger(value * units.FactorA(binding.unitClass) * units.FactorB(binding.unitClass) / binding.scale);
        return m;
    }
    // The 8- to 32-bit types read the member's 32 bits with the type's sign;
    // the wider ones read 64 bits.
    const bool wide = IsWideWire(type.wireType);
    // Both readings start at 0 and stay there if the member has none of the four integer types
    // below.
    int64_t s = 0;
    uint64_t u = 0;
    if (const int32_t* member = block.MemberOf<int32_t>(binding)) {
        s = *member;
        // For a 32-bit type, -1 keeps its bit pattern and reads as 4294967295. For a wide type it
        // is sign-extended to 64 bits, so the unsigned reading becomes the largest 64-bit number
        // and is later limited to the type's highest value.
        u = wide ? static_cast<uint64_t>(s) : static_cast<uint32_t>(*member);
    } else if (const uint32_t* member = block.MemberOf<uint32_t>(binding)) {
        u = *member;
        // The reverse case: 4294967295 reads as -1 for a signed type of up to 32 bits, but stays
        // 4294967295 for a wide one.
        s = wide ? static_cast<int64_t>(u) : static_cast<int32_t>(*member);
    } else if (const int64_t* member = block.MemberOf<int64_t>(binding)) {
        s = *member;
        // 64-bit members are not shortened for a narrow type here; the clamp limits them to its
        // range afterwards.
        u = static_cast<uint64_t>(s);
    } else if (const uint64_t* member = block.MemberOf<uint64_t>(binding)) {
        u = *member;
        s = static_cast<int64_t>(u);
    }
    // The kind follows the wire type, not the member's own type. The clamps only tell Real from
    // the rest, and the caller picks the signed or unsigned clamp by the same isSigned flag.
    m.kind = type.isSigned ? DcfMember::Kind::Signed : DcfMember::Kind::Unsigned;
    m.s = s;
    m.u = u;
    return m;
}

// The value limited to [minimum, maximum] and cut toward zero; NaN is 0.
int64_t ClampDcfSigned(const DcfMember& m, int64_t maximum, int64_t minimum)
{
    if (m.kind == DcfMember::Kind::Real)
        return TruncateToInt64(m.d, minimum, maximum);
    // The function takes the maximum before the minimum, the reverse of std::clamp; swapping the
    // two in a call would still compile.
    return std::clamp(m.s, minimum, maximum);
}

// The value limited to [0, maximum] and cut toward zero; NaN is 0. The
// result is unsigned, so the whole 64-bit range prints as it is.
uint64_t ClampDcfUnsigned(const DcfMember& m, uint64_t maximum)
{
    if (m.kind == DcfMember::Kind::Real) {
        // Written as a negated comparison so that NaN, which fails every comparison, also ends
        // here along with zero and negative values.
        if (!(m.d > 0.0))
            return 0;
        // This test must precede the cast, since converting a double beyond the 64-bit range is
        // undefined. The largest 64-bit number rounds up to 2^64 as a double, so whatever passes
        // lies below 2^64 and can be converted.
        if (m.d >= static_cast<double>(maximum))
            return maximum;
        return static_cast<uint64_t>(m.d);
    }
    return std::min(m.u, maximum);
}

// Holds a reference and raw pointers into the store's blocks, so it may be used only while the
// store lock is held and the blocks keep their entries.
struct DcfContext {
    IDcfExportSource& store;
    // One copy serves the whole export, so the size check, the block images and the single values
    // all use the same scaling.
    UnitScalingTable units;
    // The block each entry of the groups belongs to.
    std::map<const ParameterEntry*, CParameterData*> owners;
};

using ObjectRef = std::pair<const ParameterEntry*, const LayoutEntry*>;

// Both the numbered lists and the section writer filter through this test, which keeps a list from
// naming an object that gets no section.
bool IsFixedObject(uint32_t object)
{
    return std::find(std::begin(kFixedObjects), std::end(kFixedObjects), object) != std::end(kFixedObjects) ||
           (object >= kFirstTypeDefinition && object <= kLastTypeDefinition);
}

// The object index of an object key ("2041", "1a19").
uint32_t ObjectIndexOf(const std::string& objectKey)
{
    // The key must start with a hexadecimal digit, as std::stoul throws otherwise. "2041" gives
    // 0x2041.
    return static_cast<uint32_t>(std::stoul(objectKey, nullptr, 16));
}

// The objects of a group that the file lists, in key order.
std::vector<std::string> ListedObjects(const DcfObjectDictionary& group)
{
    std::vector<std::string> objects;
    for (const auto& [key, name] : group.objectSections)
        if (!IsFixedObject(ObjectIndexOf(key)))
            objects.push_back(key);
    return objects;
}

// Whether an object is written as one block value: its layout sends the
// block whole and the store has a type definition for it.
bool IsWholeBlockObject(const DcfContext& context, const ObjectRef& ref)
{
    // The second condition also protects WriteDcfObjectEntry, which fetches the definition with
    // at() and would throw if there were none.
    return ref.second->blockTransfer != 0 && context.store.GetTypeDefinitions().count(ref.second->canObject) != 0;
}

void WriteDcfFixedSections(std::string& out, IDcfExportSource& store, const std::string& fileName,
                           const std::tm& localTime, const std::vector<std::string>& mandatoryObjects)
{
    // The same two texts serve as creation and modification time, so the pairs agree within a
    // file.
    const std::string time = DcfTimeText(localTime);
    const std::string date = DcfDateText(localTime);
    const std::string vendor = Number(kDcfVendorNumber);

    Line(out, "[FileInfo]");
    Line(out, "CreationTime=", time);
    Line(out, "CreationDate=", date);
    Line(out, "CreatedBy=Kavelin 7.3.2.0");
    Line(out, "EDSVersion=4.0");
    Line(out, "FileName=", DcfFileName(fileName));
    Line(out, "FileVersion=1");
    Line(out, "FileRevision=1");
    Line(out, "Description=Device Configuration File");
    Line(out, "ModificationTime=", time);
    Line(out, "ModificationDate=", date);
    Line(out, "ModifiedBy=Kavelin");
    Line(out, "");

    Line(out, "[Comments]");
    Line(out, "Lines=0");
    Line(out, "");

    Line(out, "[DummyUsage]");
    for (int n = 1; n <= 7; ++n)
        Line(out, "Dummy000" + std::to_string(n) + "=0");
    Line(out, "");

    Line(out, "[DeviceInfo]");
    Line(out, "VendorName=Quivex");
    Line(out, "VendorNumber=", vendor);
    // Names and settings from the store are reduced to one line, because a line break inside one
    // would start a new line, or even a new section, in the file.
    Line(out, "ProductName=", DcfLineText(store.GetProductName()));
    for (const char* line : {"BaudRate_10=0", "BaudRate_20=0", "BaudRate_50=1", "BaudRate_125=1", "BaudRate_250=1",
                             "BaudRate_500=1", "BaudRate_800=1", "BaudRate_1000=1", "SimpleBootUpMaster=0",
                             "SimpleBootUpSlave=0", "Granularity=9", "DynamicChannelsSupported=0", "CompactPDO=0",
                             "GroupMessaging=0", "NrOfRXPDO=11", "NrOfTXPDO=10", "LSS_Supported=0"})
        Line(out, line);
    Line(out, "");

    Line(out, "[DeviceComissioning]");
    Line(out, "NodeID=", DcfLineText(store.GetDriveAddressText()));
    Line(out, "NodeName=", DcfLineText(store.GetDriveName()));
    Line(out, "Baudrate=", DcfLineText(store.GetBaudRateText()));
    Line(out, "NetNumber=0");
    Line(out, "");

    Line(out, "[TypeDefinitions]");
    Line(out, "SupportedObjects=8");
    // Entries are numbered from 1, giving "1=0x40" up to "8=0x47".
    for (std::size_t n = 0; n < std::size(kTypeDefinitionSections); ++n)
        Line(out, std::to_string(n + 1) + Hex("=0x%X", kTypeDefinitionSections[n].number));
    Line(out, "");
    for (const TypeDefinitionSection& type : kTypeDefinitionSections) {
        Line(out, Hex("[%X]", type.number));
        Line(out, "ParameterName=", type.name);
        Line(out, "ObjectType=0x5");
        Line(out, "DataType=0x0007");
        Line(out, "AccessType=const");
        Line(out, "DefaultValue=", Number(type.size));
        Line(out, "PDOMapping=0");
        Line(out, "ObjFlags=0x2");
        Line(out, "");
    }

    // Objects below 0x1002 that blocks occupy are listed after the three
    // the fixed part describes.
    Line(out, "[MandatoryObjects]");
    // The extra objects continue the numbering of the three fixed ones: with two of them the count
    // is 5 and they are entries 4 and 5. The caller must pass the list already filtered, or a
    // fixed object would appear twice.
    Line(out, "SupportedObjects=", Number(3 + mandatoryObjects.size()));
    Line(out, "1=0x1000");
    Line(out, "2=0x1001");
    Line(out, "3=0x1018");
    for (std::size_t n = 0; n < mandatoryObjects.size(); ++n)
        Line(out, std::to_string(n + 4) + "=0x" + mandatoryObjects[n]);
    Line(out, "");

    Line(out, "[1000]");
    // The empty string at the end writes the blank line that closes the section; the other lists
    // ending this way do the same.
    for (const char* line :
         {"ParameterName=Device Type", "ObjectType=0x7", "DataType=0x0007", "AccessType=ro", "PDOMapping=0", ""})
        Line(out, line);
    Line(out, "[1001]");
    for (const char* line :
         {"ParameterName=Error Register", "ObjectType=0x7", "DataType=0x0005", "AccessType=ro", "PDOMapping=0", ""})
        Line(out, line);
    Line(out, "[1018]");
    // SubNumber counts the sections sub0 to sub4, hence 5, whereas sub0 itself gives the highest
    // sub-index, 4.
    for (const char* line : {"ParameterName=Identity Object", "ObjectType=0x9", "SubNumber=5", ""})
        Line(out, line);
    Line(out, "[1018sub0]");
    for (const char* line : {"ParameterName=Number of entries", "ObjectType=0x7", "DataType=0x0005", "AccessType=ro",
                             "DefaultValue=4", "PDOMapping=0", "LowLimit=1", "HighLimit=4", ""})
        Line(out, line);
    Line(out, "[1018sub1]");
    for (const char* line : {"ParameterName=Vendor Id", "ObjectType=0x7", "DataType=0x0007", "AccessType=ro"})
        Line(out, line);
    Line(out, "DefaultValue=", vendor);
    Line(out, "PDOMapping=0");
    Line(out, "ParameterValue=", vendor);
    Line(out, "");
    const std::pair<const char*, const char*> identity[] = {
        {"[1018sub2]", "ParameterName=Product Code"},
        {"[1018sub3]", "ParameterName=Revision number"},
        {"[1018sub4]", "ParameterName=Serial number"},
    };
    for (const auto& [section, name] : identity) {
        Line(out, section);
        Line(out, name);
        for (const char* line : {"ObjectType=0x7", "DataType=0x0007", "AccessType=ro", "PDOMapping=0", ""})
            Line(out, line);
    }
}

// One whole-block object's member or one ordinary entry; `section` is
// already written.
void WriteDcfObjectEntry(const DcfContext& context, std::string& out, const ObjectRef& ref, bool wholeBlock)
{
    const ParameterEntry& entry = *ref.first;
    const LayoutEntry& row = *ref.second;
    // The lookup goes by the entry's address, not its id, so the reference must point to the very
    // entry registered in ExportDcfFile. Without an owner the section is still written, with an
    // empty image, an empty text or 0.
    const auto owner = context.owners.find(&entry);
    CParameterData* block = owner != context.owners.end() ? owner->second : nullptr;

    if (wholeBlock) {
        // The pair holds the data type number first and the object's name second.
        const auto& type = context.store.GetTypeDefinitions().at(row.canObject);
        Line(out, "ParameterName=", DcfLineText(type.second));
        Line(out, "ObjectType=0x7");
        Line(out, Hex("DataType=0x%X", type.first));
        Line(out, row.canObject == kReadOnlyBlockObject ? "AccessType=ro" : "AccessType=rw");
        std::string image;
        // Each byte becomes two digits and a space, so 0x0A and 0xFF give "0A FF " with the
        // trailing space kept.
        if (block != nullptr)
            for (const uint8_t byte : block->PackBlockParts(row.id, context.units))
                image += Hex("%02X ", byte);
        Line(out, "ParameterValue=", image);
        Line(out, "PDOMapping=0");
        return;
    }

    const ParameterBinding& binding = entry.binding;
    // The binding must have at least one key name, as front() on an empty list is undefined.
    Line(out, "ParameterName=", DcfLineText(std::string(binding.keyNames.front())));
    Line(out, "ObjectType=0x7");
    std::string value;
    bool typed = true;
    if (binding.wireType == 7) {
        Line(out, kTextDataType);
        if (block != nullptr)
            if (const std::string* text = block->MemberOf<std::string>(binding))
                value = DcfLineText(*text);
    } else if (const WireDataType* type = FindWireDataType(binding.wireType)) {
        Line(out, type->dataType);
        DcfMember member;
        if (block != nullptr)
            member = ReadDcfMember(*block, binding, *type, context.units);
        // Out-of-range values are limited, not wrapped: 70000 under wire type 1 prints 65535, and
        // 40000 under wire type 0 prints 32767.
        value = type->isSigned ? std::to_string(ClampDcfSigned(member, type->maximum, type->minimum))
                               : std::to_string(ClampDcfUnsigned(member, type->highest));
    } else {
        // No CANopen data type: the type and the value stay empty.
        Line(out, "");
        typed = false;
    }
    Line(out, row.canObject == kReadOnlyObject ? "AccessType=ro" : "AccessType=rw");
    // An untyped entry gets a blank line in place of its value, just as it got one in place of its
    // type.
    if (typed)
        Line(out, "ParameterValue=", value);
    else
        Line(out, "");
    if (row.canSubIndex == 1)
        for (const CobIdDefault& cobId : kCobIdDefaults)
            if (cobId.object == row.canObject)
                Line(out, cobId.line);
    Line(out, "PDOMapping=0");
}

void WriteDcfGroup(const DcfContext& context, std::string& out, const DcfObjectDictionary& group, const char* header)
{
    // A null header leaves out only the numbered list; the sections below are written in either
    // case.
    if (header != nullptr) {
        const std::vector<std::string> objects = ListedObjects(group);
        Line(out, header);
        Line(out, "SupportedObjects=", Number(objects.size()));
        for (std::size_t n = 0; n < objects.size(); ++n)
            Line(out, std::to_string(n + 1) + "=0x" + objects[n]);
        Line(out, "");
    }

    // The object whose block image has been written with its first member.
    std::string wholeBlockWritten;
    for (const auto& [key, ref] : group.objectRefs) {
        // Keys have two forms, "2041" for an object and "2041sub3" for a sub-object. Without "sub"
        // the search gives npos, and the substr below then takes the whole key.
        const std::size_t sub = key.find("sub");
        const std::string objectKey = key.substr(0, sub);
        const uint32_t object = ObjectIndexOf(objectKey);
        if (IsFixedObject(object))
            continue;
        // The object's own entry decides for all its sub-objects. If the group has no entry under
        // the bare object key, they are written as ordinary entries.
        const auto objectRef = group.objectRefs.find(objectKey);
        const bool wholeBlock = objectRef != group.objectRefs.end() && IsWholeBlockObject(context, objectRef->second);
        const auto counted = group.subObjectCounts.find(objectKey);
        const uint32_t subObjects = counted != group.subObjectCounts.end() ? counted->second : 0;

        std::string section = objectKey;
        uint32_t subIndex = 0;
        if (sub != std::string::npos) {
            // The sub-index is decimal in the key but hexadecimal in the section name: "2041sub10"
            // becomes "2041subA".
            subIndex = static_cast<uint32_t>(std::stoul(key.substr(sub + 3)));
            section += Hex("sub%X", subIndex);
        }
        // Three cases follow: an object with sub-objects gets a header without a value, sub-index
        // 0 gets the count, and everything else carries a value. An object without sub-objects
        // falls in the last case.
        const bool header = sub == std::string::npos && subObjects != 0;
        const bool countEntry = sub != std::string::npos && subIndex == 0;
        const bool member = !header && !countEntry;
        // A whole-block record has one member: the first carries the block.
        if (member && wholeBlock && wholeBlockWritten == objectKey)
            continue;

        Line(out, "[" + section + "]");
        if (header) {
            // A whole-block record always has two sub-objects in the file, the count and the one
            // member holding the image, however many its layout has. The count entry below
            // accordingly gives 1 as the highest sub-index.
            Line(out, "SubNumber=", Hex("0x%X", wholeBlock ? 2 : subObjects));
            const auto name = group.objectSections.find(objectKey);
            Line(out, "ParameterName=",
                 name != group.objectSections.end() && !name->second.empty() ? DcfLineText(name->second)
                                                                             : std::string("Unknown"));
            Line(out, "ObjectType=9");
        } else if (countEntry) {
            const auto highest = group.highestSubIndex.find(objectKey);
            Line(out, "ParameterName=largest Sub-Index supported");
            Line(out, "ObjectType=0x7");
            Line(out, "DataType=0x0005");
            Line(out, object == kWritableCountObject ? "AccessType=rw" : "AccessType=ro");
            // These are bit tests, not ranges: 0x1401, 0x1600 and 0x1A19 pass, while 0x2041 does
            // not.
            if ((object & 0x1400) == 0x1400 || (object & 0x1800) == 0x1800)
                Line(out, "DefaultValue=2");
            Line(out, "ParameterValue=",
                 Number(wholeBlock ? 1 : (highest != group.highestSubIndex.end() ? highest->second : 0)));
            Line(out, "PDOMapping=0");
        } else {
            WriteDcfObjectEntry(context, out, ref, wholeBlock);
            // Set only after the image is written, so the object's later members are skipped
            // above. One remembered key is enough as long as an object's keys follow one another
            // in the map.
            if (wholeBlock)
                wholeBlockWritten = objectKey;
        }
        Line(out, "");
    }
}

void WriteDcfObjectLists(std::string& out, const DcfObjectDictionary& mandatory, const DcfObjectDictionary& optional,
                         const DcfObjectDictionary& manufacturer, const DcfContext& context)
{
    // The mandatory group's objects are listed in the fixed part.
    WriteDcfGroup(context, out, mandatory, nullptr);
    WriteDcfGroup(context, out, optional, "[OptionalObjects]");
    WriteDcfGroup(context, out, manufacturer, "[ManufacturerObjects]");
}

}  // namespace dcf_export
}  // namespace

std::string DcfDateText(const std::tm& localTime)
{
    std::string text;
    // The month comes first. tm counts months from 0 and years from 1900, so month 2, day 5 and
    // year 124 give "03-05-2024".
    FormatText(text, "%02d-%02d-%4d", localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_year + 1900);
    return text;
}

std::string DcfTimeText(const std::tm& localTime)
{
    const int hour = localTime.tm_hour;
    std::string text;
    // Hours above 12 drop by 12, and noon itself already counts as PM: 13:05 gives "01:05PM" and
    // 12:30 gives "12:30PM". Hour 0 is written as 00 with AM.
    FormatText(text, "%02d:%02d%s", hour > 12 ? hour - 12 : hour, localTime.tm_min, hour >= 12 ? "PM" : "AM");
    return text;
}

std::string DcfFileName(const std::string& path)
{
    // Either kind of slash separates, so "out/axis.dcf" and "out\axis.dcf" both give "axis.dcf". A
    // path ending in a separator gives an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return DcfLineText(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string DcfLineText(const std::string& text)
{
    // Text after an embedded null character is dropped. Carriage return and line feed are replaced
    // one by one, so a CR LF pair becomes two spaces.
    std::string line = text.substr(0, text.find('\0'));
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

ProjectResult ExportDcfFile(IDcfExportSource& store, const std::string& fileName, const std::tm& localTime)
{
    // Declared outside the locked scope so that the finished text outlives the lock, and the file
    // is written without holding it.
    std::string text;
    {
        // The groups refer into the blocks and their values may change on
        // the communication thread: both are read under the lock.
        std::lock_guard guard(store.StoreLock());
        DcfObjectDictionary mandatory;
        DcfObjectDictionary optional;
        DcfObjectDictionary manufacturer;
        dcf_export::DcfContext context{store, store.UnitScaling(), {}};
        FirmwareFeatureTable table;
        BuildFirmwareFeatureTable(table);
        const std::string version = store.CurrentVersionText();
        for (uint32_t index = 0; index < store.BlockSlotCount(); ++index) {
            CParameterData* block = store.BlockAt(index);
            // An empty slot, or a block whose read and write entry ids differ, contributes nothing
            // to the export.
            if (block == nullptr || index == dcf_export::kWaveformGeneratorBlock ||
                block->ReadEntryId() != block->WriteEntryId())
                continue;
            // Only a block whose packed size equals its data size is exported; any other is left
            // out whole.
            if (block->GetPackedSize(block->WriteEntryId(), context.units) != block->GetDataSize(block->ReadEntryId()))
                continue;
            std::vector<uint32_t> levels;
            // One call supplies two inputs of the level lookup: it fills the levels and returns
            // the mode.
            const uint32_t mode = block->ListSectionTables(levels);
            // Level 0: no firmware is known, and the block has no layout.
            const uint32_t level = GetFirmwareFeatureLevel(table, levels, static_cast<int32_t>(mode), version);
            if (level == 0)
                continue;
            // The groups collect entries from all blocks. The argument order here is optional,
            // manufacturer, mandatory, unlike in WriteDcfObjectLists; all three have the same
            // type, so the compiler would not catch a mix-up.
            block->BuildObjectEntries(optional, manufacturer, mandatory, level);
            for (const auto& [id, entry] : block->Entries())
                context.owners.emplace(&entry, block);
        }
        // Comes after the loop because the [MandatoryObjects] section needs the complete mandatory
        // group for its count and list.
        dcf_export::WriteDcfFixedSections(text, store, fileName, localTime, dcf_export::ListedObjects(mandatory));
        dcf_export::WriteDcfObjectLists(text, mandatory, optional, manufacturer, context);
    }
    // An empty result means success; otherwise it is the message passed back to the caller.
    const std::string failure = ReplaceFileWhole(fileName, text, "file");
    if (!failure.empty())
        return {false, failure};
    return {true, {}};
}

ProjectResult ExportDcfFile(IDcfExportSource& store, const std::string& fileName)
{
    // The clock is read once, so every time and date in the file comes from the same moment.
    // localtime_r fills the caller's own structure instead of a shared static one, which other
    // threads could overwrite.
    const std::time_t now = std::time(nullptr);
    std::tm localTime{};
    localtime_r(&now, &localTime);
    return ExportDcfFile(store, fileName, localTime);
}
