/*
 * Declares the pure virtual calls through which the motion functions of a connected drive are
 * switched, queried and fed with PVT points.
 */
#pragma once

#include "interfaces/PellixTypes.h"

#include <cstdint>

namespace qvx_drive {

// Power bridge, quick stop, drive modes, homing, jogging and the PVT
// spooler of the connected drive.
class IMotionController {
public:
    virtual bool GetBridgeState() = 0;
    virtual bool SetBridgeState(bool powerOn) = 0;
    // Unlike SetBridgeState this returns nothing, so a caller gets no result to check.
    virtual void SetBridgeDirections(bool positive, bool negative) = 0;
    virtual bool EnableQuickStop(bool enable) = 0;
    virtual bool GetExtendPosition(double& position) = 0;
    virtual bool GetActiveDriveMode(ActiveDriveMode& mode, int option) = 0;
    virtual bool SetActiveDriveMode(const ActiveDriveMode& mode, int option) = 0;
    virtual bool EnterMode(int mode, bool enter) = 0;
    virtual bool ActivateHomingMethod(bool active) = 0;
    virtual bool ActivateJogging(int direction, int selection) = 0;
    virtual bool InitializePvt() = 0;
    virtual bool SendPvtPointsToDrive(PvtDataStruct* points, int count) = 0;
    virtual unsigned GetNumberOfPointsInPvtSpooler() = 0;
    virtual bool GetLastPvtPointSentToDrive(PvtDataStruct* point) = 0;
    virtual bool GetLastPvtPointConsumedByTheDrive(PvtDataStruct* point) = 0;
    // The two flags name the drive's buffer and the spooler separately, so a caller can ask for
    // one without the other.
    virtual bool ClearPvtBuffer(bool inDrive, bool inSpooler) = 0;
    virtual bool PreparePvtMode(bool enter) = 0;
    virtual bool ArmPvtGenerator() = 0;
    virtual bool StartPvtMotion() = 0;
    virtual uint16_t GetPvtQuickStatus() = 0;

protected:
    // Protected and not virtual: code holding this interface cannot delete the controller through
    // it, so its lifetime is managed elsewhere.
    ~IMotionController() = default;
};

}  // namespace qvx_drive
