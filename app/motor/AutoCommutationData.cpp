/*
 * Builds the results record with its starting values and moves it as one block of memory, either
 * to and from a plain byte array or to and from the drive-access server as a COM byte array.
 * Sending and fetching share one error path: a failed call, a null server or an unusable answer is
 * raised through ThrowIfFailed, and the variant of the call is cleared on the way out.
 */
#include "app/motor/AutoCommutationData.h"

#include <cstring>
#include <type_traits>

#include "platform/com/ComError.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace qvx_motor {

// The memcpy calls below are defined only for a trivially copyable type.
static_assert(std::is_trivially_copyable_v<AutoCommutationData>);

AutoCommutationData AutoCommutationViewDefaults()
{
    AutoCommutationData record{};
    record.lineFitTolerance = 10.0;
    record.indexTolerance = 10.0;
    record.hallAngleTolerance = 15.0;
    record.hallSpacingTolerance = 10.0;
    record.lineCountTolerance = 5.0;
    record.positiveSlope = 1;
    // A set bit means passed or not evaluated, so a check reports failure by clearing its bit.
    record.checkFlags = 0xFFFF;
    record.checkFlags2 = 0xFFFF;
    return record;
}

AutoCommutationBytes ToBytes(const AutoCommutationData& record)
{
    AutoCommutationBytes bytes{};
    std::memcpy(bytes.data(), &record, bytes.size());
    return bytes;
}

AutoCommutationData FromBytes(const AutoCommutationBytes& bytes)
{
    AutoCommutationData record{};
    std::memcpy(&record, bytes.data(), bytes.size());
    return record;
}

namespace {

// Owns a VARIANT for the length of one call.
struct ScopedVariant {
    // VariantInit leaves the variant empty, so the destructor can clear it even when nothing was
    // stored.
    ScopedVariant() { VariantInit(&v); }
    ~ScopedVariant() { VariantClear(&v); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT v;
};

}  // namespace

void SendAutoCommutationData(IPellix* pellix, const AutoCommutationData& record)
{
    if (pellix == nullptr)
        qvx::com::ThrowIfFailed(E_POINTER, IID_IPellix);
    ScopedVariant arg;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, kAutoCommutationDataSize);
    if (array == nullptr)
        qvx::com::ThrowIfFailed(E_OUTOFMEMORY, IID_IPellix);
    arg.v.vt = VT_ARRAY | VT_UI1;
    arg.v.parray = array;  // freed with the variant
    void* data = nullptr;
    qvx::com::ThrowIfFailed(SafeArrayAccessData(array, &data), IID_IPellix);
    std::memcpy(data, &record, kAutoCommutationDataSize);
    // The lock must be released before the variant is cleared, since a locked array cannot be
    // destroyed.
    SafeArrayUnaccessData(array);
    qvx::com::ThrowIfFailed(pellix->SetAutoCommutationData(&arg.v), IID_IPellix);
}

AutoCommutationData FetchAutoCommutationData(IPellix* pellix)
{
    if (pellix == nullptr)
        qvx::com::ThrowIfFailed(E_POINTER, IID_IPellix);
    ScopedVariant answer;
    qvx::com::ThrowIfFailed(pellix->GetAutoCommutationData(&answer.v), IID_IPellix);
    // The array pointer has a meaning only under the matching type, so another type becomes null
    // and takes the error below.
    SAFEARRAY* array = answer.v.vt == (VT_ARRAY | VT_UI1) ? answer.v.parray : nullptr;
    // The copy below reads a fixed 216 bytes, so an array of 215 elements has to be refused here.
    if (array == nullptr || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1 ||
        array->rgsabound[0].cElements != kAutoCommutationDataSize)
        qvx::com::ThrowIfFailed(E_UNEXPECTED, IID_IPellix);
    void* data = nullptr;
    qvx::com::ThrowIfFailed(SafeArrayAccessData(array, &data), IID_IPellix);
    AutoCommutationData record{};
    std::memcpy(&record, data, kAutoCommutationDataSize);
    SafeArrayUnaccessData(array);
    return record;
}

}  // namespace qvx_motor
