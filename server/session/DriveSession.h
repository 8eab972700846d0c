#pragma once
// The per-object core of the drive-access server: everything that belongs to
// one drive connection. Each server object owns exactly one session, which
// lives as long as the object. The session holds the parameter store with
// every parameter block, the communication manager with its interface
// selector, transport and communication thread, the firmware engine, the
// locks that order concurrent COM callers, and the caches that several
// methods share. Almost every IPellix method is carried out by one session
// operation on the caller's thread.
//
// Locks, in the server's order: the storage lock first (it serialises
// every operation on the storage areas, the user memory and the serial
// encoder, and the project transfers, open and save, whose sections read
// and fill the storage caches: their window and encoder blocks, caches and
// marks are shared; it is recursive, since those operations call one
// another, and no other session lock is held when it is taken); then the
// raw-exchange lock (it serialises
// the raw messages, which share the transmit-message block, from setting
// the bytes to copying the reply); then a session lock (the parameter
// lock, or the verified-write or verified-read lock) before the manager's
// ticket-counter
// lock, released before queuing; then the manager's queue lock; then the
// store lock. The ticket-status lock is taken alone. The communication
// thread takes none of the session's locks; it posts error events, which
// the manager's delivery thread hands to ErrorEventCallback. No operation
// holds two session locks at once.
//
// Events: the error callback receives (ERROR_EVENTS code, value) from the
// manager's delivery thread (codes 1, 2, 3, 4, 6; a handler may call any
// session operation, and may destroy the session's owner) and from the
// callers of OpenProject and SaveProject (0, 8). The owner sets it once,
// before it shares the session.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "server/link/CommunicationManager.h"
#include "server/link/LinkErrorSink.h"
#include "server/link/LinkSettings.h"
#include "server/params/PvtPointQueue.h"
#include "server/session/SessionErrorCallback.h"

class CDriveParameterStore;
class CScopeTraceData;
class CFirmwareBurn;
class IFirmwareBurner;
class ValueCell;
class CInterfaceSelector;
class CProjectIniFile;
class CSessionStoreLink;
class CStoreLinkServices;
class CStoreTransferServices;

class CDriveSession : public ILinkErrorSink {
public:
    // The server's version text.
    static constexpr const char* kVersion = "7.3.2.0";
    // The file that SetDriveDatabasePath names in its folder.
    static constexpr const char* kDriveDatabaseFile = "\\QVX_Drives.txt";

    // Builds the manager (its logs in the folder the settings name, its
    // thread running), the store, the firmware engine and the RS-232
    // selector, and applies the layouts of the firmware the store assumes.
    explicit CDriveSession(const ILinkSettings& settings);
    CDriveSession(const CDriveSession&) = delete;
    CDriveSession& operator=(const CDriveSession&) = delete;
    // Ends the communication thread before the store and the engine go.
    ~CDriveSession() override;

    void SetErrorCallback(SessionErrorCallback callback);
    // Hands an error event to the owner's callback (any thread).
    void ErrorEventCallback(int32_t code, int32_t value) override;
    // Project-file events: to the owner's file callback with the reason,
    // else to the error callback with the value 0.
    void SetFileErrorCallback(SessionFileErrorCallback callback);
    void FileErrorEvent(int32_t code, const std::string& reason);

    CCommunicationManager& Manager() { return *manager_; }
    CDriveParameterStore& Store() { return *store_; }
    CInterfaceSelector& Link() { return *link_; }
    CFirmwareBurn& Burner() { return *burner_; }

    // The four session locks.
    std::recursive_mutex& ParameterLock() { return parameterLock_; }
    std::mutex& VerifiedWriteLock() { return verifiedWriteLock_; }
    std::mutex& VerifiedReadLock() { return verifiedReadLock_; }
    std::mutex& TicketStatusLock() { return ticketStatusLock_; }

    // ---- Internal accessors of the session operations ----

    // The store's integer value of the code (0 when it has none), under the
    // parameter lock.
    int32_t GetStoreInt(uint32_t code);
    // The store's integer set under the parameter lock: PARAMETER_ERRORS.
    int32_t SetStoreInt(uint32_t code, int32_t value);
    // Queues a write without a ticket: the manager's connected answer.
    bool QueueWrite(uint32_t code);
    // A verified write or read under the session's lock; the ticket (0 when
    // refused) goes to `ticket`; true when it is not 0.
    bool QueueVerifiedWrite(uint32_t code, uint32_t* ticket);
    bool QueueVerifiedRead(uint32_t code, uint32_t* ticket);
    // Waits for a ticket's final status under the ticket-status lock: true
    // with the status, false when none came within `timeout`.
    bool WaitTicket(uint32_t ticket, std::chrono::milliseconds timeout, int32_t* status);
    // Whether the drive has the parameter under the firmware now applied.
    bool IsAvailable(uint32_t code);
    std::string GetComPort();
    std::string GetBaudRate();

    // ---- Connection, port and settings ----

    // Opens the project, opens the port, probes the drive and writes the
    // project into it. 1 when the drive holds the project, 0 otherwise (the
    // project's own failures are also raised as events).
    int32_t Connect(const std::string& projectFileName);
    // Lets the queued work finish and closes the link; false (0) when the
    // wait ran out. Resets a drive left under the motion engine's command.
    int32_t Disconnect();
    // The manager's PELLIX_INTERFACE_ERRORS code; the text is also kept in
    // the store's serial line settings of the current interface.
    int32_t SetBaudRate(const std::string& text);
    int32_t SetComPort(const std::string& port);
    void SetDriveDatabasePath(const std::string& folder);
    void SetDefaultProjectPath(const std::string& folder);
    static std::string GetVersion() { return kVersion; }
    std::string GetOrvaneSettings();
    void SetOrvaneSettings(const std::string& text);

    // IPellix::InitComPort: opens the current transport's port.
    int32_t InitComPort();
    // IPellix::AttemptToConnect: probes the drive without a project.
    void AttemptToConnect();
    int32_t SetDriveCommunicationInterface(int32_t type);
    int32_t GetDriveCommunicationInterface(int32_t* type);
    bool IsConnected() const;

    // ---- Projects ----

    // Reads a project file into the store: 1, or 0 with event 8 (not a
    // project name) or 0 (the file could not be read).
    int32_t OpenProject(const std::string& fileName);
    // Writes the store as a project file: true when it was written; else
    // event 0 is raised and the project stays marked as changed.
    bool SaveProject(const std::string& fileName, int32_t checkForUpdate);
    // 1 done, 10 the drive's firmware has no layout, else the block write's
    // result.
    int32_t WriteProjectToDrive();
    // 1 done, 3 a block failed its checksum, 10 the drive's firmware has no
    // layout, 0 the link failed.
    int32_t ReadProjectFromDrive();

    void WriteIndexSequenceSection(CProjectIniFile& file);
    void ReadIndexSequenceSection(const CProjectIniFile& file);
    void WriteUserStorageSection(CProjectIniFile& file);
    void ReadUserStorageSection(const CProjectIniFile& file);
    // Whether a project holds both parameter-set signatures that the
    // applied layout has.
    bool HoldsSignatures(const CProjectIniFile& file);

    // Whether a path names a text project: the extension of its last
    // component is ".kdf", in any case.
    static bool IsProjectFileName(const std::string& path);

    // ---- Operations of other areas that the flows above use ----

    // ---- Store, restore, bridge, burn (DriveSessionCommands.cpp) ----

    // The store and restore sequences: the command words in their fixed
    // order, with their pauses; after a store the drive's signature is read
    // and the stored user parameters are written. No result: what a
    // disconnected link refuses is not sent.
    void StoreDriveParameter();
    void RestoreDriveParameter();
    // The power bridge: on the serial-type links through the amplifier
    // enable block's control word, on CAN through the CiA 402 controlword
    // (the enable runs the power-up from the statusword it reads); nothing
    // on Powerlink.
    void CommandDisableBridge();
    void CommandEnableBridge();
    // The inhibit bits a bridge disable applies; false when the option has
    // none of them (the previous option stays).
    bool SetDisableBridgeOption(int32_t option);
    // A burn through the engine: INTERFACE_OK, the engine's code in
    // `burnCode` (1 while an update runs, which is left alone).
    int32_t BurnFirmwareFile(const std::string& upgradeFileName, const std::string& downgradeFileName,
                             int32_t reconfigureDrive, int32_t* burnCode);
    // The progress (at most 100) with the engine's next status while an
    // update runs; else the idle progress, `errorCode` untouched and `text`
    // empty.
    int32_t GetFirmwareBurnProgress(int32_t* errorCode, std::string* text);
    // Bit (v mod 32) for every accepted value v of an event action code
    // (bits 19 and 21 set) the drive has; else 0.
    uint32_t GetFaultActionsAvailable(uint32_t code);
    static uint32_t FaultActionMask(const ValueCell* values, std::size_t count);
    // The engine the burn commands use: null puts the session's own back.
    void SetFirmwareBurner(IFirmwareBurner* burner);

    // ---- Verified, raw and ticketed messages (DriveSessionMessages.cpp) ----

    // IPellix::MessageVerifiedSentStatus: waits up to `timeoutMs` under the
    // ticket-status lock (0: one look); true with the status when taken.
    bool GetVerifiedMessageStatus(uint32_t ticket, int32_t* status, uint32_t timeoutMs);
    // Waits for a ticket's status (ticket_waits::kLongWait); one look when
    // the link is down. False only when the deadline passed without one.
    bool WaitForTicket(uint32_t ticket, int32_t* status);
    bool WaitForTicketWithin(uint32_t ticket, std::chrono::milliseconds budget, int32_t* status);
    // CAN frames through the transmit-message block. Write: 0 when the
    // frame went out, else 2. Read: 0 with the reply copied (at most
    // min(length, 8) bytes) and its full length in `received`, else 1 with
    // the buffer and count untouched.
    uint32_t SendWriteMessage(uint32_t cobId, const uint8_t* data, uint8_t length);
    uint32_t SendReadMessage(uint32_t cobId, uint8_t* data, uint8_t length, int32_t* received);
    // A raw message: 0 for status 1, 1 when nothing was queued or no status
    // came, the engine's final-failure status for a status of 0, else the
    // status. A read copies at most `responseLength` reply bytes.
    int32_t SendMessageToDrive(bool read, uint8_t* buffer, uint32_t dataLength, uint32_t responseLength);
    // The drive's 32-bit position counter widened against the last PVT
    // point sent: 1 with the position, or 0 with 0.0 when the read did not
    // end with status 1 in time.
    int32_t GetExtendPosition(double* position);
    // ---- Scope trace (DriveSessionScope.cpp) ----

    // Empties the collected samples and the last packet.
    void ClearTraceData();
    // Kept in the trace block; nothing in the server reads it.
    void SetRollModeBlockSize(int32_t size);
    // Bytes collected and not yet converted.
    int32_t GetTraceDataSize();
    // Converts `traceDepth` rows of every traced channel into `traceData`
    // (which holds depth x channels doubles) and removes them from the
    // collected samples; the number of doubles written.
    std::size_t GetTraceData(int32_t traceDepth, double* traceData);
    // ---- PVT streaming (DriveSessionPvt.cpp) ----

    // The point last chosen for sending by the link's spooler (zero with
    // state 3 while no points flowed), in the client's units.
    PvtDataStruct GetLastPvtPointSentToDrive();
    // The point the drive consumed before the newest one it consumed.
    PvtDataStruct GetLastPvtPointConsumedByTheDrive();
    void InitializePvt();
    // PVT_SPOOLER_ERRORS.
    int32_t SendPvtPointsToDrive(const PvtDataStruct* points, int32_t count);
    void StartPvtMotion(uint32_t cobId);
    void ClearPvtBuffer(bool inDrive, bool inSpooler);
    void EnablePvtSpooler(bool enable);
    // PVT_ARM_WARNINGS: the input mode moved to its armed value and an arm
    // command queued in front of the points.
    int32_t ArmPvtGenerator();
    // PVT_STATUS.
    int32_t GetNumberOfPvtPointsInDrive(int32_t* count);
    // 1 when the word is fresh, 0 when the drive did not answer in time.
    uint32_t GetPvtQuickStatus(uint16_t* status);
    // PVT_STATUS: ERROR_SENDING_POINTS when a point write (or the arm
    // write) ended other than in success since the last call.
    int32_t GetStatusOfPvtPointsSent();
    uint32_t GetNumberOfPointsInPvtSpooler();
    // The quick status word composed from the drive's status words, its PVT
    // status word and its point count.
    static uint16_t ComposePvtQuickStatus(uint32_t a, uint32_t b, uint32_t c, uint32_t n);
    // A client point in the queue's drive units and back: the time base in
    // steps per second; `can` in CAN units, `raw` with the velocity
    // unscaled. Times and velocities beyond their fields saturate, NaN
    // gives 0.
    static PvtPointRecord PvtRecordOf(const PvtDataStruct& point, double timeBase, bool can, bool raw);
    static PvtDataStruct PvtPointOf(const PvtPointRecord& record, double timeBase, bool can, bool raw);
    // The widening itself: the reference and the counter give the position.
    static double ExtendPosition(double reference, int32_t counter);
    // The copy rules of the raw replies: a frame's reply gives at most
    // min(length, 8) bytes and its whole length; a raw message's at most
    // `responseLength` bytes (the number copied).
    static void CopyFrameReply(const std::vector<uint8_t>& reply, uint8_t length, uint8_t* data, int32_t* received);
    static uint32_t CopyRawReply(const std::vector<uint8_t>& reply, uint32_t responseLength, uint8_t* buffer);
    std::mutex& RawExchangeLock() { return rawExchangeLock_; }
    // Whether the drive has the storage area whose size the code holds.
    bool HasStorageArea(uint32_t sizeCode);
    uint32_t ReadUserMemoryStorage(uint32_t startWord, uint32_t words, uint8_t* buffer);
    uint32_t WriteUserMemoryStorage(uint32_t startWord, uint32_t words, const uint8_t* buffer);
    bool WriteSequenceData(std::vector<uint8_t> bytes);
    bool ReadSequenceData();
    // The storage areas as wholes (lengths in 16-bit words, two bytes per
    // word in the arrays): 1 done, 0 failed or a type the operation does
    // not take. `bytes` holds 2 x `words` bytes.
    uint32_t PutStorage(StorageTypes type, uint32_t words, const uint8_t* bytes);
    uint32_t GetStorageLength(StorageTypes type, uint32_t* length);
    uint32_t GetStorage(StorageTypes type, uint32_t words, uint8_t* bytes);
    // One command to the serial encoder: 1 done, 2 the encoder reported an
    // error, 0 failed. `words` holds `*size` words (its capacity); the
    // answer's word count comes back in `*size`.
    uint32_t SerialEncoderAccess(uint32_t command, uint32_t memoryAddress, uint16_t* words, uint32_t* size);
    std::recursive_mutex& StorageLock() { return storageLock_; }

    // ---- Versions and project signatures (DriveSessionVersions.cpp) ----

    // 1 when the drive's non-volatile memory holds the project's stored
    // sets, signatures and user storage; 0 when it does not or did not
    // confirm in time; -1 when the drive has no signature block. The
    // project's values, caches and marks are as before, also after every
    // late answer.
    int32_t CompareCurrentProjectAndDriveProjectSignature();
    // 1 when the project was made for the drive's firmware version text.
    int32_t CompareTheProjectVersionAndTheDriveVersion();
    // 1 when the project's (or the drive's) release number is below that
    // of the release (ProjectVersions); only the three older releases can
    // answer 1.
    char IsProjectVersionEarlierThan(int32_t version);
    char IsDriveProjectVersionEarlierThan(int32_t version);
    // 1 nothing to convert, 0 converted, 2 converted but the value
    // migration failed.
    char ConvertProjectVersionTo(int32_t version);
    static bool IsVersionEarlierThan(int32_t version, uint32_t releaseNumber);
    // The firmware text a conversion migrates the project to: the release's
    // version text in place of the word after the last blank (the whole
    // text when it has none).
    static std::string ReleaseFirmwareText(std::string firmwareText, const std::string& releaseText);
    // Copies the first min(count, size of `bytes`) bytes into `out`; the
    // number copied.
    static uint32_t CopyBytesOut(uint32_t count, const std::vector<uint8_t>& bytes, uint8_t* out);

    // ---- Control-loop modes (DriveSessionModes.cpp) ----

    // Sets the loop structure, profiler, modifier and command source a
    // DRIVE_CONTROL_LOOP_MODES value selects in the cached configuration of
    // the drive's generation and queues its writes (on CAN the modes of
    // operation). PARAMETER_OK, or INVALID_PARAMETER for a value the
    // generation does not take.
    int32_t SetDriveControlLoopMode(uint32_t mode);
    // One stored configuration (0 or 1; any other fills the shared fields
    // only). 1, or 0 when the read of option 1 failed (`out` untouched).
    int32_t GetDriveModeConfiguration(DriveUpdateOptions option, LoopConfigurations configuration,
                                      DriveModeConfiguration* out);
    // 1 when the write of option 2 was confirmed, the queueing result for
    // option 4, else 0.
    int32_t SetDriveModeConfiguration(LoopConfigurations configuration, const DriveModeConfiguration& in,
                                      DriveUpdateOptions option);
    // The active drive mode: 1, or 0 when a read failed.
    int32_t GetActiveDriveMode(ActiveDriveMode* mode, DriveUpdateOptions option);
    // 1, or 0 when a confirmed write (or the read it needs) failed.
    int32_t SetActiveDriveMode(const ActiveDriveMode& mode, DriveUpdateOptions option);
    // The links that carry the CiA 402 objects: CAN and Powerlink.
    bool UsesCanOpenModes();
    static bool LookupCanOpenModeOfOperation(uint32_t activeModeWord, uint32_t commandSourceControl, int8_t* code);
    static bool LookupActiveModeWord(uint8_t code, uint32_t* activeModeWord);
    // The DRIVE_CONTROL_LOOP_MODES value the cached configuration describes.
    int32_t GetDriveModeState();

    // ---- Mode entry, jogging, homing, quick stop, bridge state and input
    //      switches (DriveSessionModeEntry.cpp) ----

    // Enters (enter non-zero) or leaves homing, jogging, the motion engine or
    // PVT operation (EnterModes): 1 done, or a negative code naming the step
    // that failed. Other mode values do nothing and answer 1.
    int32_t EnterMode(int32_t mode, int32_t configuration, int32_t enter);
    // What EnterMode keeps between an enter and its leave: the mode of
    // operation before homing and the one before jogging or the motion
    // engine (0 = none saved), and whether an active drive mode is saved.
    struct SavedModes {
        int32_t homingMode = 0;
        int32_t mode = 0;
        bool recordHeld = false;
        ActiveDriveMode record{};
    };
    SavedModes GetSavedModes();
    // Starts or stops a jog (JogDirections): 1, or -1, -2 (second control
    // word not queued, not confirmed), -4, -5, -6 (controlword read not
    // queued, not confirmed; write not confirmed).
    int32_t ActivateJogging(int32_t direction, uint16_t selection);
    void ActivateHomingMethod(uint32_t active);
    void EnableQuickStop(int16_t enable);
    void SetBridgeState(uint16_t powerOn, uint16_t positiveEnable, uint16_t negativeEnable);
    // The input switches on the control-loop configuration word P_H_A: the
    // getters answer 1, or 0 when the read of option 1 failed; the setters'
    // answers per option differ (see DriveSessionModeEntry.cpp).
    int32_t GetCaptureStates(DriveUpdateOptions option, CaptureStates* states);
    int32_t SetCaptureStates(const CaptureStates& states, DriveUpdateOptions option);
    int32_t GetAuxiliaryEncoderIndexState(DriveUpdateOptions option, AuxiliaryEncoderIndexStates* state);
    int32_t SetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates state, DriveUpdateOptions option);
    int32_t GetPwmInputState(DriveUpdateOptions option, PwmInputStates* state);
    int32_t SetPwmInputState(PwmInputStates state, DriveUpdateOptions option);
    int32_t GetPwmDirectionState(DriveUpdateOptions option, PwmDirectionStates* state);
    int32_t SetPwmDirectionState(PwmDirectionStates state, DriveUpdateOptions option);

    // The caches of the drive's storage areas (copies, under the storage
    // lock). Setting a cache clears its read mark: it no longer holds the
    // drive's area.
    std::vector<uint8_t> UserStorageCache();
    std::vector<uint8_t> MotionEngineStorageCache();
    void SetUserStorageCache(std::vector<uint8_t> bytes);
    void SetMotionEngineStorageCache(std::vector<uint8_t> bytes);
    // Whether the caches hold the drive's areas whole.
    bool IsUserMemoryRead();
    bool IsMotionEngineRead();

private:
    // ---- Mode entry steps (DriveSessionModeEntry.cpp) ----
    enum class SwitchWrite { NotSent, Queued, Refused, Confirmed, Failed };
    bool AwaitSuccess(uint32_t ticket);
    int32_t CachedModeOfOperation();
    void SetCachedModeOfOperation(int32_t mode);
    uint32_t CachedCanControlWord();
    void SetCachedCanControlWord(uint32_t word);
    int32_t RestoreActiveMode(int32_t readError, int32_t writeError);
    int32_t EnterHomingOnModeObjects(int32_t configuration, bool entering);
    int32_t EnterJoggingOnModeObjects(int32_t configuration, bool entering);
    int32_t EnterThroughActiveMode(LoopConfigurations configuration, bool entering, CommandSourceControls moduleSource,
                                   bool jogging);
    int32_t EnterMotionEngineOnModeObjects(bool entering);
    int32_t EnterMotionEngineOnControlWord(bool entering);
    int32_t EnterPvt(LoopConfigurations configuration, bool entering);
    uint32_t QueueDriveControlVerified(uint32_t mask, uint32_t bits);
    bool RefreshInputSwitches(DriveUpdateOptions option);
    uint32_t CachedInputSwitches();
    SwitchWrite ChangeInputSwitches(uint32_t mask, uint32_t bits, DriveUpdateOptions option);

    // The store's scope trace block.
    CScopeTraceData* ScopeTrace();
    // The PVT step rate: the power board's sampling frequency (kHz) x 500.
    double PvtTimeBase();
    // The point queue of the current link.
    PvtPointQueue& PvtQueue();
    // A verified read awaited within `budget`: true with the value when it
    // ended in success.
    bool ReadPvtValue(uint32_t code, std::chrono::milliseconds budget, int32_t* value);
    // A CAN network command (pre-operational, start), awaited.
    void WriteNetworkCommand(int32_t command);
    void ClearReadMarks();
    // A verified write or read under the session's lock, awaited: true when
    // it ended with status 1.
    bool WriteConfirmed(uint32_t code);
    bool ReadConfirmed(uint32_t code);
    // The user memory's size in bytes, read from the drive first when it
    // has not been read since construction or the last disconnection;
    // false when the drive has no user memory.
    bool UserMemorySize(uint32_t* size);
    // The user storage area's size for the whole-area operations: the
    // connected drive's (0 when it has no user memory), else the cached
    // size, 8192 when it names none; 0 when it is beyond what the session
    // holds.
    uint32_t UserAreaBytes();
    void MarkSignaturesChanged();
    // Waits for the final status every ticket gets; false only when none
    // came within a bound far beyond the link's own time-outs.
    bool WaitFinalStatus(uint32_t ticket, int32_t* status);
    // Appends what a project transfer could not do to the project's log.
    void ReportTransferNotices(const std::string& notices);

    // Declared first so that they outlive the manager's thread.
    std::unique_ptr<CDriveParameterStore> store_;
    std::unique_ptr<CInterfaceSelector> link_;
    std::unique_ptr<CFirmwareBurn> burner_;
    std::unique_ptr<CStoreLinkServices> linkServices_;
    std::unique_ptr<CSessionStoreLink> storeLink_;
    std::unique_ptr<CStoreTransferServices> transfers_;
    // Destroyed first: its destructor ends the communication thread.
    std::unique_ptr<CCommunicationManager> manager_;

    std::recursive_mutex storageLock_;
    std::mutex rawExchangeLock_;
    std::recursive_mutex parameterLock_;
    std::mutex verifiedWriteLock_;
    std::mutex verifiedReadLock_;
    std::mutex ticketStatusLock_;

    // The drive's file storage area size has not been read yet.
    bool sizeNotRead_ = true;
    std::vector<uint8_t> userStorage_;
    std::vector<uint8_t> motionEngineStorage_;
    // The project last opened or saved: its log beside it takes the notices
    // of the project transfers.
    std::string projectFileName_;

    std::mutex callbackLock_;
    SessionErrorCallback errorCallback_;
    SessionFileErrorCallback fileErrorCallback_;

    // The burn commands' engine: the session's own, or a test's.
    std::unique_ptr<IFirmwareBurner> ownBurner_;
    std::atomic<IFirmwareBurner*> burnerInUse_{nullptr};

    // The caches hold the drive's areas (cleared together).
    bool motionEngineRead_ = false;
    bool userMemoryRead_ = false;

    // PVT: the CAN drive lacks the scaled point object; the arm write's
    // ticket; the last point queued on CAN (the spacing check).
    std::atomic<bool> canPvtAlternate_{false};
    std::atomic<uint32_t> armTicket_{0};
    PvtPointRecord lastPointQueued_;

    // EnterMode's saved state (see SavedModes), guarded by its own lock,
    // held only while they are read or changed.
    std::mutex modeEntryLock_;
    int32_t savedHomingMode_ = 0;
    int32_t savedMode_ = 0;
    bool savedRecordHeld_ = false;
    ActiveDriveMode savedRecord_{};
};
