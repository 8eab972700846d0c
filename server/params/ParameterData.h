#pragma once

// CParameterData is the base of every drive parameter block. A block is a
// class with public value members and two compile-time tables in its source
// file; the base turns the tables into the block's entries, applies layouts
// by feature level, packs and unpacks byte images and serves values by id.
// Code in a block appears only where it behaves differently from the base
// (override one of the virtual operations below).
//
// How a block declares itself (include "server/params/ParameterTables.h" in
// the block's .cpp and put the tables in an unnamed namespace there):
//
// 1. Members. Declare the values as public members of the block class, with
//    their initial values: uint32_t, int32_t, int64_t, uint64_t, float,
//    double, std::string, ByteList, ValueQueue<...>, PvtPointQueue, or a
//    fixed array of one of these.
//
// 2. Member table: one MemberDecl per parameter id, {id, wireType,
//    memberType, Member<&Block::member>}; for an array element use
//    MemberAt<&Block::array>(i). Several ids may share a member (bit fields,
//    or codes that move between layouts). The compiler checks that the C++
//    type of the member fits the wire and member type codes.
//
//        constexpr MemberDecl kMembers[] = {
//            {0x5F0000, wire::kU16, wire::kU16, Member<&CNextGearRatio::inputCount>},
//            {0x5F0002, 0, 0, Member<&CNextGearRatio::signedOutputCount>},
//        };
//
// 3. Layouts: MakeLayout(common, {rows...}). `common` is a Row() with what
//    most rows share; each Row(id) adds or overrides attributes. Sub-indices
//    count up from 1 by themselves (both columns); Sub(n) or Subs(can,
//    serial) sets them, SameField() repeats the previous row's (the bit
//    ranges of one bit-field word). Other attributes: Object(can, serial),
//    CanObject, SerialIndex, Access, Bits(first, last), BlockTransfer,
//    PdoMappable, ReservedOption, WholeBlock, Describe, Section,
//    Keys(long, aliases...), Scale (PowerOfTwo(-14) for 2^-14), Unit,
//    UnpackAction, Range(min, max), ForbiddenBits(mask), Accept(list),
//    Reject(list), MaxLength(n), NoValidation. The option flags of the
//    common row and of a row add up; every other attribute of a row
//    replaces the common one. Lists are named constexpr ValueCell arrays
//    (a signed, unsigned or floating value each, converted to the member's
//    type when read); JoinRows(a, b, ...) concatenates row arrays when one
//    layout extends another. Tables whose ids ascend are checked in linear
//    time, others in quadratic time: keep large tables in id order.
//
//        constexpr LayoutRow kCommon =
//            Row().Object(0x2041, 0x41).Access(3).Section("Next Gear Ratio");
//        constexpr auto kLayout26 = MakeLayout(kCommon, {
//            Row(0x5F0000).Keys("Input_Count").Range(1, 65535),
//            Row(0x5F0001).Keys("Output_Count").Range(0, 65535),
//        });
//
// 4. Levels: {feature level, layout}, one row per registered level; two
//    levels may name the same layout.
//
//        constexpr LayoutLevel kLevels[] = {{26, kLayout26}, {49, kLayout49}};
//
// 5. DeclareBlock({.blockId = ..., .members = kMembers, .levels = kLevels})
//    with, where the block differs, .hasDefaults, .usesFamilyLevels and
//    .marksProjectModified. DeclareBlock checks the tables while compiling
//    (unique ids, every layout id declared, bit ranges only on bit-field
//    members) and is the only way to obtain the BlockTables that the
//    constructor hands to the base:
//
//        constexpr BlockTables kTables = DeclareBlock({...});
//        CNextGearRatio::CNextGearRatio() : CParameterData(kTables) {}
//
// Result codes of the value and unpack operations: kBlockOk (0),
// kBlockUnsuitable (1: id not declared or type not suitable) and
// kBlockChecksumFailed (3).

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/crc/CRC.h"
#include "server/params/LinkTypeSource.h"
#include "server/params/ParameterDescriptors.h"
#include "server/params/UnitScalingTable.h"

class BlockTables;
class IProjectTextFile;
struct ObjectDictionaryGroup;

inline constexpr int32_t kBlockOk = 0;
inline constexpr int32_t kBlockUnsuitable = 1;
inline constexpr int32_t kBlockChecksumFailed = 3;

class CParameterData {
public:
    explicit CParameterData(const BlockTables& tables);
    CParameterData(const CParameterData&) = default;
    CParameterData& operator=(const CParameterData&) = default;
    virtual ~CParameterData();

    // Values by id.
    virtual int32_t GetRawValue(uint32_t id, uint32_t& value);
    virtual int32_t SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units);
    // As GetRawValue, but a queued value stays queued (reads the front).
    virtual int32_t PeekRawValue(uint32_t id, uint32_t& value);
    virtual uint32_t GetItemCount();
    virtual ParameterBinding GetEntryInfo(uint32_t id) const;

    // Byte images.
    virtual ByteList PackValues(uint32_t id, const UnitScalingTable& units);
    // The byte count PackValues(id) would give, found without packing: no
    // queued word, value or point is taken and no checksum member is
    // written. A block that packs differently sizes its own way.
    virtual uint32_t GetPackedSize(uint32_t id, const UnitScalingTable& units);
    virtual ByteList PackBlockParts(uint32_t id, const UnitScalingTable& units);
    virtual int32_t UnpackValues(ByteList bytes, uint32_t id, uint32_t mergeFlag, const UnitScalingTable& units);
    virtual int32_t UnpackBlockParts(ByteList bytes, uint32_t id, uint32_t mergeFlag, const UnitScalingTable& units);
    // Appends one field in its CAN form.
    virtual void PackField(ByteList& image, const ParameterBinding& field, const UnitScalingTable& units);
    // Consumes one field in its CAN form from the front of the image.
    void UnpackField(ByteList& image, const ParameterBinding& field, uint32_t mergeFlag, const UnitScalingTable& units);

    // Layouts. `link` names the session's link kind; none means serial.
    virtual void ApplySectionLayout(uint32_t level, bool forceSerial, const ILinkTypeSource* link = nullptr);
    void ClearLayout();
    // Appends the registered levels in ascending order; returns usesFamilyLevels.
    uint32_t ListSectionTables(std::vector<uint32_t>& levels) const;
    // Adds the CANopen objects the block's values occupy under the layout
    // registered at `level` (one of ListSectionTables) to the three groups
    // of a device description (ParameterDataObjects.cpp). Only values with
    // a section, a key, a drive address and an object in that layout count;
    // of two values on one object and sub-index the first keeps it.
    void BuildObjectEntries(ObjectDictionaryGroup& optional, ObjectDictionaryGroup& manufacturer,
                            ObjectDictionaryGroup& mandatory, uint32_t level) const;

    // Hooks.
    virtual void OnValuesUpdated();
    virtual void SetDefaults(uint32_t a, uint32_t b, uint32_t c);
    virtual void OnDataReceived();
    virtual void ResetValues(uint32_t flag);

    // Byte lists used by the unpackers.
    virtual void MergeByteList(ByteList& target, ByteList source, uint32_t flag);
    virtual void SliceByteList(ByteList& target, ByteList& source, uint32_t ignored, uint32_t wordCount);

    // Typed values by id.
    int32_t GetFloatValue(uint32_t id, float& value);
    int32_t SetFloatValue(uint32_t id, float value, const UnitScalingTable& units);
    int32_t GetDoubleValue(uint32_t id, double& value);
    int32_t SetDoubleValue(uint32_t id, double value, const UnitScalingTable& units);
    int32_t GetInt64Value(uint32_t id, int64_t& value);
    int32_t SetInt64Value(uint32_t id, int64_t value, const UnitScalingTable& units);
    int32_t GetTextValue(uint32_t id, std::string& value);
    int32_t SetTextValue(uint32_t id, const std::string& value, const UnitScalingTable& units);

    // Request descriptors and sizes.
    ParameterEntry GetRequestInfo(uint32_t id, bool read) const;
    uint32_t GetDataSize(uint32_t id) const;
    uint32_t SumFieldSizes(uint32_t id) const;
    void ListRequestIds(uint32_t id, bool wholeBlock, std::vector<uint32_t>& ids) const;

    // Text entries of a project file (ParameterDataText.cpp). Writing
    // corrects a value that breaks its validation rule in the block before
    // it writes it; reading refuses text that breaks the rule with one
    // message line and leaves the member as it was.
    //
    // Writes every field that has a section and a key name under its first
    // key; false when the file refused a line (see IProjectTextFile).
    bool FormatTextEntries(IProjectTextFile& file, const UnitScalingTable& units);
    // How many fields have read each key of a section so far while one
    // project is read ("section=key" -> count); see ReadTextEntries.
    using TextKeyReads = std::unordered_map<std::string, uint32_t>;
    // Reads every field that has a section and key names; true when each
    // was found and accepted. Accepted values are stored at once. Two blocks
    // may write one key into one section, and the file then holds a line
    // for each, in block order: with `keyReads`, the n-th field (counting
    // from 0, over all blocks read with the same counter) that reads a key
    // takes the n-th line of that key, or the first when there are fewer.
    //
    // With `keptNotices` (a section the program does not take from a
    // project, whose values it only writes back), a whole number that a
    // field without a rule of its own cannot hold as written (beyond its
    // member's range) is kept as written: the member takes the nearest value
    // it holds, the field's line is written back with the text it was read
    // with for as long as the member holds that value, and a line in the
    // form of a refused value's goes to `keptNotices` (the read still
    // succeeds). Without it such a text is stored as it always was.
    bool ReadTextEntries(const IProjectTextFile& file, std::string& messages, const UnitScalingTable& units,
                         TextKeyReads* keyReads = nullptr, std::string* keptNotices = nullptr);
    // Whether the text passes the binding's validation; appends at most one
    // message.
    static bool ValidateTextValue(const ParameterBinding& binding, const std::string& value, std::string& messages,
                                  const UnitScalingTable& units);
    // The first line of a section whose key is one of the names (tried in
    // order): the key that matched, the value as read and as written.
    struct TextEntry {
        std::string key;      // empty when no name matched
        std::string value;    // the value with its quoting undone
        std::string written;  // the value as the line holds it
    };
    // With `skip`, the line of the first name that has more than `skip`
    // lines is the one after the first `skip` of them.
    static TextEntry FindKeyValue(const std::vector<std::string>& lines, const KeyNames& keys, uint32_t skip = 0);
    // Whether the text may be read as a member of the type; appends the
    // message when not.
    static bool CheckValueCharacters(uint32_t memberType, const std::string& value, std::string& messages);
    // Parses the text into the binding's member; types that are not read
    // back leave it alone.
    void StoreTextValue(const ParameterBinding& binding, const std::string& value);

    // Copies the value of every declared member (each id's member, whatever
    // layout is active) from a block of the same class: numbers, texts and
    // byte lists; queues stay as they are. Layouts are not copied.
    void CopyValuesFrom(const CParameterData& other);

    // Block state.
    uint32_t BlockId() const { return blockId; }
    uint32_t ReadEntryId() const { return readEntryId; }
    uint32_t WriteEntryId() const { return writeEntryId; }
    bool HasDefaults() const { return hasDefaults; }
    uint32_t UsesFamilyLevels() const { return usesFamilyLevels; }
    bool MarksProjectModified() const { return marksProjectModified; }
    const std::map<uint32_t, ParameterEntry>& Entries() const { return entries; }
    const std::vector<ParameterBinding>& FieldList() const { return fieldList; }
    const std::map<uint32_t, ParameterLayout>& Layouts() const { return layouts; }

    // The member a binding names, or null when it holds another C++ type.
    template <class T>
    T* MemberOf(const ParameterBinding& binding);

protected:
    uint32_t blockId = 0;
    uint32_t readEntryId = 0;
    uint32_t writeEntryId = 0;
    std::map<uint32_t, ParameterEntry> entries;
    std::vector<ParameterBinding> fieldList;
    std::map<uint32_t, ParameterLayout> layouts;
    bool hasDefaults = false;
    uint32_t usesFamilyLevels = 0;
    bool marksProjectModified = true;
    CCRC crc;

private:
    class ByteReader;
    enum class Form { Serial, Can };

    // The layout the entries stand in: applying it again changes nothing,
    // and is skipped (an open and a save apply the same level repeatedly).
    bool layoutApplied = false;
    uint32_t appliedLevel = 0;
    // The distinct members CopyValuesFrom copies, found at its first call
    // (an open and a save copy every block twice).
    std::vector<MemberRef> copiedMembers;
    bool copiedMembersFound = false;
    // Texts a project gave that their members cannot hold (ReadTextEntries'
    // keptNotices), by "section\nkey" as the field is written: the text and
    // the value the member took for it. Copied with the values.
    struct KeptText {
        std::string text;
        int64_t held = 0;
    };
    std::map<std::string, KeptText> keptTexts;
    // The whole number an integer field's member holds; none for other types.
    std::optional<int64_t> HeldInteger(const ParameterBinding& field);
    bool appliedCanColumn = false;

    const ParameterEntry* Find(uint32_t id) const;
    // The entry whose sub-index bounds a write of `id` (the block id and the
    // values of a checksummed block stand for the write entry).
    const ParameterEntry* WriteEntry(uint32_t id, bool& checksum) const;
    // The entry whose sub-index bounds the size of a read of `id`.
    const ParameterEntry* SizeEntry(uint32_t id) const;
    int32_t ReadRaw(uint32_t id, uint32_t& value, bool consumeQueue);
    // Calls visit(field) for the first `count` fields of fieldList until it
    // returns false.
    template <class Visit>
    void ForEachField(uint32_t count, Visit visit) const;
    // `consume` false leaves queues and the checksum member as they are.
    bool EncodeField(ByteList& image, const ParameterBinding& field, const UnitScalingTable& units, Form form,
                     bool consume);
    ByteList PackSerial(uint32_t id, const UnitScalingTable& units, bool consume);
    bool DecodeField(ByteReader& reader, const ParameterBinding& field, uint32_t mergeFlag,
                     const UnitScalingTable& units, Form form);
    // `store` false leaves the checksum member as it is.
    void AppendChecksum(ByteList& image, const ParameterBinding* lastField, bool store);
    void DecodeCanField(ByteReader& reader, const ParameterBinding& field, uint32_t mergeFlag,
                        const UnitScalingTable& units);
    // The member corrected by its validation rule, as written text; false
    // when the member type has no text form.
    bool CorrectAndFormat(const ParameterBinding& field, const UnitScalingTable& units, std::string& text);
    uint32_t BlockPartCount() const;
};

template <class T>
T* CParameterData::MemberOf(const ParameterBinding& binding)
{
    const MemberRef& m = binding.member;
    if (!m.IsBound() || m.kind != MemberKindOf<T>())
        return nullptr;
    return static_cast<T*>(m.locate(*this)) + m.index;
}

template <class Visit>
inline void CParameterData::ForEachField(uint32_t count, Visit visit) const
{
    // A field on the same bit-field word as the field before it has already
    // travelled with that word.
    auto sameWord = [](const ParameterBinding& a, const ParameterBinding& b) {
        return a.memberType == wire::kBitField && b.memberType == wire::kBitField &&
               a.member.locate == b.member.locate && a.member.index == b.member.index;
    };
    const std::size_t n = std::min<std::size_t>(count, fieldList.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && sameWord(fieldList[i - 1], fieldList[i]))
            continue;
        if (!visit(fieldList[i]))
            return;
    }
}
