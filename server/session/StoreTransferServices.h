#pragma once
// The session's parameter store and firmware engine as the connection probe
// and the project transfers of the communication manager use them.

#include <mutex>
#include <string>

#include "server/link/ProjectTransferServices.h"

class CDriveParameterStore;
class CFirmwareBurn;

class CStoreTransferServices : public IProjectTransferServices {
public:
    CStoreTransferServices(CDriveParameterStore& store, CFirmwareBurn& burner) : store_(store), burner_(burner) {}

    void ResetForNewConnection() override;
    std::string GetFirmwareVersion() override;
    std::int32_t ApplyFirmwareVersion(const std::string& text) override;
    std::string GetDriveIdentification() override;
    std::string GetProjectVersionText() override;
    std::uint32_t GetProjectConfigurationWord() override;

    std::uint32_t GetReadEntryId(std::uint32_t blockId) override;
    std::uint32_t StartReadIteration() override;
    std::uint32_t NextReadableBlock() override;
    std::uint32_t StartWriteIteration() override;
    std::uint32_t NextWritableBlock() override;
    bool HasReadAddress(std::uint32_t id) override;

    std::int64_t GetIntValue(std::uint32_t id) override;
    void SetIntValue(std::uint32_t id, std::int64_t value) override;
    double GetDoubleValue(std::uint32_t id) override;
    std::string GetTextValue(std::uint32_t id) override;
    void SetTextValue(std::uint32_t id, const std::string& text) override;

    bool IsFirmwareBurnPending() override;
    bool IsModeName(const std::string& firmwareText) override;
    void PrepareProjectForWrite() override;
    void RescaleValues(double projectValue, double driveValue) override;
    void MigrateProjectData(const std::string& projectVersionText, const std::string& firmwareText) override;

    // The notices of the services since the last call (one line each), and
    // empties them.
    std::string TakeMessages();

private:
    CDriveParameterStore& store_;
    CFirmwareBurn& burner_;
    std::mutex messagesLock_;
    std::string messages_;
};
