#pragma once
// Receives the error events of the communication thread (an ERROR_EVENTS
// code and a value). Called on the manager's event delivery thread, one
// event at a time in the order raised, without any of the manager's locks
// held; it may call back into the manager. An exception it throws is caught
// and logged.

#include <cstdint>

class ILinkErrorSink {
public:
    virtual ~ILinkErrorSink() = default;
    virtual void ErrorEventCallback(std::int32_t code, std::int32_t value) = 0;
};
