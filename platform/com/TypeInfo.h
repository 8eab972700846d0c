#pragma once
// Type information built at run time from what a class already declares: an interface from its
// dispatch table (names, dispids, parameter names and types, help texts), a dispinterface from
// a list of members, a class from the interfaces it implements. Each ITypeInfo is a snapshot of
// its description; the description is shared and never changes.
//
// Types as Invoke takes them: numbers and enumerations as their automation type (enumerations
// VT_I4); out and in/out values as VT_PTR to the type; buffers and records as VT_SAFEARRAY of
// their element type (bytes for records).

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchTable.h"

#include <memory>
#include <string>
#include <vector>

namespace qvx::com {

struct TypeMember {
    std::string name;
    DISPID dispid;
    WORD invokeKind;  // INVOKE_ flags
    std::string help;
    struct Param {
        std::string name;
        VARTYPE type;  // the value's automation type
        bool pointer;  // VT_PTR to it
        bool array;    // VT_SAFEARRAY of it
        USHORT flags;  // PARAMFLAG_
    };
    std::vector<Param> params;  // the result (PARAMFLAG_FRETVAL) last, if any
};

struct TypeDescription {
    GUID guid;
    TYPEKIND kind;
    std::string name;
    std::string help;
    WORD flags = 0;  // TYPEFLAG_
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    std::vector<TypeMember> members;
    // A class: the interfaces it implements with their IMPLTYPEFLAG_ flags.
    struct Implemented {
        std::shared_ptr<const TypeDescription> type;
        int flags;
    };
    std::vector<Implemented> implemented;

    // The members of a dispatch table; a member's help is the entry's.
    static std::vector<TypeMember> MembersOf(const DispatchTable& table);
};

class TypeInfo : public ComClass<TypeInfo, ITypeInfo> {
public:
    static constexpr bool kAggregatable = false;
    explicit TypeInfo(std::shared_ptr<const TypeDescription> type) : m_type(std::move(type)) {}
    // A new ITypeInfo of the type, counted in module (null: not counted).
    static HRESULT Create(ComModule* module, std::shared_ptr<const TypeDescription> type, ITypeInfo** ppTInfo);

    HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) override;
    HRESULT GetTypeComp(ITypeComp** ppTComp) override;
    HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override;
    HRESULT GetVarDesc(UINT index, VARDESC** ppVarDesc) override;
    HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override;
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override;
    HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override;
    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override;
    HRESULT Invoke(void* pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                             BSTR* pBstrHelpFile) override;
    HRESULT GetDllEntry(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
                        WORD* pwOrdinal) override;
    HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
    HRESULT AddressOfMember(MEMBERID memid, INVOKEKIND invKind, void** ppv) override;
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) override;
    HRESULT GetMops(MEMBERID memid, BSTR* pBstrMops) override;
    HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    void ReleaseTypeAttr(TYPEATTR* pTypeAttr) override;
    void ReleaseFuncDesc(FUNCDESC* pFuncDesc) override;
    void ReleaseVarDesc(VARDESC* pVarDesc) override;

private:
    const TypeMember* Find(MEMBERID memid) const;
    std::shared_ptr<const TypeDescription> m_type;
};

}  // namespace qvx::com
