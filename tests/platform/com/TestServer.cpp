// A small in-process server for the COM layer's tests: one class with a dual interface, an
// event source and class information, aggregatable.

#include "TestWidget.h"

#include <algorithm>

namespace {

using namespace qvx::com;

// Callers reach the same methods either directly through ITestWidget or by dispid through the
// table from DispatchMap, so both routes share one scale and one connection point. Raise sends its
// arguments out through that connection point, where FindConnectionPoint lets a client subscribe.
// Below the class, kWidgetRecord gathers its identifiers and type library data, g_module pairs
// that record with the function that creates the object, and the last line exports the module.
class CTestWidget : public ComClass<CTestWidget, IDispatchImpl<CTestWidget, ITestWidget>, IConnectionPointContainer,
                                    IProvideClassInfo2Impl<DIID_ITestWidgetEvents>, ISupportErrorInfo> {
public:
    static const DispatchTable& DispatchMap()
    {
        using D = DispatchBuilder<CTestWidget>;
        // Built on the first call and shared by all objects. The numbers must match the dispids
        // noted in ITestWidget; the getter and setter of Scale share 3 because they are one
        // property. For Fill, {0, 1} gives the positions of buffer and size in the name list.
        static const DispatchTable table{
            D::Method<&CTestWidget::Subtract, D::Retval>("Subtract", 1),
            D::Method<&CTestWidget::Greet, D::Retval>("Greet", 2),
            D::PropertyGet<&CTestWidget::get_Scale>("Scale", 3),
            D::PropertyPut<&CTestWidget::put_Scale>("Scale", 3),
            D::Method<&CTestWidget::Fill>("Fill", 4, {"buffer", "size", "written"}, {{0, 1}}),
            D::Method<&CTestWidget::Raise>("Raise", 5),
            D::Method<&CTestWidget::Fail>("Fail", 6),
        };
        return table;
    }

    HRESULT Subtract(LONG a, LONG b, LONG* difference) override
    {
        if (!difference)
            return E_POINTER;
        *difference = a - b;
        return S_OK;
    }
    HRESULT Greet(BSTR name, BSTR* greeting) override
    {
        if (!greeting)
            return E_POINTER;
        // "Bob" gives "Hello, Bob"; the new string is the caller's to free.
        std::u16string text = u"Hello, ";
        text += bstrView(name);
        *greeting = allocBstr(text);
        return S_OK;
    }
    HRESULT get_Scale(double* value) override
    {
        if (!value)
            return E_POINTER;
        *value = m_scale;
        return S_OK;
    }
    HRESULT put_Scale(double value) override
    {
        m_scale = value;
        return S_OK;
    }
    HRESULT Fill(BYTE* buffer, LONG size, LONG* written) override
    {
        // A size of 0 passes: nothing is stored and written becomes 0.
        if (!buffer || !written || size < 0)
            return E_POINTER;
        // Size 3 stores 1, 2, 3. The cast keeps the low byte, so index 255 stores 0 and the
        // pattern starts over.
        for (LONG i = 0; i < size; ++i)
            buffer[i] = static_cast<BYTE>(i + 1);
        *written = size;
        return S_OK;
    }
    HRESULT Raise(LONG code, LONG value) override
    {
        // The arguments go in the order Ping declares, code before value.
        m_events.FireDispatch(kPingDispid, code, value);
        return S_OK;
    }
    HRESULT Fail() override { return ReportError(u"QvxTest.Widget", IID_ITestWidget, u"the widget refused", E_FAIL); }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override
    {
        // The out pointer is cleared even on failure, as COM callers expect.
        if (ppEnum)
            *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        return ConnectionPoint::Find({&m_events}, riid, ppCP);
    }
    // S_FALSE is also a success code, so a caller has to compare with S_OK.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == IID_ITestWidget ? S_OK : S_FALSE; }

private:
    double m_scale = 1.0;
    ConnectionPoint m_events{*this, DIID_ITestWidgetEvents};
};

constexpr TypeLibRecord kTypeLib{LIBID_TestWidget, 1, 0, "QvxTest 1.0 Type Library"};
constexpr InterfaceRecord kInterfaces[] = {
    {IID_ITestWidget, "ITestWidget", false},
    {DIID_ITestWidgetEvents, "_ITestWidgetEvents", true},
};
// The record points at kTypeLib and kInterfaces, which therefore have to live as long as it does.
const ServerRecord kWidgetRecord{
    .clsid = CLSID_TestWidget,
    .description = "TestWidget Class",
    .progId = "QvxTest.Widget.1",
    .versionIndependentProgId = "QvxTest.Widget",
    .threadingModel = "Both",
    .programmable = true,
    .appId = &APPID_TestWidget,
    .appName = "QvxTest",
    .appModuleName = "QvxTestServer.so",
    .typeLib = &kTypeLib,
    .interfaces = kInterfaces,
};

ComModule g_module{{&kWidgetRecord, &CreateComObject<CTestWidget>}};

}  // namespace

QVX_COM_EXPORT_SERVER(g_module)
