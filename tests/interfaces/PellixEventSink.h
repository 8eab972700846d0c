#pragma once

// The one "ErrorEvent" sink of the tests: records what arrives, on whatever
// thread fires, and can be told to refuse the call or to disconnect itself
// during it.

#include "interfaces/IPellix.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class PellixEventSink
    : public qvx::com::ComClass<PellixEventSink, qvx::com::IDispatchImpl<PellixEventSink, IDispatch>> {
public:
    struct Event {
        LONG code, value;
        bool operator==(const Event&) const = default;
    };

    static const qvx::com::DispatchTable& DispatchMap()
    {
        using D = qvx::com::DispatchBuilder<PellixEventSink>;
        static const qvx::com::DispatchTable table{
            D::Method<&PellixEventSink::ErrorEvent>("ErrorEvent", DISPID_ErrorEvent)};
        return table;
    }

    // destroyedInCall, when given, learns at destruction whether the sink
    // was freed while one of its calls was running.
    explicit PellixEventSink(bool* destroyedInCall = nullptr) : m_destroyedInCall(destroyedInCall) {}
    ~PellixEventSink() override
    {
        if (m_destroyedInCall)
            *m_destroyedInCall = m_inCall;
    }

    IUnknown* GetInterface(REFIID riid) override
    {
        if (riid == DIID__IPellixErrorEvents)
            return static_cast<IDispatch*>(this);
        return ComClass::GetInterface(riid);
    }

    HRESULT ErrorEvent(LONG code, LONG value)
    {
        m_inCall = true;
        {
            std::lock_guard guard(m_lock);
            m_events.push_back({code, value});
        }
        m_changed.notify_all();
        if (leaveDuringCall)
            leaveDuringCall->Unadvise(cookie);
        m_inCall = false;  // touches the sink after it has left: it must still be alive
        if (refuse)
            return qvx::com::ReportError(u"TestSink", DIID__IPellixErrorEvents, u"sink refused", E_FAIL);
        return S_OK;
    }

    // Waits (generously) until an event with `code` has arrived.
    bool WaitFor(LONG code, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, timeout, [&] {
            return std::any_of(m_events.begin(), m_events.end(), [&](const Event& e) { return e.code == code; });
        });
    }
    std::vector<Event> Events()
    {
        std::lock_guard guard(m_lock);
        return m_events;
    }

    // What the calls do besides recording: answer a COM error, or leave the
    // connection point `leaveDuringCall` (connected under `cookie`).
    std::atomic<bool> refuse{false};
    IConnectionPoint* leaveDuringCall = nullptr;
    DWORD cookie = 0;

private:
    bool* m_destroyedInCall;
    std::atomic<bool> m_inCall{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};
