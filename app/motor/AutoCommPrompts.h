#pragma once

// The windows a run's worker asks for, shown on the user-interface thread:
// the at-rest prompt (the program's one COkToContinueDialog, modeless, so
// that the progress dialog's Cancel stays usable while it is open) and the
// error message. The worker waits for the prompt's answer with a wait that
// the run's stop also ends; the run closes its own prompt by reference.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/motor/AutoCommWorker.h"

class CDialog;

namespace qvx_motor {

class AutoCommPrompts {
public:
    // `prompt` gives the prompt dialog (the program's one by default).
    explicit AutoCommPrompts(const AutoCommStopToken& stop, std::function<CDialog&()> prompt = {});
    ~AutoCommPrompts();
    AutoCommPrompts(const AutoCommPrompts&) = delete;
    AutoCommPrompts& operator=(const AutoCommPrompts&) = delete;

    // Worker thread: shows the prompt and waits until it is answered, closed
    // or the run is stopped.
    void AskAtRest();
    // Worker thread: shows the message (OK) on the user-interface thread.
    void ShowError(const std::string& text);
    // User-interface thread: ends the prompt if it is open and releases the worker.
    void Close();
    // Whether the prompt is open (user-interface thread).
    bool IsOpen() const;

private:
    struct Shared;
    const AutoCommStopToken& stop_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace qvx_motor
