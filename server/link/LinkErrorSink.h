#pragma once
// Receives the error events of the communication thread (an ERROR_EVENTS
// code and a value). Called on the communication thread, without any of
// the manager's locks held; an exception it throws is caught and logged.

#include <cstdint>

class ILinkErrorSink {
public:
    virtual ~ILinkErrorSink() = default;
    virtual void ErrorEventCallback(std::int32_t code, std::int32_t value) = 0;
};
