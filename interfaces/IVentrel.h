#pragma once

// The dual interface of the communication-only server QVX_Ventrel300: raw
// drive messages over one transport of the caller's choice.
//
// After the seven IUnknown and IDispatch entries the table holds the 24
// methods in dispid order (1 to 24). Every method's last parameter is the
// status (the retval of automation); a method answers E_POINTER, doing
// nothing, when the status or one of its other out-pointers is null, and
// S_OK with the transport's status otherwise. Widths are the Windows ones
// (LONG and ULONG are 32-bit).

#include "interfaces/Identifiers.h"
#include "interfaces/VentrelTypes.h"
#include "platform/com/Dispatch.h"

inline constexpr DISPID DISPID_Ventrel_PurgeRxQueue = 1;
inline constexpr DISPID DISPID_Ventrel_PurgeTxQueue = 2;
inline constexpr DISPID DISPID_Ventrel_SendByteArray = 3;
inline constexpr DISPID DISPID_Ventrel_GetByteArray = 4;
inline constexpr DISPID DISPID_Ventrel_SetTxTimeOut = 5;
inline constexpr DISPID DISPID_Ventrel_GetTxTimeout = 6;
inline constexpr DISPID DISPID_Ventrel_SetRxTimeOut = 7;
inline constexpr DISPID DISPID_Ventrel_GetRxTimeOut = 8;
inline constexpr DISPID DISPID_Ventrel_SetComPort = 9;
inline constexpr DISPID DISPID_Ventrel_InitializeComPort = 10;
inline constexpr DISPID DISPID_Ventrel_SetBaudRate = 11;
inline constexpr DISPID DISPID_Ventrel_GetComPort = 12;
inline constexpr DISPID DISPID_Ventrel_GetBaudRate = 13;
inline constexpr DISPID DISPID_Ventrel_GetSupportedBaudRates = 14;
inline constexpr DISPID DISPID_Ventrel_CloseComPort = 15;
inline constexpr DISPID DISPID_Ventrel_GetSupportedInterfaces = 16;
inline constexpr DISPID DISPID_Ventrel_SetInterface = 17;
inline constexpr DISPID DISPID_Ventrel_GetCurrentInterface = 18;
inline constexpr DISPID DISPID_Ventrel_SetDriveAddress = 19;
inline constexpr DISPID DISPID_Ventrel_GetDriveAddress = 20;
inline constexpr DISPID DISPID_Ventrel_ReadMessage = 21;
inline constexpr DISPID DISPID_Ventrel_WriteMessage = 22;
inline constexpr DISPID DISPID_Ventrel_GetNetworkDevices = 23;
inline constexpr DISPID DISPID_Ventrel_InitializeComPortByID = 24;

struct IVentrel : IDispatch {
    static constexpr const IID& iid = IID_IVentrel;
    using BaseInterface = IDispatch;

    virtual HRESULT PurgeRxQueue(Tag_VENTREL_ERRORS* Status) = 0;  // 1
    virtual HRESULT PurgeTxQueue(Tag_VENTREL_ERRORS* Status) = 0;  // 2
    // One drive message (header and data) of ArraySize bytes, framed by the transport.
    virtual HRESULT SendByteArray(LONG ArraySize, BYTE* ByteArray, Tag_VENTREL_ERRORS* Status) = 0;  // 3
    // The reply of BytesToRead message bytes; ByteArray holds BytesToRead bytes.
    virtual HRESULT GetByteArray(LONG BytesToRead, LONG* BtyeRead, BYTE* ByteArray,
                                 Tag_VENTREL_ERRORS* Status) = 0;                   // 4
    virtual HRESULT SetTxTimeOut(LONG TxTimeOut, Tag_VENTREL_ERRORS* Status) = 0;   // 5
    virtual HRESULT GetTxTimeout(LONG* TxTimeOut, Tag_VENTREL_ERRORS* Status) = 0;  // 6
    virtual HRESULT SetRxTimeOut(LONG TimeOut, Tag_VENTREL_ERRORS* Status) = 0;     // 7
    virtual HRESULT GetRxTimeOut(LONG* TimeOut, Tag_VENTREL_ERRORS* Status) = 0;    // 8
    // The transport's port text; a character outside Windows-1252 is refused (7).
    virtual HRESULT SetComPort(BSTR ComPort, Tag_VENTREL_ERRORS* Status) = 0;    // 9
    virtual HRESULT InitializeComPort(Tag_VENTREL_ERRORS* Status) = 0;           // 10
    virtual HRESULT SetBaudRate(LONG BaudRate, Tag_VENTREL_ERRORS* Status) = 0;  // 11
    // A new BSTR the caller frees; at most 199 characters.
    virtual HRESULT GetComPort(BSTR* ComPort, Tag_VENTREL_ERRORS* Status) = 0;    // 12
    virtual HRESULT GetBaudRate(LONG* BaudRate, Tag_VENTREL_ERRORS* Status) = 0;  // 13
    // In: the room of BaudRates in entries; out: the number written.
    virtual HRESULT GetSupportedBaudRates(LONG* NumberOfBaudRates, LONG* BaudRates,
                                          Tag_VENTREL_ERRORS* Status) = 0;  // 14
    virtual HRESULT CloseComPort(Tag_VENTREL_ERRORS* Status) = 0;           // 15
    // In: the room of the array in entries; out: the number written.
    virtual HRESULT GetSupportedInterfaces(INT* MaxInterfaces, Tag_DRIVE_COMMUNICATION_INTERFACES* Interfaces,
                                           Tag_VENTREL_ERRORS* Status) = 0;                                      // 16
    virtual HRESULT SetInterface(Tag_DRIVE_COMMUNICATION_INTERFACES Interface, Tag_VENTREL_ERRORS* Status) = 0;  // 17
    virtual HRESULT GetCurrentInterface(Tag_DRIVE_COMMUNICATION_INTERFACES* Interface,
                                        Tag_VENTREL_ERRORS* Status) = 0;             // 18
    virtual HRESULT SetDriveAddress(LONG Address, Tag_VENTREL_ERRORS* Status) = 0;   // 19
    virtual HRESULT GetDriveAddress(LONG* Address, Tag_VENTREL_ERRORS* Status) = 0;  // 20
    // Raw bytes, unframed; Message holds MaxMessageSize bytes.
    virtual HRESULT ReadMessage(LONG MaxMessageSize, LONG* MessageSize, BYTE* Message,
                                Tag_VENTREL_ERRORS* Status) = 0;                                    // 21
    virtual HRESULT WriteMessage(LONG MessageSize, BYTE* Message, Tag_VENTREL_ERRORS* Status) = 0;  // 22
    // deviceList holds MaxNumDevices entries.
    virtual HRESULT GetNetworkDevices(LONG MaxNumDevices, LONG* NumDevices, ULONG* deviceList,
                                      Tag_VENTREL_ERRORS* Status) = 0;                // 23
    virtual HRESULT InitializeComPortByID(ULONG id, Tag_VENTREL_ERRORS* Status) = 0;  // 24

protected:
    ~IVentrel() = default;
};
