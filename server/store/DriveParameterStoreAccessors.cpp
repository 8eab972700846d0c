// The typed accessors of the store: routing to the block or view that holds
// an id, change detection and the marking of the parameter-set signatures.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>

#include "server/store/DriveParameterStore.h"

namespace {
namespace drive_parameter_store_accessors {

// What a typed access calls on its target, per value type. PreviousOf reads
// the value a set compares with; it never consumes a queued value.
struct IntOps {
    using Value = int32_t;
    static int32_t GetView(CUserInterface& v, uint32_t id, Value& out, const UnitScalingTable& u)
    {
        uint32_t raw = static_cast<uint32_t>(out);  // a view that does not answer leaves it
        const int32_t result = v.GetRawValue(id, raw, u);
        if (result == PARAMETER_OK)
            out = static_cast<int32_t>(raw);
        return result;
    }
    static int32_t SetView(CUserInterface& v, uint32_t id, Value value, const UnitScalingTable& u)
    {
        return v.SetRawValue(id, static_cast<uint32_t>(value), u);
    }
    // A get answers a queued word's front value and leaves it queued: a
    // command waiting to be sent is not lost to a read.
    static int32_t GetBlock(CParameterData& b, uint32_t id, Value& out)
    {
        uint32_t raw = 0;
        const int32_t result = b.PeekRawValue(id, raw);
        if (result == kBlockOk)
            out = static_cast<int32_t>(raw);
        return result;
    }
    static void PreviousOf(CParameterData& b, uint32_t id, Value& out)
    {
        uint32_t raw = 0;
        if (b.PeekRawValue(id, raw) == kBlockOk)
            out = static_cast<int32_t>(raw);
    }
    static int32_t SetBlock(CParameterData& b, uint32_t id, Value value, const UnitScalingTable& u)
    {
        return b.SetRawValue(id, static_cast<uint32_t>(value), u);
    }
    static bool Differs(Value a, Value b) { return a != b; }
    // Only the integer set asks the block whether its changes count.
    static bool BlockCounts(const CParameterData& b) { return b.MarksProjectModified(); }
};

// The float, double and 64-bit accesses: the same calls on other members.
// A view that does not answer leaves the value as it was.
template <class T, auto ViewGet, auto ViewSet, auto BlockGet, auto BlockSet>
struct ValueOps {
    using Value = T;
    static int32_t GetView(CUserInterface& v, uint32_t id, Value& out, const UnitScalingTable& u)
    {
        Value read = out;
        const int32_t result = (v.*ViewGet)(id, read, u);
        if (result == PARAMETER_OK)
            out = read;
        return result;
    }
    static int32_t SetView(CUserInterface& v, uint32_t id, Value value, const UnitScalingTable& u)
    {
        return (v.*ViewSet)(id, value, u);
    }
    static int32_t GetBlock(CParameterData& b, uint32_t id, Value& out) { return (b.*BlockGet)(id, out); }
    static void PreviousOf(CParameterData& b, uint32_t id, Value& out) { (b.*BlockGet)(id, out); }
    static int32_t SetBlock(CParameterData& b, uint32_t id, Value value, const UnitScalingTable& u)
    {
        return (b.*BlockSet)(id, value, u);
    }
    // Floating values: a NaN on either side counts as a change.
    static bool Differs(Value a, Value b) { return !(a == b); }
    static bool BlockCounts(const CParameterData&) { return true; }
};

using FloatOps = ValueOps<float, &CUserInterface::GetFloatValue, &CUserInterface::SetFloatValue,
                          &CParameterData::GetFloatValue, &CParameterData::SetFloatValue>;
using DoubleOps = ValueOps<double, &CUserInterface::GetDoubleValue, &CUserInterface::SetDoubleValue,
                           &CParameterData::GetDoubleValue, &CParameterData::SetDoubleValue>;
using Int64Ops = ValueOps<int64_t, &CUserInterface::GetInt64Value, &CUserInterface::SetInt64Value,
                          &CParameterData::GetInt64Value, &CParameterData::SetInt64Value>;

struct TextOps {
    using Value = std::string;
    static int32_t GetView(CUserInterface& v, uint32_t id, Value& out, const UnitScalingTable&)
    {
        return v.GetTextValue(id, out);
    }
    static int32_t SetView(CUserInterface& v, uint32_t id, const Value& value, const UnitScalingTable&)
    {
        return v.SetTextValue(id, value);
    }
    static int32_t GetBlock(CParameterData& b, uint32_t id, Value& out) { return b.GetTextValue(id, out); }
    static void PreviousOf(CParameterData& b, uint32_t id, Value& out) { b.GetTextValue(id, out); }
    static int32_t SetBlock(CParameterData& b, uint32_t id, const Value& value, const UnitScalingTable& u)
    {
        return b.SetTextValue(id, value, u);
    }
    static bool Differs(const Value& a, const Value& b) { return a != b; }
    static bool BlockCounts(const CParameterData&) { return true; }
};

// Writing the store command block never marks the project: its words are
// commands, not settings.
constexpr uint32_t kStoreCommandClass = 0x000E;

}  // namespace drive_parameter_store_accessors
}  // namespace

template <class Ops>
int32_t CDriveParameterStore::GetTyped(uint32_t id, typename Ops::Value& value)
{
    std::lock_guard guard(storeLock);
    Target target;
    if (!Route(id, target))
        return OUT_OF_RANGE;
    if (target.view != nullptr)
        return Ops::GetView(*target.view, id, value, unitScaling.Table());
    return Ops::GetBlock(*target.block, id, value);
}

template <class Ops>
int32_t CDriveParameterStore::SetTyped(uint32_t id, const typename Ops::Value& value)
{
    using Value = typename Ops::Value;
    Target target;
    int32_t result = OUT_OF_RANGE;
    {
        std::lock_guard guard(storeLock);
        if (!Route(id, target))
            return OUT_OF_RANGE;
        const UnitScalingTable& units = unitScaling.Table();
        Value previous{};
        bool counts = true;
        if (target.view != nullptr) {
            Ops::GetView(*target.view, id, previous, units);
            result = Ops::SetView(*target.view, id, value, units);
        } else {
            if constexpr (std::is_same_v<Ops, drive_parameter_store_accessors::IntOps>) {
                if ((id >> 16) == drive_parameter_store_accessors::kStoreCommandClass)
                    previous = value;
                else
                    Ops::PreviousOf(*target.block, id, previous);
            } else {
                Ops::PreviousOf(*target.block, id, previous);
            }
            result = Ops::SetBlock(*target.block, id, value, units);
            counts = Ops::BlockCounts(*target.block);
        }
        // A set the target refused still marks when the value differs from
        // what was read: the caller meant to change it.
        if (counts && Ops::Differs(previous, value))
            MarkParameterSetsChanged();
        // A read answer sent before this set must not undo it.
        if (target.view != nullptr)
            viewChangeMark = ++changeCounter;
        else
            blockChangeMarks[(id >> 16) & 0xFFF] = ++changeCounter;
    }
    if (target.view != nullptr)
        target.view->CompleteOutsideStoreLock();
    return result;
}

uint64_t CDriveParameterStore::ChangeMark() const
{
    std::lock_guard guard(storeLock);
    return changeCounter;
}

bool CDriveParameterStore::ChangedSince(uint32_t id, uint64_t mark) const
{
    std::lock_guard guard(storeLock);
    const uint32_t index = (id >> 16) & 0xFFF;
    if (viewChangeMark > mark)
        return true;
    return index < kBlockTableSize && blockChangeMarks[index] > mark;
}

void CDriveParameterStore::MarkParameterSetsChanged()
{
    std::lock_guard guard(storeLock);
    driveSignatureParameters.nonAxisParametersSignature = 1;
    driveSignatureParameters.axisParametersSignature = 1;
}

int32_t CDriveParameterStore::GetParameterValueInt(uint32_t id, int32_t& value)
{
    return GetTyped<drive_parameter_store_accessors::IntOps>(id, value);
}
int32_t CDriveParameterStore::SetParameterValueInt(uint32_t id, int32_t value)
{
    return SetTyped<drive_parameter_store_accessors::IntOps>(id, value);
}

int32_t CDriveParameterStore::GetParameterValueFloat(uint32_t id, float& value)
{
    return GetTyped<drive_parameter_store_accessors::FloatOps>(id, value);
}

int32_t CDriveParameterStore::SetParameterValueFloat(uint32_t id, float value)
{
    return SetTyped<drive_parameter_store_accessors::FloatOps>(id, value);
}

int32_t CDriveParameterStore::GetParameterValueDouble(uint32_t id, double& value)
{
    return GetTyped<drive_parameter_store_accessors::DoubleOps>(id, value);
}

int32_t CDriveParameterStore::SetParameterValueDouble(uint32_t id, double value)
{
    return SetTyped<drive_parameter_store_accessors::DoubleOps>(id, value);
}

int32_t CDriveParameterStore::GetParameterValueLongLong(uint32_t id, int64_t& value)
{
    return GetTyped<drive_parameter_store_accessors::Int64Ops>(id, value);
}

int32_t CDriveParameterStore::SetParameterValueLongLong(uint32_t id, int64_t value)
{
    return SetTyped<drive_parameter_store_accessors::Int64Ops>(id, value);
}

int32_t CDriveParameterStore::GetParameterString(uint32_t id, std::string& value)
{
    // A failed read yields the empty text.
    std::string read;
    const int32_t result = GetTyped<drive_parameter_store_accessors::TextOps>(id, read);
    value = read;
    return result;
}

int32_t CDriveParameterStore::SetParameterString(uint32_t id, const std::string& value)
{
    return SetTyped<drive_parameter_store_accessors::TextOps>(id, value);
}

void CDriveParameterStore::SetParameterValueByteArray(uint32_t id, uint32_t count, const uint8_t* bytes)
{
    if (bytes == nullptr && count != 0)
        return;
    const ByteList block(bytes, bytes + count);
    std::lock_guard guard(storeLock);
    if (id == 0x100000)
        firmwareBurnData.QueueDataBlock(block);
    else if (id == CFpgaFirmwareBurnData::kImageId)
        fpgaFirmwareBurnData.QueueDataBlock(block);
}

void CDriveParameterStore::GetParameterValueByteArray(uint32_t id, uint32_t count, uint8_t* buffer)
{
    if (id < CScopeTraceData::kFirstPacketId || id > CScopeTraceData::kLastPacketId || buffer == nullptr)
        return;
    std::lock_guard guard(storeLock);
    const ByteList samples = scopeTraceData.GetSamples(count);
    std::copy_n(samples.begin(), std::min<std::size_t>(samples.size(), count), buffer);
}

bool CDriveParameterStore::IsModeName(std::string text)
{
    double threshold = 0.0;
    if (text.find("Velocity Mode") != std::string::npos) {
        threshold = 2.0;
        const std::size_t at = text.find("Velocity Mode ");
        if (at != std::string::npos)
            text.erase(at, 14);
    } else if (text.find("Torque Mode") != std::string::npos) {
        threshold = 5.0;
        const std::size_t at = text.find("Torque Mode ");
        if (at != std::string::npos)
            text.erase(at, 12);
    } else {
        return true;
    }
    // A mode text without a point has no minor version to cut; its number is
    // read whole.
    const std::size_t point = text.rfind('.');
    if (point != std::string::npos)
        text.erase(point);
    const char* begin = text.c_str();
    while (*begin == ' ' || (*begin >= '\t' && *begin <= '\r'))
        ++begin;
    double version = 0.0;
    const char* numberStart = begin + (*begin == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(numberStart, text.c_str() + text.size(), version);
    if (error != std::errc{} || end == numberStart)
        version = 0.0;
    return version >= threshold;
}
