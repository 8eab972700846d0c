#pragma once

// A session link for store tests: it records what the store asks, answers a
// fixed interface type, and on WaitForReplies plays the replies of the
// queued reads into the store from another thread. Every call also checks,
// from another thread, that the calling thread does not hold the store lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store/DriveParameterStore.h"

class FakeStoreLink : public IStoreLink {
public:
    explicit FakeStoreLink(CDriveParameterStore& store, PELLIX_COMMUNICATION_INTERFACES type = RS_232)
        : store_(store),
          type_(type)
    {
    }

    PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override
    {
        CheckStoreLockFree();
        if (whileAskedForType)
            whileAskedForType(store_);
        return type_;
    }
    bool QueueParameterRead(uint32_t id) override
    {
        CheckStoreLockFree();
        queuedReads.push_back(id);
        return true;
    }
    void WaitForReplies(std::chrono::milliseconds limit) override
    {
        CheckStoreLockFree();
        waitedFor = limit;
        if (replies)
            std::thread([this] { replies(store_); }).join();
    }
    void SetSpoolerPollingInterval(int32_t milliseconds) override
    {
        CheckStoreLockFree();
        pollingIntervals.push_back(milliseconds);
    }

    void ReportDriveValueFault(int32_t event, int32_t value, const std::string& line) override
    {
        CheckStoreLockFree();
        faults.push_back({event, value, line});
    }

    void LogNotice(const std::string& line) override
    {
        CheckStoreLockFree();
        notices.push_back(line);
    }

    void SetInterfaceType(PELLIX_COMMUNICATION_INTERFACES type) { type_ = type; }
    std::vector<std::string> notices;

    struct Fault {
        int32_t event;
        int32_t value;
        std::string line;
    };
    std::vector<Fault> faults;

    // What the drive answers while the store waits; runs on another thread.
    std::function<void(CDriveParameterStore&)> replies;
    // What the communication thread does while the store asks for the
    // interface type; runs on the asking thread, which holds no store lock.
    std::function<void(CDriveParameterStore&)> whileAskedForType;
    std::vector<uint32_t> queuedReads;
    std::vector<int32_t> pollingIntervals;
    std::chrono::milliseconds waitedFor{0};
    // Set when a call arrived while its thread held the store lock.
    mutable std::atomic<bool> calledUnderStoreLock{false};

private:
    void CheckStoreLockFree() const
    {
        std::thread([this] {
            std::unique_lock lock(store_.StoreLock(), std::try_to_lock);
            if (!lock.owns_lock())
                calledUnderStoreLock = true;
        }).join();
    }

    CDriveParameterStore& store_;
    PELLIX_COMMUNICATION_INTERFACES type_;
};
