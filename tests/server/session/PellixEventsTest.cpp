// "ErrorEvent" of the server object: each object's session reaches only that
// object's sinks, sinks live through their own call, a failing sink does not
// stop the others.

#include "server/session/Pellix.h"

#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "tests/interfaces/PellixEventSink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qvx::com::CreateComObject;

using Sink = PellixEventSink;

// One server object with the connection point for its error events. itf keeps the object alive,
// and events is released before it because members are destroyed in reverse order of declaration.
struct Server {
    CComPtr<IPellix> itf;
    CComPtr<IConnectionPoint> events;

    Server()
    {
        EXPECT_EQ(CreateComObject<CPellix>(&itf), S_OK);
        CComQIPtr<IConnectionPointContainer> container(itf.p);
        EXPECT_EQ(container->FindConnectionPoint(DIID__IPellixErrorEvents, &events), S_OK);
    }
    // The cast is valid because the constructor put a CPellix behind itf. The pointer is borrowed,
    // so it must not outlive this Server.
    CPellix* object() const { return static_cast<CPellix*>(itf.p); }
    DWORD connect(Sink* sink)
    {
        DWORD cookie = 0;
        EXPECT_EQ(events->Advise(static_cast<IDispatch*>(sink), &cookie), S_OK);
        return cookie;
    }
};

// Returns the owning reference and stores a borrowed pointer to the same sink in *sink, through
// which the tests reach its own members. The returned holder or a connection must keep the sink
// alive while that pointer is used.
CComPtr<IDispatch> makeSink(Sink** sink, bool* destroyedInCall = nullptr)
{
    CComPtr<IDispatch> holder;
    EXPECT_EQ(CreateComObject<Sink>(&holder, destroyedInCall), S_OK);
    *sink = static_cast<Sink*>(holder.p);
    return holder;
}

TEST(PellixEvents, EachObjectsSessionReachesOnlyItsOwnSinks)
{
    auto first = std::make_unique<Server>();
    auto second = std::make_unique<Server>();  // the newest object must not become everyone's target
    Sink *a = nullptr, *b = nullptr;
    CComPtr<IDispatch> holdA = makeSink(&a), holdB = makeSink(&b);
    first->connect(a);
    second->connect(b);

    const SessionErrorCallback firstSession = first->object()->ErrorEventCallback();
    const SessionErrorCallback secondSession = second->object()->ErrorEventCallback();
    firstSession(STATUS_ERROR_EVENT, 0x1234);
    secondSession(RX_MESSAGE_CRC_ERROR_EVENT, 7);
    EXPECT_EQ(a->Events(), (std::vector<Sink::Event>{{STATUS_ERROR_EVENT, 0x1234}}));
    EXPECT_EQ(b->Events(), (std::vector<Sink::Event>{{RX_MESSAGE_CRC_ERROR_EVENT, 7}}));

    // The newest object goes first; the older one's events still arrive, at its own sinks.
    second.reset();
    firstSession(PARAMETER_DATA_CRC_FAILED_EVENT, -1);
    EXPECT_EQ(a->Events().size(), 2u);
    EXPECT_EQ(a->Events().back(), (Sink::Event{PARAMETER_DATA_CRC_FAILED_EVENT, -1}));
    // holdB still owns b after its server is gone, so the list can be read. The count stays at 1
    // because the third event belongs to the first object.
    EXPECT_EQ(b->Events().size(), 1u);
}

TEST(PellixEvents, AFailingSinkDoesNotStopTheOthersAndItsErrorIsKept)
{
    Server server;
    EXPECT_EQ(server.object()->Fire_ErrorEvent(COMM_ERROR_DATA_MISMATCH_EVENT, 1), S_OK) << "no sinks";

    Sink *failing = nullptr, *healthy = nullptr;
    CComPtr<IDispatch> h1 = makeSink(&failing), h2 = makeSink(&healthy);
    failing->refuse = true;
    server.connect(failing);
    server.connect(healthy);
    // Clears this thread's error information, so the record read below cannot be left over from
    // earlier work.
    SetErrorInfo(0, nullptr);
    const HRESULT hr = server.object()->Fire_ErrorEvent(MESSAGE_WRONG_SIZE_EVENT, 9);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(healthy->Events(), (std::vector<Sink::Event>{{MESSAGE_WRONG_SIZE_EVENT, 9}}));
    CComPtr<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, &error), S_OK) << "the sink's exception record becomes the error information";
    CComBSTR text;
    error->GetDescription(&text);
    EXPECT_EQ(text.View(), u"sink refused");
}

TEST(PellixEvents, ASinkThatDisconnectsItselfLivesThroughItsCall)
{
    Server server;
    // Starts as true, so the check after the call passes only if false was written through the
    // pointer given to the sink.
    bool destroyedInCall = true;
    Sink* sink = nullptr;
    {
        CComPtr<IDispatch> holder = makeSink(&sink, &destroyedInCall);
        // With its cookie and the connection point, the sink has what it needs to end its own
        // connection in the middle of the event.
        sink->cookie = server.connect(sink);
        sink->leaveDuringCall = server.events;
    }  // now only the connection holds the sink
    server.object()->Fire_ErrorEvent(STATUS_ERROR_EVENT, 3);
    EXPECT_FALSE(destroyedInCall) << "the sink was freed while it was being called";
    CComPtr<IEnumConnections> left;
    ASSERT_EQ(server.events->EnumConnections(&left), S_OK);
    CONNECTDATA data{};
    ULONG fetched = 0;
    // Next asks for one connection and must find none, which shows that the sink really left.
    EXPECT_EQ(left->Next(1, &data, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

}  // namespace
