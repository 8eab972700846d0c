#pragma once

// A headless host of the oscilloscope's capture engine for tests: trigger
// settings the test sets, and a record of what the engine asked of the view.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/scope/ScopeCapture.h"

class TestHost : public kv_scope::IScopeCaptureHost {
public:
    std::atomic<int32_t> mode{kv_scope::kTriggerAuto};
    std::atomic<int32_t> range{0};
    std::atomic<int32_t> slope{0};
    std::atomic<int32_t> position{50};
    std::mutex lock;
    std::condition_variable changed;
    int posted = 0;
    int runChanges = 0;
    std::vector<std::string> failures;
    std::vector<std::string> messages;
    std::vector<COLORREF> colours;
    std::string button = "Data Capture";
    std::optional<std::string> file;
    int asked = 0;
    bool offline = false;

    int32_t TriggerMode() override { return mode; }
    int32_t AcquisitionRange() override { return range; }
    void RunStateChanged() override
    {
        std::lock_guard guard(lock);
        ++runChanges;
        changed.notify_all();
    }
    void PlotBlockPosted() override
    {
        std::lock_guard guard(lock);
        ++posted;
        changed.notify_all();
    }
    void CaptureFailed(const std::string& text) override
    {
        std::lock_guard guard(lock);
        failures.push_back(text);
        changed.notify_all();
    }
    int32_t Slope() override { return slope; }
    int32_t TriggerPosition() override { return position; }
    kv_scope::ScopePageValues PageValues() override { return {}; }
    void SetPlotChannels(const std::vector<COLORREF>& c) override { colours = c; }
    void ClearPlot() override {}
    void ShowOffline(bool shown) override { offline = shown; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::optional<std::string> AskCaptureFile(const std::string&, const std::string& extension) override
    {
        ++asked;
        EXPECT_EQ(extension, ".csv");
        return file;
    }
    void SetCaptureButtonText(const std::string& text) override { button = text; }
    std::string CompanyName() override { return "Test"; }
    CUserUnitsTranslation* UserUnits() override { return nullptr; }
    int32_t StartTimer(int32_t id, int32_t) override { return id; }
    void KillTimer(int32_t) override {}

    // Waits (without a time limit the test depends on) until the predicate
    // holds; false after a generous deadline so a fault fails instead of
    // hanging.
    template <class P>
    bool WaitFor(P predicate)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return predicate(); });
    }
};
