#pragma once
// The program's one table of what a drive can report or do through its I/O:
// drive events, digital-input functions, digital-output functions and the
// high-speed capture function, in 20 fixed groups. Pages take names and the
// flags that decide what they offer from here. Records live for the whole
// program; users hold plain pointers and never free them.

#include <cstdint>

namespace qvx_drive {
class TransferManager;
}

namespace qvx_events {

enum IoFunctionKind : int32_t { kDriveEvent = 0, kInputFunction = 1, kOutputFunction = 2, kCaptureFunction = 3 };

struct IoFunctionInfo {
    int32_t kind = 0;
    int32_t number = 0;
    const char* name = "";
    uint8_t available = 1;
    uint8_t statusList = 0;
    uint8_t basicEvent = 0;
    uint8_t advancedEvent = 0;
    uint8_t faultCounter = 0;
    uint8_t inputAssignable = 0;
    uint8_t outputAssignable = 0;
};

struct IoFunctionGroup {
    const char* name;
    IoFunctionInfo* records;  // contiguous, in the group's order
    int count;
};

constexpr int kIoFunctionGroupCount = 20;
constexpr int kEventSlots = 128;

// Indexes the catalog once; every lookup calls it first.
void BuildIoFunctionCatalog();
// The record of a number, or null when it has none or lies outside the table.
IoFunctionInfo* GetEventInfo(int number);
IoFunctionInfo* GetInputFunctionInfo(int number);
IoFunctionInfo* GetOutputFunctionInfo(int number);
IoFunctionInfo* GetCaptureFunctionInfo();
IoFunctionInfo* GetIoFunctionInfo(int kind, int number);
// The 20 groups in their fixed order.
const IoFunctionGroup& GetIoFunctionGroup(int index);

// Rewrites the run-time flags from the manager's drive-values model and its
// parameter access, so that what the connected drive or motor lacks is hidden
// on every page at once. The flags are program-wide; nothing else changes.
void UpdateIoFunctionAvailability(qvx_drive::TransferManager& manager);

}  // namespace qvx_events
