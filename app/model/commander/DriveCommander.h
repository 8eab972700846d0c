#pragma once

#include "interfaces/PellixTypes.h"

#include <initializer_list>

namespace qvx_drive {

class DriveModel;
class EventStatusEntry;
class IDataRequester;
class IDriveClock;
class IDriveConnector;
class IMotionController;
class IParamTransfer;
class MotionEngineSettings;
class TransferManager;

// Base of the drive procedures that are more than a parameter write. Bound
// to one drive adapter (not owned): its connector, motion controller and
// parameter access, its transfer manager and both drive models. Used from
// the user-interface thread only; nothing here locks.
class DriveCommander {
public:
    // Event numbers the commanders test and reset.
    static constexpr int kEventMotionEngineExecuting = 12;
    static constexpr int kEventPhaseDetectDone = 15;
    static constexpr int kEventHomeActive = 28;
    static constexpr int kEventHomeDone = 30;
    static constexpr int kEventSoftwareStop = 38;
    static constexpr int kEventPhaseDetectError = 53;
    static constexpr int kEventFeedbackSensorError = 54;
    static constexpr int kEventMotionEngineError = 60;
    static constexpr int kEventBridgeActive = 80;
    static constexpr int kEventStopActive = 82;
    static constexpr int kEventAbsolutePositionValid = 96;

    // Command sources and mode states of `ActiveDriveMode`.
    static constexpr int kSourceWaveformGenerator = 1;
    static constexpr int kSourceInterpolated = 3;
    static constexpr int kSourceFluxTuning = 14;
    static constexpr int kSourceAutoCommutation = 15;
    static constexpr int kSourceHoming = 16;
    static constexpr int kSourceMotionEngine = 17;
    static constexpr int kSourceJogging = 18;
    static constexpr int kModeHoming = 1;
    static constexpr int kModeJogging = 2;
    static constexpr int kModeMotionEngine = 3;

    // Transfer classes the commanders use.
    static constexpr int kEventsClass = 15;
    static constexpr int kEventActionsClass = 16;
    static constexpr int kMotionEngineClass = 24;

    // Pauses take `clock`; null means the process's steady clock.
    explicit DriveCommander(IDataRequester* adapter, IDriveClock* clock = nullptr);
    DriveCommander(const DriveCommander&) = delete;
    DriveCommander& operator=(const DriveCommander&) = delete;
    virtual ~DriveCommander();

    // Reads the drive's mode and refreshes the events; the events' read
    // result.
    virtual bool Execute();

    bool IsConnected();
    // The drive's mode (option 0: the server's current values, 1: read
    // from the drive). A ControlLoopConfiguration of 0 is replaced by the
    // loop kind of the drive model's configuration that LoopConfiguration
    // names (configuration 0 for a value other than 0 or 1). False when the
    // mode could not be had; `mode` is then all zero.
    bool GetActiveDriveMode(ActiveDriveMode& mode, int option = 0);
    // Event 82 ("Stop Active") is present in the drive model.
    bool IsBlockingEventActive();
    bool IsMotionEngineActive();
    bool CanStartMotionEngine();
    MotionEngineSettings& GetMotionEngineSettings();
    // Resets event 38, then switches the quick stop on; false when the
    // reset could not be written.
    bool StopWithQuickStop();
    void SleepMilliseconds(int milliseconds);

    IDataRequester* GetAdapter() const { return adapter; }
    IDriveClock& GetClock() const { return *clock; }
    void SetClock(IDriveClock* newClock);

protected:
    // Clears the Latched flags of the events in the edited model and has
    // the events transfer write the reset.
    bool ResetEvents(std::initializer_list<int> events);
    // Reads the transfer class from the drive (verified), then into the
    // drive model. Answers whether the drive read succeeded; `readResult`
    // receives the read transfer's answer.
    bool Refresh(int cls, bool* readResult = nullptr);
    // The entry of an event in the drive model.
    EventStatusEntry& DriveEvent(int event);
    EventStatusEntry& EditedEvent(int event);

    IDataRequester* adapter;
    IDriveConnector* connector;
    IMotionController* motionController;
    IParamTransfer* parameters;
    DriveModel* editedModel;
    DriveModel* driveModel;
    TransferManager* transfers;
    IDriveClock* clock;
};

}  // namespace qvx_drive
