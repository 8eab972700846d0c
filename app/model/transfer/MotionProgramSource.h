#pragma once

#include "app/model/motion/MoveSource.h"

namespace qvx_drive {
class IDataRequester;
}

namespace kv_drive {

// The application's source of the moves of the drive's motion program. Its
// construction makes the program-image map and its destruction destroys it
// (every adapter's image).
class MotionProgramSource : public kv_ii::MoveSource {
public:
    explicit MotionProgramSource(qvx_drive::IDataRequester* adapter);
    ~MotionProgramSource() override;

    // Gets the program image (reading the program on first use), makes the
    // motion cache a consumer of the adapter's storage-area image, and
    // attaches and detaches every move subscriber once. True when the
    // adapter has a motion cache, which it always has.
    bool Load();
    // Encodes the cached program into storage area 2; false without an image.
    bool StoreProgram();
    // Reads the program again, keeps the breakpoints whose step still
    // exists at the same position, and lets every move subscriber take up
    // the moves again. Answers whether the program could be read.
    bool LoadIndexTables();

    qvx_drive::IDataRequester* GetAdapter() const { return m_adapter; }
    void* GetCurrentMove() const { return currentMove; }
    void SetCurrentMove(void* window) { currentMove = window; }

private:
    qvx_drive::IDataRequester* m_adapter;
    // The window whose move is active; none after a reload.
    void* currentMove = nullptr;
};

// The map of every adapter's source, made at start-up and destroyed (with
// every source) at exit.
void CreateMotionProgramSourceMap();
void DestroyMotionProgramSourceMap();
// Null without the map; the adapter's source, made and loaded on first
// request (a failed load removes it again and answers null).
MotionProgramSource* GetMotionProgramSource(qvx_drive::IDataRequester* adapter);
void ReleaseMotionProgramSource(qvx_drive::IDataRequester* adapter);

}  // namespace kv_drive
