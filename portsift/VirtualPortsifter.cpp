/*
 * Exposes the reservation list to COM clients: the interface methods pass their arguments to the
 * list and turn the outcome into an HRESULT. The registration record, the dispatch table and the
 * type description are static data beside them. The type description takes its members from the
 * dispatch table, so names and dispids are written down once for both.
 */
#include "portsift/VirtualPortsifter.h"

#include "platform/com/TypeInfo.h"

namespace {

constexpr qvx::com::TypeLibRecord kTypeLib{LIBID_PORTSIFTLib, PORTSIFT_TYPELIB_MAJOR, PORTSIFT_TYPELIB_MINOR,
                                           "Portsift 1.0 Type Library"};
constexpr qvx::com::InterfaceRecord kInterfaces[] = {{IID_IVirtualPortsifter, "IVirtualPortsifter"}};

// The record points at kTypeLib and APPID_Portsift, so both must live as long as the record does.
const qvx::com::ServerRecord kRecord{
    .clsid = CLSID_VirtualPortsifter,
    .description = "VirtualPortsifter Class",
    .progId = PROGID_VirtualPortsifter.narrow,
    .versionIndependentProgId = PROGID_VirtualPortsifter_VersionIndependent.narrow,
    .localServer = true,
    .threadingModel = nullptr,
    .programmable = false,
    .appId = &APPID_Portsift,
    .appName = "Portsift",
    .appModuleName = "Portsift.EXE",
    .typeLib = &kTypeLib,
    .interfaces = kInterfaces,
};

}  // namespace

const qvx::com::DispatchTable& CVirtualPortsifter::DispatchMap()
{
    using D = qvx::com::DispatchBuilder<CVirtualPortsifter>;
    // Built on the first call and then shared by reference. The parameter names stand in the order
    // of the method's arguments; D::Retval marks the two methods whose last argument returns the
    // result.
    static const qvx::com::DispatchTable table{
        D::Method<&CVirtualPortsifter::IsAddressAvailable, D::Retval>("IsAddressAvailable", DISPID_IsAddressAvailable,
                                                                      {"Address", "ConnectionId", "Result"}, {},
                                                                      "method IsAddressAvailable"),
        D::Method<&CVirtualPortsifter::AddAddress>("AddAddress", DISPID_AddAddress, {"Address", "ConenctionId"}, {},
                                                   "method AddAddress"),
        D::Method<&CVirtualPortsifter::RemoveAddress>("RemoveAddress", DISPID_RemoveAddress, {"Address"}, {},
                                                      "method RemoveAddress"),
        D::Method<&CVirtualPortsifter::GetConnectionId, D::Retval>("GetConnectionId", DISPID_GetConnectionId,
                                                                   {"ConnectionId"}, {}, "method GetConnectionId"),
    };
    return table;
}

const qvx::com::ServerRecord& CVirtualPortsifter::Registration()
{
    return kRecord;
}

HRESULT CVirtualPortsifter::IsAddressAvailable(INT Address, INT ConnectionId, INT* Result)
{
    if (!Result)
        return E_POINTER;
    *Result = m_list.IsAddressAvailable(Address, ConnectionId);
    return S_OK;
}

HRESULT CVirtualPortsifter::AddAddress(INT Address, INT ConenctionId)
{
    // A false from the list is reported as E_OUTOFMEMORY; the caller gets no other reason.
    return m_list.AddAddress(Address, ConenctionId) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CVirtualPortsifter::RemoveAddress(INT Address)
{
    // S_OK follows in every case, so a caller cannot tell from the result whether the address was
    // in the list.
    m_list.RemoveAddress(Address);
    return S_OK;
}

HRESULT CVirtualPortsifter::GetConnectionId(INT* ConnectionId)
{
    // A null pointer is refused before NextConnectionId runs, so a failed call does not ask the
    // list for a number.
    if (!ConnectionId)
        return E_POINTER;
    *ConnectionId = m_list.NextConnectionId();
    return S_OK;
}

HRESULT CVirtualPortsifter::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IID_IVirtualPortsifter ? S_OK : S_FALSE;
}

HRESULT CVirtualPortsifter::CreateTypeInfo(ITypeInfo** ppTInfo)
{
    try {
        // Kept for the whole process, so later calls share one description. If building it throws,
        // the static stays unset and the next call tries again.
        static const auto type = std::make_shared<const qvx::com::TypeDescription>(
            qvx::com::TypeDescription{IID_IVirtualPortsifter,
                                      TKIND_DISPATCH,
                                      "IVirtualPortsifter",
                                      "IVirtualPortsifter Interface",
                                      static_cast<WORD>(TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE),
                                      PORTSIFT_TYPELIB_MAJOR,
                                      PORTSIFT_TYPELIB_MINOR,
                                      qvx::com::TypeDescription::MembersOf(DispatchMap()),
                                      {}});
        return qvx::com::TypeInfo::Create(GetModule(), type, ppTInfo);
    } catch (...) {
        // A C++ exception must not cross the COM boundary, so anything thrown is turned into a
        // failure code.
        return E_OUTOFMEMORY;
    }
}
