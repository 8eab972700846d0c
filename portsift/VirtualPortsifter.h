#pragma once
// The registry's COM class: every object works on the process's one reservation list. The
// class factory makes a new object for each creation; objects may be aggregated.

#include "interfaces/IVirtualPortsifter.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Registration.h"
#include "portsift/ReservationList.h"

class CVirtualPortsifter
    : public qvx::com::ComClass<CVirtualPortsifter, qvx::com::IDispatchImpl<CVirtualPortsifter, IVirtualPortsifter>,
                                ISupportErrorInfo> {
public:
    explicit CVirtualPortsifter(CReservationList& list = CReservationList::Process()) : m_list(list) {}

    static const qvx::com::DispatchTable& DispatchMap();
    // CLSID, ProgIDs, AppID, LocalServer32 and type library of the class.
    static const qvx::com::ServerRecord& Registration();

    HRESULT IsAddressAvailable(INT Address, INT ConnectionId, INT* Result) override;
    HRESULT AddAddress(INT Address, INT ConenctionId) override;
    HRESULT RemoveAddress(INT Address) override;
    HRESULT GetConnectionId(INT* ConnectionId) override;
    // S_OK for IVirtualPortsifter, S_FALSE for any other interface.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;
    // The type information of IVirtualPortsifter: dispids, names and help texts.
    HRESULT CreateTypeInfo(ITypeInfo** ppTInfo);

private:
    CReservationList& m_list;
};
