/*
 * Gives the COM layer its scalar types, status codes and flags as compile-time constants. An
 * HRESULT is a signed 32-bit value whose top bit marks failure, with a facility and a 16-bit code
 * below it; the helpers build such values, split them and test their sign. The error constants are
 * written as unsigned hex and converted by hresultOf.
 */
#pragma once
// The basic COM types with their Windows values: HRESULT and its codes, class contexts,
// automation scalar types.

#include "platform/registry/WinTypes.h"

#include <cstdint>

using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using BOOL = std::int32_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;
using MEMBERID = DISPID;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using FLOAT = float;
using DOUBLE = double;
using CHAR = char;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// True has all 16 bits set, unlike TRUE, which is 1. Comparing a VARIANT_BOOL with TRUE therefore
// fails for VARIANT_TRUE; compare with VARIANT_FALSE instead.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// S_FALSE (1) counts as success too, so a test against S_OK alone is stricter than this one.
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
// The parts are combined without masking, so code must fit in 16 bits or it spills into the
// facility. MAKE_HRESULT(1, 7, 5) gives 0x80070005, which is E_ACCESSDENIED.
constexpr HRESULT MAKE_HRESULT(std::uint32_t severity, std::uint32_t facility, std::uint32_t code)
{
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}
// Puts a positive system error into facility 7 with the failure bit set: 87 (0x57) becomes
// 0x80070057, E_INVALIDARG. Zero stays S_OK, and a negative value passes unchanged because it
// already is a failed HRESULT.
constexpr HRESULT HRESULT_FROM_WIN32(LONG error)
{
    return error <= 0 ? static_cast<HRESULT>(error)
                      : static_cast<HRESULT>((static_cast<std::uint32_t>(error) & 0xFFFFu) | 0x80070000u);
}
// The mask drops the severity bit and the two bits below it: 0x80070005 shifts to 0x8007 and
// leaves 7.
constexpr std::uint32_t HRESULT_FACILITY(HRESULT hr)
{
    return (static_cast<std::uint32_t>(hr) >> 16) & 0x1FFFu;
}
constexpr std::uint32_t HRESULT_CODE(HRESULT hr)
{
    return static_cast<std::uint32_t>(hr) & 0xFFFFu;
}

// Values from 0x80000000 up do not fit a signed 32-bit integer; the cast keeps the bits, so they
// turn negative and FAILED holds for them.
constexpr HRESULT hresultOf(std::uint32_t v)
{
    return static_cast<HRESULT>(v);
}

constexpr HRESULT S_OK = 0;
// A success code with a second meaning, such as the repeated CoInitialize on a thread.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hresultOf(0x80004001u);
constexpr HRESULT E_NOINTERFACE = hresultOf(0x80004002u);
constexpr HRESULT E_POINTER = hresultOf(0x80004003u);
constexpr HRESULT E_ABORT = hresultOf(0x80004004u);
constexpr HRESULT E_FAIL = hresultOf(0x80004005u);
constexpr HRESULT E_UNEXPECTED = hresultOf(0x8000FFFFu);
// This and the next three are system errors 5, 6, 14 and 87 in facility 7, so HRESULT_FROM_WIN32
// yields the same values.
constexpr HRESULT E_ACCESSDENIED = hresultOf(0x80070005u);
constexpr HRESULT E_HANDLE = hresultOf(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = hresultOf(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = hresultOf(0x80070057u);

constexpr HRESULT CLASS_E_NOAGGREGATION = hresultOf(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresultOf(0x80040111u);
constexpr HRESULT REGDB_E_READREGDB = hresultOf(0x80040150u);
constexpr HRESULT REGDB_E_WRITEREGDB = hresultOf(0x80040151u);
constexpr HRESULT REGDB_E_CLASSNOTREG = hresultOf(0x80040154u);
constexpr HRESULT REGDB_E_IIDNOTREG = hresultOf(0x80040155u);
constexpr HRESULT CO_E_NOTINITIALIZED = hresultOf(0x800401F0u);
constexpr HRESULT CO_E_CLASSSTRING = hresultOf(0x800401F3u);
constexpr HRESULT CO_E_DLLNOTFOUND = hresultOf(0x800401F8u);  // library cannot be loaded
constexpr HRESULT CO_E_ERRORINDLL = hresultOf(0x800401F9u);   // library lacks an export
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = hresultOf(0x80080005u);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hresultOf(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresultOf(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = hresultOf(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = hresultOf(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = hresultOf(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = hresultOf(0x80020007u);
constexpr HRESULT DISP_E_BADVARTYPE = hresultOf(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = hresultOf(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = hresultOf(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = hresultOf(0x8002000Bu);
constexpr HRESULT DISP_E_ARRAYISLOCKED = hresultOf(0x8002000Du);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hresultOf(0x8002000Eu);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = hresultOf(0x8002000Fu);

// These lie in the interface-specific facility (4), where a code has meaning only together with
// the interface that returned it.
constexpr HRESULT CONNECT_E_NOCONNECTION = hresultOf(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = hresultOf(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = hresultOf(0x80040202u);

// Class contexts of CoCreateInstance / CoGetClassObject.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
// CoGetClassObject tests only the in-process server and local server bits; a request with this bit
// alone ends in REGDB_E_CLASSNOTREG.
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// CoInitializeEx flags: accepted; this COM has no apartments.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
