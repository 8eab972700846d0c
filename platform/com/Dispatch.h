/*
 * Declares the binary contract for late-bound calls. A caller asks IDispatch for the DISPID of a
 * name, packs the arguments into a DISPPARAMS and passes both to Invoke, which answers through a
 * VARIANT, an EXCEPINFO and the index of a bad argument. ITypeInfo describes the members and types
 * behind those ids, and IProvideClassInfo leads from an object to the type information of its
 * class. Callers are compiled against the order of the struct fields and virtual methods, so
 * neither can be rearranged.
 */
#pragma once
// IDispatch with its call records, and the class-information interfaces.

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

inline constexpr IID IID_IDispatch = GuidLiteral("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_ITypeInfo = GuidLiteral("{00020401-0000-0000-C000-000000000046}");
inline constexpr IID IID_IProvideClassInfo = GuidLiteral("{B196B283-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IProvideClassInfo2 = GuidLiteral("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}");

// Bits, so one request or one table entry can carry several: a method with a result answers 0x1 |
// 0x2 = 0x3, since some callers cannot tell a function call from a property read.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
// Names the new value in a property put; it is the one named argument that DispatchTable::Invoke
// accepts.
constexpr DISPID DISPID_PROPERTYPUT = -3;

// For Add(a, b), cArgs is 2, b is rgvarg[0] and a is rgvarg[1]. Named arguments count in cArgs too
// and sit at the front of rgvarg, so the new value of a property put is rgvarg[0].
struct DISPPARAMS {
    VARIANTARG* rgvarg;  // arguments in reverse order: rgvarg[cArgs - 1] is the first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// The three BSTRs belong to whoever receives the record, which frees them with ClearExcepInfo.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// Type information: what a client can learn at run time of an interface (its members, their
// dispids, parameter names and types, help texts) or of a class (the interfaces it implements).
// The records keep the Windows field names; a type is described by its automation type, and
// what a pointer points to by lptdesc.
using HREFTYPE = DWORD;

enum TYPEKIND {
    TKIND_ENUM,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION
};
enum FUNCKIND { FUNC_VIRTUAL, FUNC_PUREVIRTUAL, FUNC_NONVIRTUAL, FUNC_STATIC, FUNC_DISPATCH };
// Same values as the DISPATCH_ flags, so a kind can be tested against a call's wFlags.
enum INVOKEKIND { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4, INVOKE_PROPERTYPUTREF = 8 };
enum CALLCONV { CC_STDCALL = 4 };

constexpr USHORT PARAMFLAG_NONE = 0x0;
constexpr USHORT PARAMFLAG_FIN = 0x1;
constexpr USHORT PARAMFLAG_FOUT = 0x2;
constexpr USHORT PARAMFLAG_FRETVAL = 0x8;
constexpr int IMPLTYPEFLAG_FDEFAULT = 0x1;
constexpr int IMPLTYPEFLAG_FSOURCE = 0x2;
constexpr WORD TYPEFLAG_FDUAL = 0x40;
constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;
constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
constexpr MEMBERID MEMBERID_NIL = -1;

constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = hresultOf(0x8002802Bu);

// vt decides which union member may be read; for a plain type such as VT_I4 neither applies. A
// LONG* is VT_PTR with lptdesc leading to a second TYPEDESC whose vt is VT_I4.
struct TYPEDESC {
    union {
        TYPEDESC* lptdesc;  // VT_PTR, VT_SAFEARRAY: what it points to or holds
        HREFTYPE hreftype;  // VT_USERDEFINED
    };
    VARTYPE vt;
};

struct PARAMDESC {
    void* pparamdescex;
    USHORT wParamFlags;
};

struct ELEMDESC {
    TYPEDESC tdesc;
    PARAMDESC paramdesc;
};

// cParams gives the length of lprgelemdescParam; the return type is kept apart from these, in
// elemdescFunc.
struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};

struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
};

struct VARDESC;
struct ITypeComp;
struct ITypeLib;

// Records from GetTypeAttr, GetFuncDesc and GetVarDesc stay the type information's to free: give
// each back through the matching Release method of the same object, not to a general deallocator.
struct ITypeInfo : IUnknown {
    static constexpr const IID& iid = IID_ITypeInfo;
    virtual HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** ppTComp) = 0;
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) = 0;
    virtual HRESULT GetVarDesc(UINT index, VARDESC** ppVarDesc) = 0;
    virtual HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) = 0;
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
    virtual HRESULT Invoke(void* pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                           EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
    virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                     BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetDllEntry(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
                                WORD* pwOrdinal) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT AddressOfMember(MEMBERID memid, INVOKEKIND invKind, void** ppv) = 0;
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) = 0;
    virtual HRESULT GetMops(MEMBERID memid, BSTR* pBstrMops) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* pFuncDesc) = 0;
    virtual void ReleaseVarDesc(VARDESC* pVarDesc) = 0;

protected:
    // Protected and not virtual: outside code cannot delete through an interface pointer and has
    // to use Release, and no destructor slot enters the method table.
    ~ITypeInfo() = default;
};

struct IDispatch : IUnknown {
    static constexpr const IID& iid = IID_IDispatch;
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};

constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo : IUnknown {
    static constexpr const IID& iid = IID_IProvideClassInfo;
    virtual HRESULT GetClassInfo(ITypeInfo** ppTI) = 0;

protected:
    ~IProvideClassInfo() = default;
};

// GetGUID comes after the inherited slots, so a pointer to this interface also works as an
// IProvideClassInfo.
struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr const IID& iid = IID_IProvideClassInfo2;
    using BaseInterface = IProvideClassInfo;
    virtual HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) = 0;

protected:
    ~IProvideClassInfo2() = default;
};

// Clears an EXCEPINFO's texts.
void ClearExcepInfo(EXCEPINFO* info);
