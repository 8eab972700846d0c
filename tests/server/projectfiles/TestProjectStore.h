#pragma once

// A parameter store for the project file tests: one instance of every block
// class at its slot, the text probe block of the text entry tests in the
// free slot 0x29, the scale cells and unit entries, the version texts and
// the records a project carries. Layouts follow the firmware feature table.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "server/blocks/ControlBoardFirmwareValues.h"
#include "server/blocks/ControlBoardValues.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/blocks/FunctionalityIdValues.h"
#include "server/blocks/NextGearRatio.h"
#include "server/blocks/PowerBoardValues.h"
#include "server/projectfiles/KdfProjectStore.h"
#include "tests/server/params/TextProbeBlock.h"

class CTestProjectStore : public IKdfProjectStore {
public:
    static constexpr uint32_t kSlots = 130;
    static constexpr uint32_t kProbeBlock = 0x29;

    CTestProjectStore();
    ~CTestProjectStore() override;
    CTestProjectStore(const CTestProjectStore&) = delete;
    CTestProjectStore& operator=(const CTestProjectStore&) = delete;

    std::unique_ptr<IKdfProjectStore> CloneForProject() const override;
    void AdoptProject(IKdfProjectStore& copy) override;
    uint32_t BlockSlotCount() const override { return kSlots; }
    CParameterData* BlockAt(uint32_t index) override { return index < kSlots ? blocks_[index].get() : nullptr; }
    UnitScalingTable UnitScaling() const override { return units_; }
    int32_t ApplyFirmwareVersion(const std::string& text, bool forceSerial) override;
    std::string GetCurrentVersionText() const override { return currentVersion; }
    std::string GetNewestVersionText() const override { return newestVersion; }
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
    uint32_t GetDriveModeFlags() const override { return driveModeFlags; }

    // The registered level a block's layout was last chosen at (0: none).
    uint32_t LevelOf(uint32_t index) const { return levels_[index]; }

    template <class Block>
    Block& At(uint32_t index)
    {
        return dynamic_cast<Block&>(*blocks_[index]);
    }
    CPowerBoardValues& PowerBoard() { return At<CPowerBoardValues>(0x19); }
    CControlBoardValues& ControlBoard() { return At<CControlBoardValues>(0x23); }
    CControlBoardFirmwareValues& Firmware() { return At<CControlBoardFirmwareValues>(0x2C); }
    CDriveConfigurationData& DriveConfiguration() { return At<CDriveConfigurationData>(0x2F); }
    CFunctionalityIdValues& Functionality() { return At<CFunctionalityIdValues>(0x4E); }
    CNextGearRatio& NextGearRatio() { return At<CNextGearRatio>(0x5F); }
    CTextProbeBlock& Probe() { return At<CTextProbeBlock>(kProbeBlock); }

    std::array<double, 24> cells{};
    std::string currentVersion;
    std::string projectVersion;
    // The text of the feature table's last row.
    std::string newestVersion;
    uint32_t projectConfigurationWord = 0;
    KdfProjectHeader projectHeader;
    AutoCommutationBytes autoCommutation{};
    bool autoCommutationFromProject = false;
    std::string librarySettings = "-0 -COM1 -9600 -50 -20 -20 -c:\\";
    // Server-wide in the real store; -1 until a project sets it.
    int32_t spoolerPollingInterval = -1;
    uint32_t projectFormat = 7;   // neither format until a project is opened
    uint32_t driveModeFlags = 1;  // velocity mode, as a store starts
    int migrations = 0;

private:
    // Takes what a project can change from another store.
    void CopyProjectFrom(CTestProjectStore& other);

    std::array<std::unique_ptr<CParameterData>, kSlots> blocks_;
    std::array<uint32_t, kSlots> levels_{};
    UnitScalingTable units_;
};
