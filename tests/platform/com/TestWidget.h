#pragma once
// The interfaces of the test server library (TestServer.cpp), shared with the tests.

#include "platform/com/Com.h"

inline constexpr CLSID CLSID_TestWidget = GuidLiteral("{92F082C9-5430-41DF-8A48-A4C63B535ECE}");
inline constexpr IID IID_ITestWidget = GuidLiteral("{02E2D3E2-9E55-41E4-B8D2-F4F973F87D07}");
inline constexpr IID DIID_ITestWidgetEvents = GuidLiteral("{31E8D5C2-9F6E-4F1B-B20F-A640ACE2A511}");
inline constexpr GUID LIBID_TestWidget = GuidLiteral("{3B597E20-8415-4D8C-8A20-81FE9AC9389E}");
inline constexpr GUID APPID_TestWidget = GuidLiteral("{FAEE10AC-34AE-4596-9FD3-6488607F746F}");

// The event dispinterface: dispid 1 "Ping"(LONG code, LONG value).
constexpr DISPID kPingDispid = 1;

// A dual interface.
struct ITestWidget : IDispatch {
    static constexpr const IID& iid = IID_ITestWidget;
    using BaseInterface = IDispatch;
    virtual HRESULT Subtract(LONG a, LONG b, LONG* difference) = 0;    // 1, retval
    virtual HRESULT Greet(BSTR name, BSTR* greeting) = 0;              // 2, retval
    virtual HRESULT get_Scale(double* value) = 0;                      // 3, property
    virtual HRESULT put_Scale(double value) = 0;                       // 3
    virtual HRESULT Fill(BYTE* buffer, LONG size, LONG* written) = 0;  // 4, caller's buffer
    virtual HRESULT Raise(LONG code, LONG value) = 0;                  // 5, fires Ping
    virtual HRESULT Fail() = 0;                                        // 6, error information

protected:
    ~ITestWidget() = default;
};
