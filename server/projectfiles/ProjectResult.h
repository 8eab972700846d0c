#pragma once

#include <string>

// The outcome of reading or writing a project file: whether it succeeded,
// and the message lines that say what went wrong (each ends in a line feed;
// the same lines go to the project's log when an open fails).
struct ProjectResult {
    bool ok = false;
    std::string messages;

    explicit operator bool() const { return ok; }
};
