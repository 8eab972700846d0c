#include "server/store/StoreKdfProject.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "server/link/CommunicationManager.h"

CStoreKdfProject::CStoreKdfProject(CDriveParameterStore& store) : store_(store) {}

CStoreKdfProject::CStoreKdfProject(std::unique_ptr<CDriveParameterStore> own, CDriveParameterStore* origin)
    : owned_(std::move(own)),
      origin_(origin),
      store_(*owned_)
{
}

CStoreKdfProject::~CStoreKdfProject()
{
    if (owned_ && origin_ != nullptr)
        origin_->ReturnProjectScratch(std::move(owned_));
}

void CStoreKdfProject::CopyProject(CDriveParameterStore& to, CDriveParameterStore& from,
                                   PELLIX_COMMUNICATION_INTERFACES linkType)
{
    for (uint32_t index = 0; index < CDriveParameterStore::kBlockTableSize; ++index) {
        CParameterData* target = to.BlockAt(index);
        const CParameterData* source = from.BlockAt(index);
        if (target != nullptr && source != nullptr)
            target->CopyValuesFrom(*source);
    }
    // Members without a parameter id that a project sets.
    to.powerBoardValues.internalShuntInductance = from.powerBoardValues.internalShuntInductance;
    to.controlBoardFirmwareValues.motionEngineVersion = from.controlBoardFirmwareValues.motionEngineVersion;
    to.controlBoardFirmwareValues.motionEngineProgramPageSize =
        from.controlBoardFirmwareValues.motionEngineProgramPageSize;
    std::copy_n(from.unitScaling.Cells(), StoreUnitScaling::kCellCount, to.unitScaling.Cells());
    // The layouts follow the version text, one the source store recognised:
    // applied as it stands, without asking a drive.
    const std::string version = from.GetDriveVersionText();
    if (!version.empty())
        to.ApplyRecognisedVersion(version, linkType);
    to.SetProjectVersionText(from.GetProjectVersionText());
    to.projectFormat = from.projectFormat;
    to.projectAutoCommutation = from.projectAutoCommutation;
    to.projectAutoCommutationTail = from.projectAutoCommutationTail;
    to.projectAutoCommutationPresent = from.projectAutoCommutationPresent;
    to.projectConfiguration = from.projectConfiguration;
    to.projectConfigurationWord = from.projectConfigurationWord;
}

std::unique_ptr<CDriveParameterStore> CStoreKdfProject::CopyOf(CDriveParameterStore& store,
                                                               const std::function<void()>& prepare)
{
    // A store that never chose its layouts hands them over as a new store
    // has them: the copy is a new store too.
    auto copy = store.TakeProjectScratch(store.GetDriveVersionText().empty());
    // The copy's layouts as the store's link would place them.
    const PELLIX_COMMUNICATION_INTERFACES linkType = store.LinkTypeForLayouts();
    {
        std::lock_guard guard(store.StoreLock());
        if (prepare)
            prepare();
        CopyProject(*copy, store, linkType);
    }
    // The copy has no link: its settings text changes nothing else.
    copy->SetOrvaneSettings(store.GetOrvaneSettings());
    return copy;
}

std::unique_ptr<IKdfProjectStore> CStoreKdfProject::CloneForProject() const
{
    return std::unique_ptr<IKdfProjectStore>(new CStoreKdfProject(CopyOf(store_), &store_));
}

std::unique_ptr<IKdfProjectStore> CStoreKdfProject::CloneAfter(const std::function<void(IKdfProjectStore&)>& prepare)
{
    return std::unique_ptr<IKdfProjectStore>(new CStoreKdfProject(CopyOf(store_, [&] { prepare(*this); }), &store_));
}

void CStoreKdfProject::AdoptProject(IKdfProjectStore& copy)
{
    CDriveParameterStore& source = dynamic_cast<CStoreKdfProject&>(copy).store_;
    const PELLIX_COMMUNICATION_INTERFACES linkType = store_.LinkTypeForLayouts();
    {
        std::lock_guard guard(store_.StoreLock());
        CopyProject(store_, source, linkType);
        // The copy's values give the store's board the factors the copy
        // derived, and mark those it could not give to be reported once
        // the lock is released.
        store_.powerBoardValues.OnValuesUpdated();
    }
    // Setting the text also hands its interval to the link: only a changed
    // text, and never under the store lock.
    if (const std::string settings = source.GetOrvaneSettings(); settings != store_.GetOrvaneSettings())
        store_.SetOrvaneSettings(settings);
}

int32_t CStoreKdfProject::ApplyFirmwareVersion(const std::string& text, bool forceSerial)
{
    return store_.ApplyFirmwareVersion(text, forceSerial);
}

int32_t CStoreKdfProject::MigrateProjectData(const std::string& projectText, const std::string& targetText)
{
    return store_.MigrateProjectData(projectText, targetText);
}

void CStoreKdfProject::SetProjectHeader(const KdfProjectHeader& header)
{
    DriveConfigurationHeader& h = store_.projectConfiguration;
    h.ratedPeakCurrent = header.ratedPeakCurrent;
    h.ratedContinuousCurrent = header.ratedContinuousCurrent;
    h.busOverVoltage = header.busOverVoltage;
    h.busUnderVoltage = header.busUnderVoltage;
    h.maxSwitchingFrequency = header.maxSwitchingFrequency;
    h.ratedShuntPower = header.ratedShuntPower;
    h.internalShuntResistance = header.internalShuntResistance;
    h.internalShuntInductance = header.internalShuntInductance;
    h.maxShuntFrequency = header.maxShuntFrequency;
    h.externalShunt = header.externalShunt;
    h.internalShuntMaxContCurrent = header.internalShuntMaxContinuousCurrent;
    h.controlBoardName = header.controlBoardName;
    h.powerBoardName = header.powerBoardName;
}

AutoCommutationBytes CStoreKdfProject::GetAutoCommutation() const
{
    AutoCommutationBytes bytes{};
    std::memcpy(bytes.data(), &store_.projectAutoCommutation, kAutoCommutationSize);
    bytes.back() = store_.projectAutoCommutationTail;
    return bytes;
}

void CStoreKdfProject::SetAutoCommutation(const AutoCommutationBytes& bytes)
{
    static_assert(sizeof(AutoCommutationData) == kAutoCommutationSize);
    std::memcpy(&store_.projectAutoCommutation, bytes.data(), kAutoCommutationSize);
    store_.projectAutoCommutationTail = bytes.back();
    store_.projectAutoCommutationPresent = true;
}

void CStoreKdfProject::SetSpoolerPollingInterval(int32_t milliseconds)
{
    ::SetSpoolerPollingInterval(milliseconds);
}
