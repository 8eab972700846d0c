#pragma once

// What the motion configuration views ask of the application beyond the
// editing services and the Motion Panel's services: the drive's motion
// program source, storing the program and the storage area, and the index
// the main frame asked the indexes view to show. The application installs
// its implementation at start-up; without one there is no program source,
// nothing is stored and index 0 is asked for.

namespace kv_drive {
class MotionProgramSource;
}
namespace kv_ii {
class IMoveEditorContext;
}

class IMotionViewServices {
public:
    virtual ~IMotionViewServices() = default;
    // The motion program source of the application's drive (null without
    // one).
    virtual kv_drive::MotionProgramSource* GetMotionProgramSource() = 0;
    // Writes the motion program's image to the drive.
    virtual bool StoreMotionProgram() = 0;
    // Stores the storage-area image (names, comments) in the drive.
    virtual bool StoreStorageArea() = 0;
    virtual int GetRequestedIndex() = 0;
    // The context of the index edit pane's editors; null for the
    // application's.
    virtual kv_ii::IMoveEditorContext* GetMoveEditorContext() { return nullptr; }
    // The words the area takes in the program image as written, its table
    // included, with sequence `withSequence` (-1 none) counted as used (0
    // without a drive).
    virtual int GetAreaWords(int /*area*/, int /*withSequence*/) { return 0; }
};

IMotionViewServices* GetMotionViewServices();
// Installs `services` (not owned; null removes them) and returns the previous.
IMotionViewServices* SetMotionViewServices(IMotionViewServices* services);
