/*
 * Answers ITypeInfo queries from a shared, read-only TypeDescription. MembersOf turns a dispatch
 * table into the member list of such a description, and Create wraps a description in a new COM
 * object whose methods find members by index, dispid or name. Type and function descriptors are
 * heap blocks that the caller hands back through ReleaseTypeAttr and ReleaseFuncDesc. Names and
 * help texts leave as newly allocated BSTRs. Implemented interfaces are reached in two steps:
 * GetRefTypeOfImplType gives a handle, and GetRefTypeInfo turns it into another TypeInfo.
 */
#include "platform/com/TypeInfo.h"

#include "platform/com/TextConversion.h"

#include <new>

namespace qvx::com {

namespace {

// One FUNCDESC with everything it points to in one allocation, freed by ReleaseFuncDesc.
struct FuncBlock : FUNCDESC {
    // FUNCDESC::lprgelemdescParam points into this vector and each lptdesc into the next one, so
    // neither may be resized once GetFuncDesc has started to fill them.
    std::vector<ELEMDESC> params;
    std::vector<TYPEDESC> pointees;  // what VT_PTR / VT_SAFEARRAY point to, one per parameter
};

// Folds only A to Z, on both sides. The walk stops at the end of the shorter name, and the final
// test requires both to end there, so "Item" does not match "Items".
bool sameName(const OLECHAR* a, const std::string& b)
{
    auto fold = [](char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - 'A' + 'a') : c; };
    std::size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (fold(a[i]) != fold(static_cast<unsigned char>(b[i])))
            return false;
    return a[i] == 0 && i == b.size();
}

BSTR text(const std::string& s)
{
    return allocBstr(utf8ToUtf16(s));
}

}  // namespace

std::vector<TypeMember> TypeDescription::MembersOf(const DispatchTable& table)
{
    std::vector<TypeMember> members;
    for (const DispatchEntry& e : table.Entries()) {
        // Put flags win and are kept as they are; without them a method flag gives INVOKE_FUNC,
        // and anything else becomes a property get. An entry flagged both DISPATCH_METHOD and
        // DISPATCH_PROPERTYGET is therefore listed as INVOKE_FUNC.
        TypeMember m{e.name,
                     e.dispid,
                     static_cast<WORD>(e.flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)
                                           ? e.flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)
                                           : (e.flags & DISPATCH_METHOD ? INVOKE_FUNC : INVOKE_PROPERTYGET)),
                     e.help ? e.help : "",
                     {}};
        // The member's parameters and, after the arguments, its result.
        const UINT total = e.paramNames.size() > e.paramCount ? e.paramCount + 1 : e.paramCount;
        // One name more than paramCount announces a result: with paramCount 2 and three names,
        // total is 3 and k = 2 is the result. An entry without a params table gets no parameters,
        // even if it has names.
        for (UINT k = 0; k < total && e.params; ++k) {
            const ParamInfo& info = e.params[k];
            bool buffer = false;
            for (const BufferRule& r : e.buffers)
                buffer = buffer || r.param == k;
            // A pointer without an automation type marks a record, which is described as an array
            // of VT_UI1.
            const bool record = info.pointer && info.type == VT_EMPTY;
            TypeMember::Param p;
            p.name = k < e.paramNames.size() ? e.paramNames[k] : "";
            p.array = buffer || record;
            p.type = record ? VARTYPE{VT_UI1} : info.type;
            // Array wins over pointer, so the two are never both set and GetFuncDesc needs just
            // one level of indirection.
            p.pointer = info.pointer && !p.array;
            // The result is out only. Buffers, records, plain values and pointers to VARIANT count
            // as input; other pointers, such as one to VT_I4, are in and out.
            if (k >= e.paramCount)
                p.flags = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
            else if (p.array || !info.pointer || info.type == VT_VARIANT)
                p.flags = PARAMFLAG_FIN;
            else
                p.flags = PARAMFLAG_FIN | PARAMFLAG_FOUT;
            m.params.push_back(p);
        }
        members.push_back(std::move(m));
    }
    return members;
}

HRESULT TypeInfo::Create(ComModule* module, std::shared_ptr<const TypeDescription> type, ITypeInfo** ppTInfo)
{
    if (!ppTInfo)
        return E_POINTER;
    *ppTInfo = nullptr;
    if (!type)
        return E_INVALIDARG;
    return CreateComObject<TypeInfo>(module, nullptr, IID_ITypeInfo, reinterpret_cast<void**>(ppTInfo),
                                     std::move(type));
}

// Returns the first member with this dispid, so when a property's get and put share one, GetNames
// and GetDocumentation answer from whichever is listed first. The pointer stays valid as long as
// m_type holds the description.
const TypeMember* TypeInfo::Find(MEMBERID memid) const
{
    for (const TypeMember& m : m_type->members)
        if (m.dispid == memid)
            return &m;
    return nullptr;
}

HRESULT TypeInfo::GetTypeAttr(TYPEATTR** ppTypeAttr)
{
    if (!ppTypeAttr)
        return E_POINTER;
    // Value initialization zeroes the fields not set below; cVars stays 0, which agrees with
    // GetVarDesc refusing every index.
    auto* attr = new (std::nothrow) TYPEATTR{};
    if (!attr)
        return E_OUTOFMEMORY;
    attr->guid = m_type->guid;
    attr->lcid = 0;
    attr->memidConstructor = MEMBERID_NIL;
    attr->memidDestructor = MEMBERID_NIL;
    attr->typekind = m_type->kind;
    attr->cFuncs = static_cast<WORD>(m_type->members.size());
    attr->cImplTypes = static_cast<WORD>(m_type->implemented.size());
    // The same seven pointer-sized slots that GetFuncDesc counts before the first member's oVft.
    attr->cbSizeVft = static_cast<WORD>(7 * sizeof(void*));
    attr->cbAlignment = sizeof(void*);
    attr->wTypeFlags = m_type->flags;
    attr->wMajorVerNum = m_type->majorVersion;
    attr->wMinorVerNum = m_type->minorVersion;
    attr->tdescAlias.vt = VT_EMPTY;
    *ppTypeAttr = attr;
    return S_OK;
}

void TypeInfo::ReleaseTypeAttr(TYPEATTR* pTypeAttr)
{
    delete pTypeAttr;
}

HRESULT TypeInfo::GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc)
{
    if (!ppFuncDesc)
        return E_POINTER;
    *ppFuncDesc = nullptr;
    if (index >= m_type->members.size())
        return TYPE_E_ELEMENTNOTFOUND;
    const TypeMember& m = m_type->members[index];
    auto* block = new (std::nothrow) FuncBlock{};
    if (!block)
        return E_OUTOFMEMORY;
    // The nothrow new covers only the block itself. The vectors can still throw, and the exception
    // has to become an HRESULT here rather than cross the COM boundary.
    try {
        block->params.resize(m.params.size());
        block->pointees.resize(m.params.size());
    } catch (const std::bad_alloc&) {
        delete block;
        return E_OUTOFMEMORY;
    }
    FUNCDESC& d = *block;
    // Every member is described as returning HRESULT; its real result, if any, is the last
    // parameter, flagged PARAMFLAG_FRETVAL.
    d.elemdescFunc.tdesc.vt = VT_HRESULT;
    for (std::size_t k = 0; k < m.params.size(); ++k) {
        const TypeMember::Param& p = m.params[k];
        ELEMDESC& e = block->params[k];
        TYPEDESC& inner = block->pointees[k];
        // Filled for plain values too, but linked through lptdesc only for arrays and pointers. A
        // pointer to VT_I4 becomes VT_PTR in e with VT_I4 in inner.
        inner.vt = p.type;
        if (p.array || p.pointer) {
            e.tdesc.vt = p.array ? VARTYPE{VT_SAFEARRAY} : VARTYPE{VT_PTR};
            e.tdesc.lptdesc = &inner;
        } else {
            e.tdesc.vt = p.type;
        }
        e.paramdesc.wParamFlags = p.flags;
    }
    d.memid = m.dispid;
    d.lprgelemdescParam = block->params.empty() ? nullptr : block->params.data();
    d.funckind = FUNC_DISPATCH;
    d.invkind = static_cast<INVOKEKIND>(m.invokeKind);
    d.callconv = CC_STDCALL;
    d.cParams = static_cast<SHORT>(m.params.size());
    d.cParamsOpt = 0;
    // Slots follow the member order: with 8-byte pointers, index 2 gives (7 + 2) * 8 = 72.
    d.oVft = static_cast<SHORT>((7 + index) * sizeof(void*));
    *ppFuncDesc = block;
    return S_OK;
}

// The cast holds only for descriptors made by GetFuncDesc, because the vectors behind the FUNCDESC
// are destroyed with it. Null is accepted.
void TypeInfo::ReleaseFuncDesc(FUNCDESC* pFuncDesc)
{
    delete static_cast<FuncBlock*>(pFuncDesc);
}

HRESULT TypeInfo::GetVarDesc(UINT, VARDESC** ppVarDesc)
{
    if (ppVarDesc)
        *ppVarDesc = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
}

void TypeInfo::ReleaseVarDesc(VARDESC*) {}

HRESULT TypeInfo::GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames)
{
    if (!rgBstrNames || !pcNames)
        return E_POINTER;
    *pcNames = 0;
    const TypeMember* m = Find(memid);
    if (!m)
        return TYPE_E_ELEMENTNOTFOUND;
    // The member's name, then its parameters' names (the result is not named here).
    std::vector<const std::string*> names{&m->name};
    for (const TypeMember::Param& p : m->params)
        if (!(p.flags & PARAMFLAG_FRETVAL))
            names.push_back(&p.name);
    // Stops at the caller's capacity without an error: three names with cMaxNames 2 give two names
    // and S_OK.
    UINT n = 0;
    for (; n < cMaxNames && n < names.size(); ++n) {
        rgBstrNames[n] = text(*names[n]);
        if (!rgBstrNames[n]) {
            // Frees the names already allocated; *pcNames is still 0, so the caller owns nothing
            // after this failure.
            for (UINT k = 0; k < n; ++k)
                SysFreeString(rgBstrNames[k]);
            return E_OUTOFMEMORY;
        }
    }
    *pcNames = n;
    return S_OK;
}

// The handle is simply the index into implemented, and GetRefTypeInfo takes it back as such. It
// has meaning only for this type.
HRESULT TypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType)
{
    if (!pRefType)
        return E_POINTER;
    if (index >= m_type->implemented.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *pRefType = index;
    return S_OK;
}

HRESULT TypeInfo::GetImplTypeFlags(UINT index, INT* pImplTypeFlags)
{
    if (!pImplTypeFlags)
        return E_POINTER;
    if (index >= m_type->implemented.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *pImplTypeFlags = m_type->implemented[index].flags;
    return S_OK;
}

HRESULT TypeInfo::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo)
{
    if (!ppTInfo)
        return E_POINTER;
    *ppTInfo = nullptr;
    if (hRefType >= m_type->implemented.size())
        return TYPE_E_ELEMENTNOTFOUND;
    // Each call makes a new object over the shared description, counted in the same module as this
    // one. A null type entry comes back as E_INVALIDARG from Create.
    return Create(GetModule(), m_type->implemented[hRefType].type, ppTInfo);
}

HRESULT TypeInfo::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId)
{
    if (!rgszNames || !pMemId)
        return E_POINTER;
    if (cNames == 0)
        return E_INVALIDARG;
    // All answers start as unknown, so after a failure the caller can tell which names were not
    // found.
    for (UINT k = 0; k < cNames; ++k)
        pMemId[k] = DISPID_UNKNOWN;
    const TypeMember* found = nullptr;
    // The search does not stop at a match, so among members with equal names the last one supplies
    // the dispid and the parameters.
    for (const TypeMember& m : m_type->members)
        if (rgszNames[0] && sameName(rgszNames[0], m.name))
            found = &m;
    if (!found)
        return DISP_E_UNKNOWNNAME;
    pMemId[0] = found->dispid;
    // Parameter names answer their position.
    HRESULT hr = S_OK;
    // An unknown parameter name does not end the loop; later ones are still resolved. For a member
    // Move with parameters x and y, the names Move, y, x answer its dispid, 1, 0.
    for (UINT k = 1; k < cNames; ++k) {
        for (std::size_t i = 0; i < found->params.size(); ++i)
            if (rgszNames[k] && sameName(rgszNames[k], found->params[i].name))
                pMemId[k] = static_cast<MEMBERID>(i);
        if (pMemId[k] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT TypeInfo::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                   BSTR* pBstrHelpFile)
{
    const std::string* name = &m_type->name;
    const std::string* help = &m_type->help;
    // MEMBERID_NIL asks about the type itself, so the type's name and help stay selected.
    if (memid != MEMBERID_NIL) {
        const TypeMember* m = Find(memid);
        if (!m)
            return TYPE_E_ELEMENTNOTFOUND;
        name = &m->name;
        help = &m->help;
    }
    if (pBstrName)
        *pBstrName = text(*name);
    if (pBstrDocString)
        *pBstrDocString = help->empty() ? nullptr : text(*help);
    if (pdwHelpContext)
        *pdwHelpContext = 0;
    if (pBstrHelpFile)
        *pBstrHelpFile = nullptr;
    return S_OK;
}

HRESULT TypeInfo::GetTypeComp(ITypeComp** ppTComp)
{
    if (ppTComp)
        *ppTComp = nullptr;
    return E_NOTIMPL;
}

HRESULT TypeInfo::Invoke(void*, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;  // call the object's own IDispatch::Invoke
}

// Outputs are cleared even though the call fails, so a caller that ignores the HRESULT reads null
// and 0.
HRESULT TypeInfo::GetDllEntry(MEMBERID, INVOKEKIND, BSTR* pBstrDllName, BSTR* pBstrName, WORD* pwOrdinal)
{
    if (pBstrDllName)
        *pBstrDllName = nullptr;
    if (pBstrName)
        *pBstrName = nullptr;
    if (pwOrdinal)
        *pwOrdinal = 0;
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfo::AddressOfMember(MEMBERID, INVOKEKIND, void** ppv)
{
    if (ppv)
        *ppv = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfo::CreateInstance(IUnknown*, REFIID, void** ppvObj)
{
    if (ppvObj)
        *ppvObj = nullptr;
    return E_NOTIMPL;  // create classes through CoCreateInstance
}

HRESULT TypeInfo::GetMops(MEMBERID, BSTR* pBstrMops)
{
    if (pBstrMops)
        *pBstrMops = nullptr;
    return S_OK;
}

HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex)
{
    if (ppTLib)
        *ppTLib = nullptr;
    if (pIndex)
        *pIndex = 0;
    return E_NOTIMPL;  // the type information is built without a library
}

}  // namespace qvx::com
