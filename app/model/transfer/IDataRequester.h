#pragma once

namespace qvx_drive {

class IDriveConnector;
class IDriveReporter;
class IMotionController;
class IParamTransfer;
class IStorageTransfer;

// The drive adapter as the model sees it: hands out its other parts. The
// per-drive registries key their objects by this pointer.
class IDataRequester {
public:
    virtual IDriveConnector* GetDriveConnector() = 0;
    virtual IDriveReporter* GetDriveReporter() = 0;
    virtual IMotionController* GetMotionController() = 0;
    virtual IParamTransfer* GetParamTransfer() = 0;
    // A further interface the adapter does not provide: null.
    virtual void* GetFurtherInterface() = 0;
    virtual IStorageTransfer* GetStorageTransfer() = 0;
    virtual ~IDataRequester() = default;
};

}  // namespace qvx_drive
