/*
 * Builds and checks, during compilation, the tables that tie a block's parameter ids to its
 * members and to their addresses in each layout. A MemberDecl pairs an id with a member and its
 * types, while LayoutRow chains collect the address, bit range, key and validation attributes.
 * MakeLayout merges every row over a common row and numbers its fields from the row before, so the
 * order of rows matters. DeclareBlock then checks the layouts of all levels against the member
 * table and wraps the declaration in BlockTables. The spans passed along copy nothing, so the
 * arrays behind them must outlive the declaration.
 */
#pragma once

// The compile-time form in which a block declares its members, layouts and
// levels; see the description at the top of ParameterData.h.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "server/params/ParameterData.h"

namespace table_detail {

// Not constexpr on purpose: reaching it while a table is evaluated stops the
// compilation, and the compiler shows the message in its trace.
inline void TableError(const char* /*message*/) {}

// Declared without a body, so naming anything but a pointer to member fails to compile. The
// specialization splits the pointer type into the class and the member's type.
template <class>
struct MemberPointerTraits;
template <class T, class C>
struct MemberPointerTraits<T C::*> {
    using Block = C;
    using Type = T;
};

template <auto M>
void* LocateMember(CParameterData& block)
{
    using Traits = MemberPointerTraits<decltype(M)>;
    // The cast down from CParameterData is not checked at run time: the block passed in must
    // really be of the class that declares the member, or derive from it. For an inherited member
    // that class is the base, since the pointer type names it.
    auto& owner = static_cast<typename Traits::Block&>(block);
    // An array yields the address of element 0; this function does not know the index, which
    // travels beside it in MemberRef.
    if constexpr (std::is_array_v<typename Traits::Type>)
        return &(owner.*M)[0];
    else
        return &(owner.*M);
}

template <auto M>
constexpr MemberRef MakeMemberRef(uint32_t index)
{
    using Type = typename MemberPointerTraits<decltype(M)>::Type;
    using Element = std::remove_all_extents_t<Type>;
    static_assert(std::rank_v<Type> <= 1, "bind elements of one-dimensional arrays only");
    static_assert(MemberKindOf<Element>() != MemberKind::None, "this member type cannot hold a parameter value");
    return MemberRef{MemberKindOf<Element>(), &LocateMember<M>, index};
}

// Narrow values are held widened: 8, 16 and 32 bits in a 32-bit integer, 48 and 64 bits in a
// 64-bit one. The codes are read as member types, so 9 means kBitField here, not kNothing.
constexpr MemberKind IntegerKind(uint32_t memberType)
{
    switch (memberType) {
    case 0:
    case 2:
    case 18:
        return MemberKind::Int32;
    case 1:
    case 3:
    case 9:
    case 17:
        return MemberKind::Uint32;
    case 10:
    case 20:
        return MemberKind::Int64;
    case 11:
    case 21:
        return MemberKind::Uint64;
    default:
        return MemberKind::None;
    }
}

// Whether a member of `kind` can carry a value of these wire and member types.
constexpr bool MemberFits(uint32_t wireType, uint32_t memberType, MemberKind kind)
{
    switch (wireType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 10:
    case 11:
    case 17:
    case 18:
    case 20:
    case 21:
        // Equal codes demand the exact kind from IntegerKind, and a bit field is accepted only
        // over an unsigned wire type of up to 32 bits. Wire type 1 with member type 9 needs a
        // uint32_t; wire type 0 with member type 9 matches none of the three tests and is refused.
        if (memberType == wireType || (memberType == wire::kBitField && IntegerKind(wireType) == MemberKind::Uint32))
            return kind == IntegerKind(memberType);
        if (memberType == wire::kDouble)
            return kind == MemberKind::Double;
        if (memberType == wire::kFloat)
            return kind == MemberKind::Float;
        return false;
    // From here on the wire type alone fixes the member kind and memberType is not looked at.
    case 5:
        return kind == MemberKind::Float;
    case 6:
        return kind == MemberKind::Double;
    case 7:
        return kind == MemberKind::Text;
    case 4:
    case 8:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
        return kind == MemberKind::Bytes;
    case 12:
    case 14:
        return kind == MemberKind::WordQueue;
    case 13:
        return kind == MemberKind::IntQueue;
    case 15:
        return kind == MemberKind::DoubleQueue;
    case 16:
    case 19:
        return kind == MemberKind::PvtQueue;
    default:
        return true;  // 9 and codes above 30 carry nothing
    }
}

// Whether the ids of a table are in strictly ascending order.
template <class Table>
constexpr bool StrictlyAscending(const Table& table)
{
    // Starting at 1 makes an empty or one-row table ascending. Equal neighbours fail the test, so
    // a true result also proves that no id occurs twice, which MakeLayout and DeclareBlock rely
    // on.
    for (std::size_t i = 1; i < std::size(table); ++i)
        if (!(table[i - 1].id < table[i].id))
            return false;
    return true;
}

}  // namespace table_detail

// The member that holds a value: Member<&Block::name>, or for one element of
// an array member MemberAt<&Block::array>(index).
template <auto M>
inline constexpr MemberRef Member = table_detail::MakeMemberRef<M>(0);

template <auto M>
consteval MemberRef MemberAt(uint32_t index)
{
    using Type = typename table_detail::MemberPointerTraits<decltype(M)>::Type;
    static_assert(std::is_array_v<Type>, "MemberAt needs an array member");
    // An array of 4 elements takes 0 to 3; index 4 stops the compilation here, before a reference
    // past the array can exist.
    if (index >= std::extent_v<Type>)
        table_detail::TableError("array index outside the member");
    return table_detail::MakeMemberRef<M>(index);
}

// One declared parameter id: its wire type, member type and member.
struct MemberDecl {
    // Being consteval, the constructor tests each declaration during compilation. Wire and member
    // type 0 with a uint32_t member are rejected, because IntegerKind(0) asks for int32_t; wire
    // type 0 with member type 6 and a double is accepted.
    consteval MemberDecl(uint32_t id_, uint32_t wireType_, uint32_t memberType_, MemberRef member_)
        : id(id_),
          wireType(wireType_),
          memberType(memberType_),
          member(member_)
    {
        if (!table_detail::MemberFits(wireType, memberType, member.kind))
            table_detail::TableError("the member's C++ type does not fit its wire and member type");
    }

    uint32_t id;
    uint32_t wireType;
    uint32_t memberType;
    MemberRef member;
};

namespace table_detail {

// The declaration of `id`, or null; a binary search when `sorted`.
constexpr const MemberDecl* FindMember(std::span<const MemberDecl> members, uint32_t id, bool sorted)
{
    if (!sorted) {
        for (const MemberDecl& m : members)
            if (m.id == id)
                return &m;
        return nullptr;
    }
    // Narrows to the first id not below the one sought. With ids 10, 20, 30 and a search for 20,
    // mid 1 sets hi to 1, mid 0 sets lo to 1, and members[1] matches.
    std::size_t lo = 0;
    std::size_t hi = members.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (members[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Searching past the largest id leaves lo at size(), so the bound is tested before the element
    // is read.
    return lo < members.size() && members[lo].id == id ? &members[lo] : nullptr;
}

}  // namespace table_detail

// One row of a layout table, or the attributes all rows of a layout share.
class LayoutRow {
private:
    // Each bit records that a row set the attribute itself, so MergedOver can tell an explicit
    // Scale(1.0) from the untouched default 1.0.
    enum : uint32_t {
        kCanObject = 1u << 0,
        kSerialIndex = 1u << 1,
        kAccess = 1u << 2,
        kSubs = 1u << 3,
        kSameField = 1u << 4,
        kBits = 1u << 5,
        kDescription = 1u << 6,
        kSection = 1u << 7,
        kKeys = 1u << 8,
        kScale = 1u << 9,
        kUnit = 1u << 10,
        kUnpackAction = 1u << 11,
        kValidation = 1u << 12,
    };

    template <class Set>
    constexpr LayoutRow With(uint32_t bit, Set set) const
    {
        // Works on a copy, so every call in a chain returns a new row and a stored row can serve
        // as the start of several others.
        LayoutRow copy = *this;
        set(copy.entry_);
        copy.set_ |= bit;
        return copy;
    }
    constexpr LayoutRow Check(uint32_t kind, ValueCell minimum, ValueCell maximum,
                              std::span<const ValueCell> list) const
    {
        if ((kind == check::kAccept || kind == check::kReject) && list.empty())
            table_detail::TableError("a value list needs at least one value");
        // The four validation fields travel under one bit: a later rule replaces an earlier one
        // whole, so Range followed by Accept leaves only the list.
        return With(kValidation, [&](LayoutEntry& e) {
            e.binding.validation = kind;
            e.binding.minimum = minimum;
            e.binding.maximum = maximum;
            e.binding.listValues = list;
        });
    }

public:
    constexpr LayoutRow() = default;
    constexpr explicit LayoutRow(uint32_t id) : hasId_(true) { entry_.id = id; }

    constexpr LayoutRow Object(uint32_t canObject, uint32_t serialIndex) const
    {
        return CanObject(canObject).SerialIndex(serialIndex);
    }
    constexpr LayoutRow CanObject(uint32_t v) const
    {
        return With(kCanObject, [&](LayoutEntry& e) { e.canObject = v; });
    }
    constexpr LayoutRow SerialIndex(uint32_t v) const
    {
        return With(kSerialIndex, [&](LayoutEntry& e) { e.serialIndex = v; });
    }
    constexpr LayoutRow Access(uint32_t v) const
    {
        return With(kAccess, [&](LayoutEntry& e) { e.access = v; });
    }
    constexpr LayoutRow Sub(uint32_t both) const { return Subs(both, both); }
    constexpr LayoutRow Subs(uint32_t can, uint32_t serial) const
    {
        return With(kSubs, [&](LayoutEntry& e) {
            e.canSubIndex = can;
            e.serialSubIndex = serial;
        });
    }
    // The sub-indices of the previous row: one more bit range of its word.
    constexpr LayoutRow SameField() const
    {
        // Changes no field of the entry; MakeLayout sees the mark and copies the sub-indices from
        // the preceding row.
        return With(kSameField, [](LayoutEntry&) {});
    }
    constexpr LayoutRow Bits(uint32_t first, uint32_t last) const
    {
        return With(kBits, [&](LayoutEntry& e) {
            e.firstBit = first;
            e.lastBit = last;
        });
    }
    constexpr LayoutRow BlockTransfer() const
    {
        // The yes/no attributes pass 0 because they have no bit of their own. MergedOver ORs them,
        // so a row cannot turn off one that the common row turned on.
        return With(0, [](LayoutEntry& e) { e.blockTransfer = 1; });
    }
    constexpr LayoutRow PdoMappable() const
    {
        return With(0, [](LayoutEntry& e) { e.pdoMappable = 1; });
    }
    constexpr LayoutRow ReservedOption() const
    {
        return With(0, [](LayoutEntry& e) { e.reservedOption = 1; });
    }
    constexpr LayoutRow WholeBlock() const
    {
        return With(0, [](LayoutEntry& e) { e.wholeBlock = 1; });
    }
    constexpr LayoutRow Describe(std::string_view v) const
    {
        return With(kDescription, [&](LayoutEntry& e) { e.description = v; });
    }
    constexpr LayoutRow Section(std::string_view v) const
    {
        return With(kSection, [&](LayoutEntry& e) { e.binding.section = v; });
    }
    template <class... Names>
    constexpr LayoutRow Keys(Names... names) const
    {
        static_assert(sizeof...(Names) <= KeyNames::kCapacity, "too many key names");
        return With(kKeys, [&](LayoutEntry& e) {
            // Keys() with no arguments stores a count of 0 but still sets kKeys, which hides the
            // key names of the common row. The names are views, so the text must outlive the
            // table.
            e.binding.keyNames = KeyNames{{std::string_view(names)...}, sizeof...(Names)};
        });
    }
    constexpr LayoutRow Scale(double v) const
    {
        return With(kScale, [&](LayoutEntry& e) { e.binding.scale = v; });
    }
    constexpr LayoutRow Unit(uint32_t v) const
    {
        return With(kUnit, [&](LayoutEntry& e) { e.binding.unitClass = v; });
    }
    constexpr LayoutRow UnpackAction(uint32_t v) const
    {
        return With(kUnpackAction, [&](LayoutEntry& e) { e.binding.unpackAction = v; });
    }
    constexpr LayoutRow Range(ValueCell minimum, ValueCell maximum) const
    {
        return Check(check::kRange, minimum, maximum, {});
    }
    constexpr LayoutRow ForbiddenBits(ValueCell mask) const { return Check(check::kMask, {}, mask, {}); }
    constexpr LayoutRow Accept(std::span<const ValueCell> list) const { return Check(check::kAccept, {}, {}, list); }
    constexpr LayoutRow Reject(std::span<const ValueCell> list) const { return Check(check::kReject, {}, {}, list); }
    constexpr LayoutRow MaxLength(uint32_t n) const { return Check(check::kLength, {}, n, {}); }
    // Setting kValidation with kind kNone cancels a rule inherited from the common row; leaving
    // the call out would keep that rule.
    constexpr LayoutRow NoValidation() const { return Check(check::kNone, {}, {}, {}); }

    // Internal to MakeLayout: the row merged over `common`.
    constexpr LayoutEntry MergedOver(const LayoutRow& common) const
    {
        LayoutEntry e;
        // The common row comes first, so the row's own attributes overwrite it. With a common
        // Scale(0.1), a row with Scale(1.0) ends at 1.0 and one without Scale at 0.1. What neither
        // sets keeps the LayoutEntry default, such as bits 16..16.
        const LayoutEntry* sources[] = {&common.entry_, &entry_};
        const uint32_t masks[] = {common.set_, set_};
        for (int i = 0; i < 2; ++i) {
            const LayoutEntry& s = *sources[i];
            const uint32_t m = masks[i];
            if (m & kCanObject)
                e.canObject = s.canObject;
            if (m & kSerialIndex)
                e.serialIndex = s.serialIndex;
            if (m & kAccess)
                e.access = s.access;
            if (m & kBits) {
                e.firstBit = s.firstBit;
                e.lastBit = s.lastBit;
            }
            e.blockTransfer |= s.blockTransfer;
            e.pdoMappable |= s.pdoMappable;
            e.reservedOption |= s.reservedOption;
            e.wholeBlock |= s.wholeBlock;
            if (m & kDescription)
                e.description = s.description;
            if (m & kSection)
                e.binding.section = s.binding.section;
            if (m & kKeys)
                e.binding.keyNames = s.binding.keyNames;
            if (m & kScale)
                e.binding.scale = s.binding.scale;
            if (m & kUnit)
                e.binding.unitClass = s.binding.unitClass;
            if (m & kUnpackAction)
                e.binding.unpackAction = s.binding.unpackAction;
            if (m & kValidation) {
                e.binding.validation = s.binding.validation;
                e.binding.minimum = s.binding.minimum;
                e.binding.maximum = s.binding.maximum;
                e.binding.listValues = s.binding.listValues;
            }
        }
        // These come from the row alone. The sub-indices are still 0 unless the row gave them, and
        // MakeLayout fills them in.
        e.id = entry_.id;
        e.canSubIndex = entry_.canSubIndex;
        e.serialSubIndex = entry_.serialSubIndex;
        return e;
    }
    constexpr bool HasId() const { return hasId_; }
    constexpr bool SetsSubs() const { return (set_ & kSubs) != 0; }
    constexpr bool RepeatsField() const { return (set_ & kSameField) != 0; }

    LayoutEntry entry_{};
    uint32_t set_ = 0;
    bool hasId_ = false;
};

// A row for parameter `id`, or (without id) the attributes a layout shares.
constexpr LayoutRow Row()
{
    return LayoutRow();
}
constexpr LayoutRow Row(uint32_t id)
{
    return LayoutRow(id);
}

template <std::size_t N>
consteval std::array<LayoutEntry, N> MakeLayout(const LayoutRow& common, const std::array<LayoutRow, N>& rows)
{
    if (common.HasId() || common.SetsSubs() || common.RepeatsField())
        table_detail::TableError("the common row names no id and no sub-index");
    std::array<LayoutEntry, N> layout{};
    // The previous row's sub-indices, starting at 0 so that a plain first row gets 1. The sequence
    // plain, SameField, plain, Subs(5, 3), plain gives 1/1, 1/1, 2/2, 5/3, 6/4 for CAN and serial.
    uint32_t can = 0;
    uint32_t serial = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const LayoutRow& row = rows[i];
        if (!row.HasId())
            table_detail::TableError("every layout row names its parameter id");
        LayoutEntry e = row.MergedOver(common);
        if (row.RepeatsField()) {
            if (i == 0)
                table_detail::TableError("SameField needs a previous row");
            e.canSubIndex = can;
            e.serialSubIndex = serial;
        } else if (!row.SetsSubs()) {
            e.canSubIndex = can + 1;
            e.serialSubIndex = serial + 1;
        }
        // Carried over after all three cases, so numbering goes on from explicit sub-indices too.
        can = e.canSubIndex;
        serial = e.serialSubIndex;
        const bool wholeWord = e.firstBit == 16 && e.lastBit == 16;
        if (!wholeWord && !(e.firstBit <= e.lastBit && e.lastBit <= 31))
            table_detail::TableError("a bit range is 16/16 or first <= last <= 31");
        layout[i] = e;
    }
    // An unsorted layout is allowed and keeps its order; only then are all pairs compared for a
    // repeated id.
    if (!table_detail::StrictlyAscending(layout))
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (layout[j].id == layout[i].id)
                    table_detail::TableError("an id appears twice in one layout");
    return layout;
}

template <std::size_t N>
consteval std::array<LayoutEntry, N> MakeLayout(const LayoutRow& common, const LayoutRow (&rows)[N])
{
    return MakeLayout(common, std::to_array(rows));
}

// Rows of `first` followed by rows of `second`.
template <std::size_t N, std::size_t M>
consteval std::array<LayoutRow, N + M> JoinRows(const std::array<LayoutRow, N>& first, const LayoutRow (&second)[M])
{
    std::array<LayoutRow, N + M> rows{};
    for (std::size_t i = 0; i < N; ++i)
        rows[i] = first[i];
    for (std::size_t i = 0; i < M; ++i)
        rows[N + i] = second[i];
    return rows;
}

template <std::size_t N, std::size_t M>
consteval std::array<LayoutRow, N + M> JoinRows(const LayoutRow (&first)[N], const LayoutRow (&second)[M])
{
    return JoinRows(std::to_array(first), second);
}

namespace table_detail {

// Without a body, so a part that is neither a std::array nor a built-in array of rows cannot be
// counted and does not compile.
template <class>
struct RowCount;
template <std::size_t N>
struct RowCount<std::array<LayoutRow, N>> {
    static constexpr std::size_t value = N;
};
template <std::size_t N>
struct RowCount<LayoutRow[N]> {
    static constexpr std::size_t value = N;
};

}  // namespace table_detail

// Rows of every part in order; a part is a std::array or a built-in array of
// rows (a layout assembled from several groups of rows).
template <class... Parts>
consteval std::array<LayoutRow, (table_detail::RowCount<Parts>::value + ...)> JoinRows(const Parts&... parts)
{
    std::array<LayoutRow, (table_detail::RowCount<Parts>::value + ...)> rows{};
    std::size_t i = 0;
    // The comma fold calls this for the parts from left to right with a shared i, so rows land in
    // argument order, on which the numbering in MakeLayout depends.
    auto append = [&](const auto& part) {
        for (const LayoutRow& row : part)
            rows[i++] = row;
    };
    (append(parts), ...);
    return rows;
}

// A layout registered under a feature level.
struct LayoutLevel {
    uint32_t level;
    ParameterLayout layout;
};

// Everything a block declares.
struct BlockDeclaration {
    uint32_t blockId = 0;
    std::span<const MemberDecl> members;
    std::span<const LayoutLevel> levels;
    bool hasDefaults = false;
    uint32_t usesFamilyLevels = 0;
    bool marksProjectModified = true;
};

// A checked declaration; only DeclareBlock makes one.
class BlockTables {
public:
    constexpr const BlockDeclaration& Declaration() const { return declaration_; }

private:
    constexpr explicit BlockTables(const BlockDeclaration& d) : declaration_(d) {}
    friend consteval BlockTables DeclareBlock(const BlockDeclaration& d);

    BlockDeclaration declaration_;
};

consteval BlockTables DeclareBlock(const BlockDeclaration& d)
{
    // A member table in ascending id order is checked in linear time; large
    // blocks would otherwise exceed the compiler's evaluation limits.
    const bool sorted = table_detail::StrictlyAscending(d.members);
    // Pairs are compared only for an unsorted table: 100 members without a repeat take 4950
    // comparisons, against 99 in StrictlyAscending for a sorted one.
    if (!sorted)
        for (std::size_t i = 0; i < d.members.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (d.members[i].id == d.members[j].id)
                    table_detail::TableError("a parameter id is declared twice");
    for (std::size_t l = 0; l < d.levels.size(); ++l) {
        for (std::size_t k = 0; k < l; ++k)
            if (d.levels[k].level == d.levels[l].level)
                table_detail::TableError("a feature level is registered twice");
        for (const LayoutEntry& row : d.levels[l].layout) {
            // Each row must have a declared member, but a declared id may be absent from a layout;
            // that is the case ParameterEntry::inLayout marks with 0. The sorted flag found above
            // picks the search method, since a binary search over unsorted ids could miss one.
            const MemberDecl* declared = table_detail::FindMember(d.members, row.id, sorted);
            if (declared == nullptr)
                table_detail::TableError("a layout names an id the member table does not declare");
            else if (!(row.firstBit == 16 && row.lastBit == 16) && declared->memberType != wire::kBitField)
                table_detail::TableError("a bit range needs a bit-field member (member type 9)");
        }
    }
    return BlockTables(d);
}
