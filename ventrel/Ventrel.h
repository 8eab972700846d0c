#pragma once
// The one class of the communication-only server QVX_Ventrel300.so: raw drive messages over
// one transport of the caller's choice, with nothing of the drive-access server's parameter
// model. An object owns one interface selector and forwards each IVentrel method to it or to
// its current transport; it checks the pointers, converts the port texts and hands every
// transport status back in the method's status, while the method answers S_OK.
//
// The class is registered for any thread ("both"): its reference count is atomic (ComClass)
// and each transport serialises its own operations, so two threads never interleave a frame.
// Which SynqNet transport the selector makes is chosen when the library is linked (the older
// motion-network library's, server/link/synqnet-older).

#include <memory>

#include "interfaces/IVentrel.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Registration.h"
#include "server/link/InterfaceSelector.h"

class Ventrel final
    : public qvx::com::ComClass<Ventrel, qvx::com::IDispatchImpl<Ventrel, IVentrel>, ISupportErrorInfo> {
public:
    // The longest port text GetComPort hands back, in characters (a buffer of 200 with its NUL).
    static constexpr std::size_t kMaxPortText = 199;

    // A selector with an unopened RS-232 transport; throws std::bad_alloc when it cannot be made.
    Ventrel();
    // Closes the current transport's port and deletes it.
    ~Ventrel() override;

    static const qvx::com::DispatchTable& DispatchMap();
    // CLSID, ProgIDs, InprocServer32 and type library of the class.
    static const qvx::com::ServerRecord& Registration();
    // The type information of IVentrel: dispids, names, parameter names and help texts.
    HRESULT CreateTypeInfo(ITypeInfo** ppTInfo);

    HRESULT PurgeRxQueue(Tag_VENTREL_ERRORS* Status) override;
    HRESULT PurgeTxQueue(Tag_VENTREL_ERRORS* Status) override;
    HRESULT SendByteArray(LONG ArraySize, BYTE* ByteArray, Tag_VENTREL_ERRORS* Status) override;
    HRESULT GetByteArray(LONG BytesToRead, LONG* BtyeRead, BYTE* ByteArray, Tag_VENTREL_ERRORS* Status) override;
    HRESULT SetTxTimeOut(LONG TxTimeOut, Tag_VENTREL_ERRORS* Status) override;
    HRESULT GetTxTimeout(LONG* TxTimeOut, Tag_VENTREL_ERRORS* Status) override;
    HRESULT SetRxTimeOut(LONG TimeOut, Tag_VENTREL_ERRORS* Status) override;
    HRESULT GetRxTimeOut(LONG* TimeOut, Tag_VENTREL_ERRORS* Status) override;
    HRESULT SetComPort(BSTR ComPort, Tag_VENTREL_ERRORS* Status) override;
    HRESULT InitializeComPort(Tag_VENTREL_ERRORS* Status) override;
    HRESULT SetBaudRate(LONG BaudRate, Tag_VENTREL_ERRORS* Status) override;
    HRESULT GetComPort(BSTR* ComPort, Tag_VENTREL_ERRORS* Status) override;
    HRESULT GetBaudRate(LONG* BaudRate, Tag_VENTREL_ERRORS* Status) override;
    HRESULT GetSupportedBaudRates(LONG* NumberOfBaudRates, LONG* BaudRates, Tag_VENTREL_ERRORS* Status) override;
    HRESULT CloseComPort(Tag_VENTREL_ERRORS* Status) override;
    HRESULT GetSupportedInterfaces(INT* MaxInterfaces, Tag_DRIVE_COMMUNICATION_INTERFACES* Interfaces,
                                   Tag_VENTREL_ERRORS* Status) override;
    HRESULT SetInterface(Tag_DRIVE_COMMUNICATION_INTERFACES Interface, Tag_VENTREL_ERRORS* Status) override;
    HRESULT GetCurrentInterface(Tag_DRIVE_COMMUNICATION_INTERFACES* Interface, Tag_VENTREL_ERRORS* Status) override;
    HRESULT SetDriveAddress(LONG Address, Tag_VENTREL_ERRORS* Status) override;
    HRESULT GetDriveAddress(LONG* Address, Tag_VENTREL_ERRORS* Status) override;
    HRESULT ReadMessage(LONG MaxMessageSize, LONG* MessageSize, BYTE* Message, Tag_VENTREL_ERRORS* Status) override;
    HRESULT WriteMessage(LONG MessageSize, BYTE* Message, Tag_VENTREL_ERRORS* Status) override;
    HRESULT GetNetworkDevices(LONG MaxNumDevices, LONG* NumDevices, ULONG* deviceList,
                              Tag_VENTREL_ERRORS* Status) override;
    HRESULT InitializeComPortByID(ULONG id, Tag_VENTREL_ERRORS* Status) override;

    // S_OK for IVentrel, S_FALSE for any other interface.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

private:
    // Raw bytes (WriteMessage, ReadMessage) pass on the current transport: not on the serial
    // line (RS-232, RS-485), whose raw access answers STATUS_NA here with a size of 0; the
    // other transports answer for themselves (only CAN and the comm gateway carry them).
    bool RawBytesOffered() const;

    std::unique_ptr<CInterfaceSelector> selector_;
};
