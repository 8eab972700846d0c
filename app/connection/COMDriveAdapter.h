#pragma once

#include "app/framework/editing/IDriveAdapter.h"
#include "app/model/commander/IDriveClock.h"
#include "app/model/transfer/IDriveConnector.h"
#include "app/model/transfer/IMotionController.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/IStorageTransfer.h"
#include "interfaces/IPellix.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace qvx_drive {
class IDriveReporter;
}
namespace qvx_host {
class Channel;
}

namespace kv_drive {

// The one bridge between the drive model and the drive-access server: the
// model's five drive interfaces (the requester as the editing framework's
// IDriveAdapter, first, so that every pointer to the requester is the
// adapter's own address), each operation a call of IPellix. A failed
// HRESULT is thrown as qvx::com::_com_error with IPellix's id (E_POINTER
// without a server); the server's own result codes become false. Holds no
// lock: the server serialises its state. The pauses (after a connect
// attempt, after a bridge command) are taken from the drive clock, and a
// verified message is waited for by the server, about 300 ms at most.
class COMDriveAdapter : public IDriveAdapter,
                        public qvx_drive::IDriveConnector,
                        public qvx_drive::IMotionController,
                        public qvx_drive::IParamTransfer,
                        public qvx_drive::IStorageTransfer {
public:
    // The server's interface for each channel kind (RS-232, RS-485, USB,
    // CAN, SynqNet, Ethernet).
    static constexpr std::array<PELLIX_COMMUNICATION_INTERFACES, 6> kChannelKindToInterface{
        RS_232, RS_485, USB, CAN_KVASER, SYNQ_NET, ETHERNET};
    // The channel of the newest adapter destroyed, taken by the next one
    // made; cleared by Disconnect.
    static inline std::atomic<qvx_host::Channel*> lastChannel{nullptr};

    static constexpr int kConnectPause = 500;
    static constexpr int kBridgePause = 300;
    static constexpr ULONG kVerifiedBudget = 300;
    // How long ConfirmWrites waits for the drive to answer the writes before
    // it: three tries of a message the drive does not answer, with their
    // pauses, and more.
    static constexpr ULONG kConfirmBudget = 3000;

    // Takes a reference of its own on `pellix` (which may be null: every
    // server call then throws E_POINTER). `clock` null: the steady clock.
    COMDriveAdapter(IPellix* pellix, qvx_drive::IDriveReporter* reporter, qvx_drive::IDriveClock* clock = nullptr);
    ~COMDriveAdapter() override;
    COMDriveAdapter(const COMDriveAdapter&) = delete;
    COMDriveAdapter& operator=(const COMDriveAdapter&) = delete;

    // IDataRequester
    qvx_drive::IDriveConnector* GetDriveConnector() override { return this; }
    qvx_drive::IDriveReporter* GetDriveReporter() override { return m_reporter; }
    qvx_drive::IMotionController* GetMotionController() override { return this; }
    qvx_drive::IParamTransfer* GetParamTransfer() override { return this; }
    void* GetFurtherInterface() override { return nullptr; }
    qvx_drive::IStorageTransfer* GetStorageTransfer() override { return this; }

    // IDriveConnector
    int GetDriveAddress() override { return m_driveAddress; }
    bool SetDriveAddress(int address) override;
    qvx_host::Channel* GetChannel() override { return m_channel; }
    void SetChannel(qvx_host::Channel* channel) override { m_channel = channel; }
    bool ApplyChannel() override;
    bool Connect() override;
    bool IsConnected() override;
    void Disconnect() override;
    bool IsCanInterface() override;
    bool Unsupported9() override { return false; }
    bool Unsupported10() override { return false; }
    void* Unsupported11() override { return nullptr; }
    bool Unsupported12(const std::string&) override { return false; }
    bool Unsupported13(const std::string&) override { return false; }

    // IMotionController
    bool GetBridgeState() override;
    bool SetBridgeState(bool powerOn) override;
    void SetBridgeDirections(bool positive, bool negative) override;
    bool EnableQuickStop(bool enable) override;
    bool GetExtendPosition(double& position) override;
    bool GetActiveDriveMode(ActiveDriveMode& mode, int option) override;
    bool SetActiveDriveMode(const ActiveDriveMode& mode, int option) override;
    bool EnterMode(int mode, bool enter) override;
    bool ActivateHomingMethod(bool active) override;
    bool ActivateJogging(int direction, int selection) override;
    bool InitializePvt() override;
    bool SendPvtPointsToDrive(PvtDataStruct* points, int count) override;
    unsigned GetNumberOfPointsInPvtSpooler() override;
    bool GetLastPvtPointSentToDrive(PvtDataStruct* point) override;
    bool GetLastPvtPointConsumedByTheDrive(PvtDataStruct* point) override;
    bool ClearPvtBuffer(bool inDrive, bool inSpooler) override;
    bool PreparePvtMode(bool enter) override;
    bool ArmPvtGenerator() override;
    bool StartPvtMotion() override;
    uint16_t GetPvtQuickStatus() override;

    // IParamTransfer (IsConnected is the connector's)
    bool IsAvailable(int code) override;
    bool GetParameterString(int code, std::string& text) override;
    bool GetParameterValueDouble(int code, double& value) override;
    bool GetParameterValueFloat(int code, float& value) override;
    bool GetParameterValueInt(int code, int& value) override;
    bool GetParameterValueLongLong(int code, int64_t& value) override;
    bool GetFaultActionsAvailable(int code, int& mask) override;
    bool SetParameterString(int code, const std::string& text) override;
    bool SetParameterValueDouble(int code, double value) override;
    bool SetParameterValueFloat(int code, float value) override;
    bool SetParameterValueInt(int code, int value) override;
    bool SetParameterValueLongLong(int code, int64_t value) override;
    bool WriteParameterToDrive(int code, bool verified) override;
    bool ReadParameterFromDrive(int code, bool verified) override;
    std::string TakeWriteFailure() override;
    bool ConfirmWrites(std::string& reason) override;
    // The user's words for a status the server recorded under a ticket
    // (MessageVerifiedSentStatus); "" for success.
    static std::string TicketStatusText(LONG status);

    // IStorageTransfer
    int GetStorageSize(int area) override;
    int GetStorageLength(int area) override;
    bool GetStorage(int area, void* buffer, int bytes) override;
    bool PutStorage(int area, const void* buffer, int bytes) override;

    bool GetPositiveEnable() const { return m_positiveEnable; }
    bool GetNegativeEnable() const { return m_negativeEnable; }
    bool AreDirectionsSet() const { return m_directionsSet; }

private:
    IPellix& Server() const;
    bool WaitVerified(ULONG handle);
    bool FailWrite(std::string reason);

    // Why the last write failed, until taken.
    std::string m_writeFailure;
    // Writes sent without a ticket and not yet confirmed.
    unsigned m_unconfirmedWrites = 0;

    IPellix* m_pellix;
    qvx_drive::IDriveReporter* m_reporter;
    qvx_host::Channel* m_channel;
    int m_driveAddress = -1;
    // Both directions enabled until the application says otherwise.
    bool m_positiveEnable = true;
    bool m_negativeEnable = true;
    bool m_directionsSet = false;
    qvx_drive::IDriveClock* m_clock;
};

}  // namespace kv_drive
