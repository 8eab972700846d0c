#pragma once

#include "app/events/ErrorSinkApplication.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

#include <cstddef>
#include <memory>
#include <string>

// The program's receiver of the server's "ErrorEvent": connected to the
// server's _IPellixErrorEvents connection point at start-up, disconnected and
// released at exit.
//
// The server fires on a thread of its own. The call only queues the event
// for the user-interface thread and returns at once; there the events are
// handled one at a time in arrival order (an event arriving while the
// sink's message box is open waits until it is closed): the message is
// shown, write access lost (value 6) lowers the access level and arms the
// reconnect timer, a drive fault while connected (status above 3)
// disconnects. A file-error event that comes with the server's reason (a
// save or an export that could not be written) says that the file was not
// written, that the file there was kept, and why. A failing server call there is reported and the next event
// is still handled. Events still queued when the sink is closed or
// destroyed are dropped.
class CErrorNotificationSink
    : public qvx::com::ComClass<CErrorNotificationSink, qvx::com::IDispatchImpl<CErrorNotificationSink, IDispatch>> {
public:
    // The reconnect timer on the main frame window.
    static constexpr UINT_PTR kReconnectTimerId = 0;
    static constexpr UINT kReconnectTimerDelay = 50;
    // The drive status word in the server's cache.
    static constexpr LONG kDriveStatusParameter = 0x200000;

    // The sink of `application` (which must outlive it) with one reference,
    // AddRef'd for the caller; created on the user-interface thread.
    static HRESULT Create(IErrorSinkApplication* application, CErrorNotificationSink** sink);

    explicit CErrorNotificationSink(IErrorSinkApplication* application);
    ~CErrorNotificationSink() override;

    static const qvx::com::DispatchTable& DispatchMap();
    IUnknown* GetInterface(REFIID riid) override;

    // "ErrorEvent" (dispid 1): queues the event; callable on any thread.
    HRESULT ErrorEvent(LONG code, LONG value);

    // How many file-error events (UNABLE_TO_OPEN_FILE_EVENT without a drive
    // status) have been received so far, counted on receipt: the server
    // raises it on the calling thread while a project save fails, so a
    // caller compares the count before and after its call, before the
    // queued handling has run.
    unsigned long FileErrorCount() const;

    // Drops the events not yet handled and refuses later ones. The
    // application calls it when it disconnects the sink at exit.
    void Close();

    // The message of an event (empty when the code has none).
    static std::string MessageFor(LONG code, LONG value);
    // The same with the server's reason: a file-error event with one is a
    // file the server could not write (a save or an export), whose message
    // says so and why.
    static std::string MessageFor(LONG code, LONG value, const std::string& reason);

    // The first line of a file the server could not write.
    static constexpr const char* kNotWritten =
        "The file could not be written. A file already there under its name was kept as it was.";
    // The most of the server's reason a message shows.
    static constexpr std::size_t kMaxReasonBytes = 2000;

    struct Queue;

private:
    // The server hands the reason of a file it could not write to the
    // thread it fires the file-error event on, as that thread's error
    // information (the event itself carries a code and a value only): taken
    // here, on that thread, while the event is received. Empty when there
    // is none of the server's.
    static std::string TakeServerReason();

    std::shared_ptr<Queue> m_queue;
};
