#pragma once

// The parameter store as the text project reader and writer see it. A
// project is read into a second store (made by CloneForProject) and taken
// over under the store lock only when it was read whole.
//
// Reading and writing work on such a copy (a save writes from one taken
// under the store lock); the caller holds the session's parameter lock so
// that no other project or accessor call runs in between. Nothing here
// calls the link or waits while it holds the store lock.

#include <functional>
#include <memory>

#include "server/projectfiles/KdfProjectStore.h"
#include "server/store/DriveParameterStore.h"

class CStoreKdfProject : public IKdfProjectStore {
public:
    explicit CStoreKdfProject(CDriveParameterStore& store);
    ~CStoreKdfProject() override;

    std::unique_ptr<IKdfProjectStore> CloneForProject() const override;
    // A second store holding what `store` holds of a project, taken under
    // its store lock (the fixed-width writer packs its images from one):
    // the store's project scratch when it has one to lend (see
    // CDriveParameterStore::TakeProjectScratch), filled anew.
    // `prepare`, when given, runs on `store` in the same hold of the store
    // lock, just before the copy is taken.
    static std::unique_ptr<CDriveParameterStore> CopyOf(CDriveParameterStore& store,
                                                        const std::function<void()>& prepare = {});
    // The store's lock is not held while the scratch is taken and the link
    // asked for its type: only `prepare` and the copy run under it.
    std::unique_ptr<IKdfProjectStore> CloneAfter(const std::function<void(IKdfProjectStore&)>& prepare) override;
    void AdoptProject(IKdfProjectStore& copy) override;
    uint32_t BlockSlotCount() const override { return CDriveParameterStore::kBlockTableSize; }
    CParameterData* BlockAt(uint32_t index) override { return store_.BlockAt(index); }
    UnitScalingTable UnitScaling() const override { return store_.unitScaling.Table(); }
    int32_t ApplyFirmwareVersion(const std::string& text, bool forceSerial) override;
    std::string GetCurrentVersionText() const override { return store_.GetDriveVersionText(); }
    std::string GetNewestVersionText() const override { return store_.GetDriveIdentification(); }
    std::string GetProjectVersionText() const override { return store_.GetProjectVersionText(); }
    void SetProjectVersionText(const std::string& text) override { store_.SetProjectVersionText(text); }
    void SetProjectConfigurationWord(uint32_t word) override { store_.projectConfigurationWord = word; }
    int32_t MigrateProjectData(const std::string& projectText, const std::string& targetText) override;
    void SetProjectHeader(const KdfProjectHeader& header) override;
    AutoCommutationBytes GetAutoCommutation() const override;
    void SetAutoCommutation(const AutoCommutationBytes& bytes) override;
    void SetLibrarySettings(const std::string& text) override { store_.SetOrvaneSettings(text); }
    void SetSpoolerPollingInterval(int32_t milliseconds) override;
    void SetProjectFormat(uint32_t format) override { store_.projectFormat = format; }
    uint32_t GetDriveModeFlags() const override { return store_.GetDriveModeFlags(); }
    std::unique_lock<std::recursive_mutex> LockValues() override
    {
        return std::unique_lock<std::recursive_mutex>(store_.StoreLock());
    }

private:
    // Owns a copy of `origin`, whose scratch it gives back when it goes.
    CStoreKdfProject(std::unique_ptr<CDriveParameterStore> own, CDriveParameterStore* origin);
    // What a project can change, from one store into another, under the
    // target's store lock: no link call and no wait. The host library
    // settings text is handed over by the caller, after the lock.
    static void CopyProject(CDriveParameterStore& to, CDriveParameterStore& from,
                            PELLIX_COMMUNICATION_INTERFACES linkType);

    std::unique_ptr<CDriveParameterStore> owned_;
    CDriveParameterStore* origin_ = nullptr;
    CDriveParameterStore& store_;
};
