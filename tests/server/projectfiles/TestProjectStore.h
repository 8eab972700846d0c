#pragma once

// A parameter store for the project file tests: one instance of every block
// built so far at its slot, the text probe block of the text entry tests,
// the scale cells and unit entries, the version texts and the records a
// project carries. Layouts follow the firmware feature table.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "server/blocks/ActiveModeSelectionRequest.h"
#include "server/blocks/ActiveModeStatus.h"
#include "server/blocks/AmplifierEnableData.h"
#include "server/blocks/ControlBoardFirmwareValues.h"
#include "server/blocks/ControlBoardValues.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/blocks/FirmwareBurnData.h"
#include "server/blocks/FpgaFirmwareBurnData.h"
#include "server/blocks/FunctionalityIdValues.h"
#include "server/blocks/NextGearRatio.h"
#include "server/blocks/OperationalModeData.h"
#include "server/blocks/PowerBoardValues.h"
#include "server/blocks/StatusData.h"
#include "server/projectfiles/KdfProjectStore.h"
#include "tests/server/params/TextProbeBlock.h"

class CTestProjectStore : public IKdfProjectStore {
public:
    static constexpr uint32_t kSlots = 130;
    static constexpr uint32_t kProbeBlock = 0x7B;

    CTestProjectStore();
    CTestProjectStore(const CTestProjectStore&) = delete;
    CTestProjectStore& operator=(const CTestProjectStore&) = delete;

    std::unique_ptr<IKdfProjectStore> CloneForProject() const override;
    void AdoptProject(IKdfProjectStore& copy) override;
    uint32_t BlockSlotCount() const override { return kSlots; }
    CParameterData* BlockAt(uint32_t index) override { return index < kSlots ? table_[index] : nullptr; }
    UnitScalingTable UnitScaling() const override { return units_; }
    int32_t ApplyFirmwareVersion(const std::string& text, bool forceSerial) override;
    std::string GetCurrentVersionText() const override { return currentVersion; }
    std::string GetProjectVersionText() const override { return projectVersion; }
    void SetProjectVersionText(const std::string& text) override { projectVersion = text; }
    void SetProjectConfigurationWord(uint32_t word) override { projectConfigurationWord = word; }
    int32_t MigrateProjectData(const std::string& projectText, const std::string& targetText) override;
    void SetProjectHeader(const KdfProjectHeader& header) override { projectHeader = header; }
    AutoCommutationBytes GetAutoCommutation() const override { return autoCommutation; }
    void SetAutoCommutation(const AutoCommutationBytes& bytes) override;
    void SetLibrarySettings(const std::string& text) override { librarySettings = text; }
    void SetSpoolerPollingInterval(int32_t milliseconds) override { spoolerPollingInterval = milliseconds; }
    void SetProjectFormat(uint32_t format) override { projectFormat = format; }

    // The registered level a block's layout was last chosen at (0: none).
    uint32_t LevelOf(uint32_t index) const { return levels_[index]; }

    CStatusData status;
    CFirmwareBurnData firmwareBurn;
    CAmplifierEnableData amplifierEnable;
    CPowerBoardValues powerBoard;
    COperationalModeData operationalMode;
    CControlBoardValues controlBoard;
    CControlBoardFirmwareValues firmware;
    CDriveConfigurationData driveConfiguration;
    CFunctionalityIdValues functionality;
    CFpgaFirmwareBurnData fpgaBurn;
    CNextGearRatio nextGearRatio;
    CActiveModeSelectionRequest modeRequest;
    CActiveModeStatus modeStatus;
    CTextProbeBlock probe;

    std::array<double, 24> cells{};
    std::string currentVersion;
    std::string projectVersion;
    uint32_t projectConfigurationWord = 0;
    KdfProjectHeader projectHeader;
    AutoCommutationBytes autoCommutation{};
    bool autoCommutationFromProject = false;
    std::string librarySettings = "-0 -COM1 -9600 -50 -20 -20 -c:\\";
    // Server-wide in the real store; -1 until a project sets it.
    int32_t spoolerPollingInterval = -1;
    uint32_t projectFormat = 7;  // neither format until a project is opened
    int migrations = 0;

private:
    // Takes what a project can change from another store.
    void CopyProjectFrom(const CTestProjectStore& other);

    std::array<CParameterData*, kSlots> table_{};
    std::array<uint32_t, kSlots> levels_{};
    UnitScalingTable units_;
};
