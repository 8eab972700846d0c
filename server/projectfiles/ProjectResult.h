#pragma once

#include <string>
#include <utility>

// The outcome of reading or writing a project file: whether it succeeded,
// and the message lines that say what went wrong (each ends in a line feed;
// the same lines go to the project's log when an open fails).
struct ProjectResult {
    ProjectResult() = default;
    ProjectResult(bool succeeded, std::string lines, std::string notice = {})
        : ok(succeeded),
          messages(std::move(lines)),
          logNotice(std::move(notice))
    {
    }

    bool ok = false;
    std::string messages;
    // Why the log beside the project was not written (a notice for the
    // communication log; it never fails the open); empty when it was.
    std::string logNotice;

    explicit operator bool() const { return ok; }
};
