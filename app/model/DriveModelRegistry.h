#pragma once

#include "app/model/DriveModel.h"

#include <map>
#include <memory>
#include <mutex>

namespace qvx_drive {

// The two models of every drive adapter: index 0 the drive's values, index 1
// the values being edited. The adapter is only a key here. The registry owns
// every model. The user-interface thread makes, uses and releases them; a
// converter on another thread (the scope's capture) reaches a model only
// through KeepModel, which holds it alive for as long as the caller keeps
// the pointer, so a release during a disconnect never frees a model under a
// running conversion. The maps are guarded by one lock.
class DriveModelRegistry {
public:
    static constexpr int kModelCount = 2;

    DriveModelRegistry() = default;
    DriveModelRegistry(const DriveModelRegistry&) = delete;
    DriveModelRegistry& operator=(const DriveModelRegistry&) = delete;
    ~DriveModelRegistry();

    // The adapter's model of the index, made on first request; null for an
    // index other than 0 and 1.
    DriveModel* GetModel(const void* adapter, int index);
    // The adapter's model of the index held alive by the returned pointer;
    // null when the adapter has none. Never makes one: a converter on
    // another thread must not bring back the models of an adapter that is
    // being released.
    std::shared_ptr<DriveModel> KeepModel(const void* adapter, int index);
    // Deletes the adapter's model of index 0, then that of index 1 (a model
    // still kept by a converter goes when the converter lets it go).
    void ReleaseModels(const void* adapter);
    // Deletes every model.
    void ReleaseAll();

private:
    std::mutex m_lock;
    std::map<const void*, std::shared_ptr<DriveModel>> m_models[kModelCount];
};

// The registry; made on first request, which also fills the unit registry.
DriveModelRegistry& GetDriveModelRegistry();
// The adapter's model 0 (drive values) or 1 (edited values), made on first
// request; null for any other index.
DriveModel* GetDriveModel(const void* adapter, int index);
// The adapter's model, held alive by the returned pointer; null when there
// is no registry or no such model (nothing is made).
std::shared_ptr<DriveModel> KeepDriveModel(const void* adapter, int index);
// With an adapter: deletes its two models (making the registry when it is
// missing). With null: deletes every model and the registry, then releases
// the unit registry; nothing when there is no registry.
void ReleaseDriveModels(const void* adapter);

}  // namespace qvx_drive
