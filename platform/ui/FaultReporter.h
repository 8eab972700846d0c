#pragma once
// Faults inside event handlers. A handler that throws is caught by the layer's
// dispatch, reported here, and the program carries on; nothing ever unwinds
// through Qt. The program installs its reporter at start-up; the default one
// writes to the standard error stream.

#include <exception>
#include <functional>
#include <string>

using HandlerFaultReporter = std::function<void(const std::string& where, const std::string& what)>;

// Installs a reporter; an empty function restores the default.
void SetHandlerFaultReporter(HandlerFaultReporter reporter);
void ReportHandlerFault(const std::string& where, const std::string& what) noexcept;

// Runs f; an exception is reported under `where`. Returns false when f threw.
template <typename F>
bool SafeCall(const char* where, F&& f) noexcept
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ReportHandlerFault(where, e.what());
    } catch (...) {
        ReportHandlerFault(where, "unknown exception");
    }
    return false;
}
