/*
 * Keeps one process-wide reporter behind a mutex and passes handler faults to it, or to the
 * standard error stream when none is installed or it throws.
 */
#include "platform/ui/FaultReporter.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex& ReporterMutex()
{
    static std::mutex m;
    return m;
}

HandlerFaultReporter& Reporter()
{
    static HandlerFaultReporter r;
    return r;
}

}  // namespace

void SetHandlerFaultReporter(HandlerFaultReporter reporter)
{
    std::lock_guard lock(ReporterMutex());
    Reporter() = std::move(reporter);
}

void ReportHandlerFault(const std::string& where, const std::string& what) noexcept
{
    try {
        HandlerFaultReporter r;
        {
            // The copy lets the reporter run without the lock, so it may install another reporter
            // or report a fault without deadlocking.
            std::lock_guard lock(ReporterMutex());
            r = Reporter();
        }
        if (r) {
            r(where, what);
            return;
        }
        std::fprintf(stderr, "handler fault in %s: %s\n", where.c_str(), what.c_str());
    } catch (...) {
        std::fprintf(stderr, "handler fault in %s (the reporter failed too)\n", where.c_str());
    }
}
