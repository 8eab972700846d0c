// The IDispatch argument conversion: arbitrary VARIANT arrays (every value
// type, by value and by reference, byte arrays of any length, named
// arguments) against the drive-access server's dispatch table, and
// VariantChangeType between every pair of value types.
//
// The server object starts its communication thread but never gets a port:
// only methods that stay inside the object (parameters in its store,
// settings it holds, answers it has not built) are called, so nothing
// reaches a device, a file or a wait.

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "server/session/Pellix.h"

namespace {

// The first input byte picks a method by its position here, so inserting or moving a name changes
// what existing inputs call; append new ones. Server aborts at start-up if a name does not
// resolve.
constexpr const char* kMethods[] = {
    "GetParameterValueInt",
    "GetParameterValueDouble",
    "SetParameterValueInt",
    "GetParameterString",
    "SetParameterString",
    "GetNumberOfDigitalInputs",
    "GetNumberOfDigitalOutputs",
    "GetNumberOfAnalogInputs",
    "GetNumberOfAnalogOutputs",
    "GetConnectionStatus",
    "GetDriveMode",
    "GetDriveModeState",
    "SetParameterValueDouble",
    "SetAutoCommutationData",
    "GetAutoCommutationData",
    "SetParameterValueByteArray",
    "GetParameterValueByteArray",
    "GetParameterValueFloat",
    "SetParameterValueFloat",
    "GetComPort",
    "GetBaudRate",
    "GetDriveCommunicationInterface",
    "GetDriveAddress",
    "GetVersion",
    "GetParameterValueLongLong",
    "SetParameterValueLongLong",
    "GetOrvaneSettings",
    "SetOrvaneSettings",
    "IsProjectVersionEarlierThan",
    "ConvertProjectVersionTo",
    "IsDriveProjectVersionEarlierThan",
    "GetStorageLength",
    "GetExtendPosition",
    "GetFaultActionsAvailable",
};

// VT_EMPTY and VT_NULL must stay in front: Argument starts at index 2 for a number by reference,
// as neither of them has a value to point to.
constexpr VARTYPE kScalarTypes[] = {VT_EMPTY, VT_NULL, VT_I2,  VT_I4,  VT_R4,  VT_R8, VT_CY,  VT_DATE, VT_ERROR,
                                    VT_BOOL,  VT_I1,   VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT,  VT_UINT};
constexpr VARTYPE kArrayTypes[] = {VT_UI1, VT_I1, VT_I2, VT_UI2,  VT_I4,     VT_UI4,
                                   VT_R4,  VT_R8, VT_I8, VT_BSTR, VT_VARIANT};

// Storage that by-reference arguments point into; lives for one call. A
// member writes its out values over what the caller passed without
// releasing it (the caller still owns that), so both are released.
struct Storage {
    std::array<VARIANT, 16> values{};
    std::array<BSTR, 16> texts{};
    std::array<SAFEARRAY*, 16> arrays{};
    std::array<VARIANT, 16> inner{};
    // Copies of what was passed in, which let Release tell a replaced value from an untouched one.
    std::array<BSTR, 16> passedTexts{};
    std::array<SAFEARRAY*, 16> passedArrays{};
    std::array<VARIANT, 16> passedInner{};
};

// Joins byte pairs into UTF-16 units, low byte first, and drops an odd last byte: five bytes give
// two units. Zeros and lone surrogates are let through. The caller frees the result.
BSTR Text(fuzz::Input& in)
{
    const std::string bytes = in.Text(64);
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                             (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    return qvx::com::allocBstr(text);
}

SAFEARRAY* Array(fuzz::Input& in)
{
    const VARTYPE type = kArrayTypes[in.Byte() % std::size(kArrayTypes)];
    const ULONG count = in.Byte() % 300;
    // The signed cast gives lower bounds from -128 to 127; a byte of 0xFF means -1.
    const LONG lower = static_cast<std::int8_t>(in.Byte());
    SAFEARRAY* array = SafeArrayCreateVector(type, lower, count);
    // Raw input bytes must not land in these elements: destroying the array would follow them as
    // pointers.
    if (array == nullptr || type == VT_BSTR || type == VT_VARIANT)
        return array;  // null texts, empty variants
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
        // A short input fills only the front of the array, so the copy uses the size of the span
        // and not that of the array.
        const auto bytes = in.Bytes(static_cast<std::size_t>(count) * SafeArrayGetElemsize(array));
        std::memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(array);
    }
    return array;
}

// A value VARIANT (no reference) from the input.
void Value(fuzz::Input& in, VARIANT& v)
{
    VariantInit(&v);
    // The low two bits choose the shape and the higher bits the detail. 0x0C is scalar 3, a VT_I4;
    // 2 is a text and 6 a null text; 3 is an array; 7 is a null VT_UNKNOWN and 15 a null
    // VT_DISPATCH.
    const std::uint8_t kind = in.Byte();
    switch (kind % 4) {
    case 0:
    case 1:
        v.vt = kScalarTypes[(kind >> 2) % std::size(kScalarTypes)];
        v.llVal = in.Take<LONGLONG>();
        // VARIANT_TRUE is -1, so the raw bits are reduced to the two regular values.
        if (v.vt == VT_BOOL)
            v.boolVal = (v.llVal & 1) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case 2:
        v.vt = VT_BSTR;
        v.bstrVal = (kind & 4) ? nullptr : Text(in);
        break;
    case 3:
        if (kind & 4) {
            v.vt = (kind & 8) ? VT_DISPATCH : VT_UNKNOWN;  // null interface
            v.punkVal = nullptr;
            break;
        }
        v.parray = Array(in);
        // The type is still VT_EMPTY here, so a failed creation leaves a variant that can be
        // cleared as usual.
        if (v.parray == nullptr)
            break;
        VARTYPE type = VT_EMPTY;
        SafeArrayGetVartype(v.parray, &type);
        v.vt = static_cast<VARTYPE>(VT_ARRAY | type);
        break;
    }
}

// An argument: a value, or a reference into `storage` slot `slot`.
void Argument(fuzz::Input& in, VARIANT& v, Storage& storage, std::size_t slot)
{
    // A multiple of 3 means by reference; bits 2 and 3 then choose what is referred to. 0x30 is a
    // multiple of 3 with both bits clear, hence a number, and its high half 3 selects scalar 5, a
    // VT_R8.
    const std::uint8_t how = in.Byte();
    if (how % 3 != 0) {
        Value(in, v);
        return;
    }
    VariantInit(&v);
    switch ((how >> 2) % 4) {
    case 0: {  // a number by reference
        VARIANT& target = storage.values[slot];
        VariantInit(&target);
        target.llVal = in.Take<LONGLONG>();
        v.vt = static_cast<VARTYPE>(VT_BYREF | kScalarTypes[2 + (how >> 4) % (std::size(kScalarTypes) - 2)]);
        // Points at the eight-byte member of the slot, so a callee can write back any of the
        // scalar types without running over. The slot owns nothing and needs no release.
        v.byref = &target.llVal;
        break;
    }
    case 1:
        storage.texts[slot] = (how & 0x80) ? nullptr : Text(in);
        storage.passedTexts[slot] = storage.texts[slot];
        v.vt = VT_BYREF | VT_BSTR;
        v.pbstrVal = &storage.texts[slot];
        break;
    case 2:
        Value(in, storage.inner[slot]);
        // A bitwise copy: both variants refer to the same text or array until Release compares
        // them.
        storage.passedInner[slot] = storage.inner[slot];
        v.vt = VT_BYREF | VT_VARIANT;
        v.pvarVal = &storage.inner[slot];
        break;
    case 3:
        storage.arrays[slot] = (how & 0x80) ? nullptr : Array(in);
        storage.passedArrays[slot] = storage.arrays[slot];
        // Declared as bytes whatever element type Array chose, so the callee can meet an array
        // that differs from its declared type.
        v.vt = VT_BYREF | VT_ARRAY | VT_UI1;
        v.pparray = &storage.arrays[slot];
        break;
    }
}

// Compares type and pointer bits, not the text or array behind them.
bool SameVariant(const VARIANT& a, const VARIANT& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A slot that differs from its copy holds something the callee put there, so both are freed; equal
// ones are a single object and are freed once.
void Release(Storage& storage)
{
    for (std::size_t i = 0; i < storage.texts.size(); ++i) {
        if (storage.texts[i] != storage.passedTexts[i])
            SysFreeString(storage.texts[i]);
        SysFreeString(storage.passedTexts[i]);
    }
    for (std::size_t i = 0; i < storage.arrays.size(); ++i) {
        if (storage.arrays[i] != storage.passedArrays[i] && storage.arrays[i] != nullptr)
            SafeArrayDestroy(storage.arrays[i]);
        if (storage.passedArrays[i] != nullptr)
            SafeArrayDestroy(storage.passedArrays[i]);
    }
    for (std::size_t i = 0; i < storage.inner.size(); ++i) {
        if (!SameVariant(storage.inner[i], storage.passedInner[i]))
            VariantClear(&storage.inner[i]);
        VariantClear(&storage.passedInner[i]);
    }
}

// Built on the first input and kept for the life of the process. Any failed step aborts, so the
// target cannot run on without a working server.
struct Server {
    Server()
    {
        // The server reads its settings from a registry of its own.
        const auto folder =
            std::filesystem::temp_directory_path() / ("qvx-fuzz-dispatch-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ::setenv("QVX_REGISTRY_DIR", folder.c_str(), 1);
        CoInitialize(nullptr);
        if (FAILED(qvx::com::CreateComObject<CPellix>(&pellix)))
            std::abort();
        for (const char* name : kMethods) {
            const std::u16string wide(name, name + std::char_traits<char>::length(name));
            // GetIDsOfNames takes non-const pointers, hence the cast; wide has to outlive the
            // call.
            LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
            DISPID id = DISPID_UNKNOWN;
            if (FAILED(pellix->GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
                std::abort();
            dispids.push_back(id);
        }
    }
    CComPtr<IDispatch> pellix;
    std::vector<DISPID> dispids;
};

}  // namespace

// Runs one input as one of three operations chosen by its first byte: 0xFF looks up a name, 0xFE
// converts a value, and anything else calls a method. The server object survives from input to
// input, so values stored by one call can affect later ones.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Server server;
    fuzz::Input in(data, size);
    const std::uint8_t choice = in.Byte();

    // A name looked up: any text.
    if (choice == 0xFF) {
        BSTR name = Text(in);
        LPOLESTR names[] = {name};
        DISPID id = 0;
        server.pellix->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        SysFreeString(name);
        return 0;
    }
    // A conversion alone.
    if (choice == 0xFE) {
        VARIANT from, to;
        Value(in, from);
        VariantInit(&to);
        const VARTYPE target = kScalarTypes[in.Byte() % std::size(kScalarTypes)];
        const VARTYPE wanted = in.Bool() ? VT_BSTR : target;
        // A refused conversion is a valid outcome; one that succeeds must yield the type asked
        // for.
        if (SUCCEEDED(VariantChangeType(&to, &from, 0, wanted)))
            FUZZ_CHECK(to.vt == wanted);
        VariantClear(&to);
        VariantClear(&from);
        return 0;
    }

    // With 34 methods, a choice of 36 calls number 2, SetParameterValueInt.
    const DISPID dispid = server.dispids[choice % server.dispids.size()];
    // Four bits cover method, property get, put and put by reference, in any mixture.
    const WORD flags = static_cast<WORD>(in.Byte() & 0x0F);
    // At most 8, the size of args.
    const UINT count = in.Byte() % 9;
    const bool namedPut = in.Bool();
    const bool wantResult = in.Bool();

    Storage storage;
    std::array<VARIANT, 8> args{};
    for (UINT i = 0; i < count; ++i)
        Argument(in, args[i], storage, i);
    DISPID named = DISPID_PROPERTYPUT;
    // A property put passes its new value as an argument named DISPID_PROPERTYPUT. Without
    // arguments both pointers are null and both counts 0.
    DISPPARAMS params{count > 0 ? args.data() : nullptr, namedPut && count > 0 ? &named : nullptr, count,
                      namedPut && count > 0 ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argErr = 0;
    const HRESULT hr =
        server.pellix->Invoke(dispid, IID_NULL, 0, flags, &params, wantResult ? &result : nullptr, &exception, &argErr);
    // Both results report the position of the offending argument, which must be one that was
    // passed; after a call without arguments either result fails the check.
    if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND)
        FUZZ_CHECK(argErr < count);
    // The caller owns these strings; those the callee left alone are still null, which
    // SysFreeString accepts.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    VariantClear(&result);
    // Only by-value arguments own their contents; what the references point to belongs to storage
    // and is freed by Release.
    for (UINT i = 0; i < count; ++i)
        if (!(args[i].vt & VT_BYREF))
            VariantClear(&args[i]);
    Release(storage);
    return 0;
}
