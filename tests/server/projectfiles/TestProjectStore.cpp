#include "TestProjectStore.h"

#include <vector>

#include "server/blocks/FirmwareFeatureTable.h"
#include "server/params/TextUtilities.h"

namespace {

constexpr std::array<double, 24> kInitialCells = {
    0.00221, 0.0, 0.05, 0.005, 0.1, 2.83333, 182.04444, 0.0166666666, 1.0, 0.0, 0.0005, 0.001,
    0.046663555, 0.046663555, 1.0, 0.2, 0.0, 8.0, 5000.0, 3000.0, 1e-06, 1.0, 0.0, 1.0 / 65536.0,
};

// The first two cell pairs of each unit entry (cell numbers; -1: identity).
constexpr int kUnitPairs[20][4] = {
    {7, 9, -1, -1}, {-1, -1, -1, -1}, {0, 9, -1, -1}, {1, 9, -1, -1}, {2, 9, -1, -1},
    {4, 9, -1, -1}, {5, 9, -1, -1}, {-1, -1, 12, 16}, {14, 9, -1, -1}, {10, 9, -1, -1},
    {6, 9, -1, -1}, {13, 9, -1, -1}, {-1, -1, -1, -1}, {11, 9, -1, -1}, {23, 9, -1, -1},
    {11, 9, -1, -1}, {20, 9, -1, -1}, {3, 9, -1, -1}, {21, 22, -1, -1}, {7, 22, 11, 9},
};

}  // namespace

CTestProjectStore::CTestProjectStore() : cells(kInitialCells)
{
    table_[0x0D] = &status;
    table_[0x10] = &firmwareBurn;
    table_[0x13] = &amplifierEnable;
    table_[0x19] = &powerBoard;
    table_[0x20] = &operationalMode;
    table_[0x23] = &controlBoard;
    table_[0x2C] = &firmware;
    table_[0x2F] = &driveConfiguration;
    table_[0x4E] = &functionality;
    table_[0x55] = &fpgaBurn;
    table_[0x5F] = &nextGearRatio;
    table_[0x70] = &modeRequest;
    table_[0x71] = &modeStatus;
    table_[kProbeBlock] = &probe;
    powerBoard.BindScaleFactors(cells.data());
    for (uint32_t unit = 0; unit < 20; ++unit) {
        UnitScalingTable::UnitEntry entry{};
        for (int pair = 0; pair < 2; ++pair)
            for (int cell = 0; cell < 2; ++cell) {
                const int number = kUnitPairs[unit][pair * 2 + cell];
                entry.pairs[pair][cell] = number < 0 ? nullptr : &cells[number];
            }
        units_.SetUnit(unit, entry);
    }
}

void CTestProjectStore::CopyProjectFrom(const CTestProjectStore& other)
{
    for (uint32_t index = 0; index < kSlots; ++index)
        if (table_[index] != nullptr)
            table_[index]->CopyValuesFrom(*other.table_[index]);
    powerBoard.internalShuntInductance = other.powerBoard.internalShuntInductance;
    firmware.motionEngineVersion = other.firmware.motionEngineVersion;
    firmware.motionEngineProgramPageSize = other.firmware.motionEngineProgramPageSize;
    cells = other.cells;
    if (!other.currentVersion.empty())
        ApplyFirmwareVersion(other.currentVersion, false);
    currentVersion = other.currentVersion;
    projectVersion = other.projectVersion;
    projectConfigurationWord = other.projectConfigurationWord;
    projectHeader = other.projectHeader;
    autoCommutation = other.autoCommutation;
    autoCommutationFromProject = other.autoCommutationFromProject;
    librarySettings = other.librarySettings;
    spoolerPollingInterval = other.spoolerPollingInterval;
    projectFormat = other.projectFormat;
    migrations = other.migrations;
}

std::unique_ptr<IKdfProjectStore> CTestProjectStore::CloneForProject() const
{
    auto copy = std::make_unique<CTestProjectStore>();
    copy->CopyProjectFrom(*this);
    return copy;
}

void CTestProjectStore::AdoptProject(IKdfProjectStore& copy)
{
    CopyProjectFrom(dynamic_cast<CTestProjectStore&>(copy));
}

int32_t CTestProjectStore::ApplyFirmwareVersion(const std::string& text, bool forceSerial)
{
    FirmwareFeatureTable features;
    BuildFirmwareFeatureTable(features);
    std::string version = text;
    MakeUpper(version);
    if (!IsKnownFirmwareVersion(features, version))
        return -1;
    for (uint32_t index = 0; index < kSlots; ++index) {
        CParameterData* block = table_[index];
        if (block == nullptr)
            continue;
        std::vector<uint32_t> registered;
        const uint32_t mode = block->ListSectionTables(registered);
        const uint32_t level =
            GetFirmwareFeatureLevel(features, registered, static_cast<int32_t>(mode), version);
        if (level == 0)
            block->ClearLayout();
        else
            block->ApplySectionLayout(level, forceSerial);
        levels_[index] = level;
    }
    currentVersion = version;
    return 1;
}

int32_t CTestProjectStore::MigrateProjectData(const std::string&, const std::string&)
{
    ++migrations;
    return 1;
}

void CTestProjectStore::SetAutoCommutation(const AutoCommutationBytes& bytes)
{
    autoCommutation = bytes;
    autoCommutationFromProject = true;
}
