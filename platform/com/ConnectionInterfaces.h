/*
 * Declares the contract between an object that raises events and the sinks that receive them. A
 * client asks the container for the connection point of an event interface, hands its sink to
 * Advise and keeps the cookie for Unadvise. The enumerators list the points of a container and the
 * connections of a point.
 */
#pragma once
// Outgoing interfaces: connection point containers, connection points and their enumerators.

#include "platform/com/Unknown.h"

inline constexpr IID IID_IConnectionPointContainer = GuidLiteral("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IEnumConnectionPoints = GuidLiteral("{B196B285-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPoint = GuidLiteral("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IEnumConnections = GuidLiteral("{B196B287-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IPropertyNotifySink = GuidLiteral("{9BFBBC02-EFF1-101A-84ED-00AA00341D07}");

struct IConnectionPoint;
struct IConnectionPointContainer;

// One live connection as an enumerator reports it. By COM convention the receiver owns a reference
// in pUnk and releases it; dwCookie is the value to pass to Unadvise.
struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    // Lets templates such as CComPtr find the interface id from the type alone.
    static constexpr const IID& iid = IID_IEnumConnections;
    virtual HRESULT Next(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** ppEnum) = 0;

protected:
    // Protected and not virtual, so nobody can delete through the interface; lifetime goes through
    // Release.
    ~IEnumConnections() = default;
};

struct IEnumConnectionPoints : IUnknown {
    static constexpr const IID& iid = IID_IEnumConnectionPoints;
    virtual HRESULT Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** ppEnum) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

struct IConnectionPoint : IUnknown {
    static constexpr const IID& iid = IID_IConnectionPoint;
    // The order of the virtual methods fixes the vtable layout that separately built servers rely
    // on, so do not reorder or insert any.
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr const IID& iid = IID_IConnectionPointContainer;
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};
