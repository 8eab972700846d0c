/*
 * Keeps drive models by adapter and index in one process-wide registry made on demand. One lock
 * guards the pointer to the registry and another, inside it, guards the maps. Lookups return
 * either a plain pointer, which does not keep the model alive, or a shared one, which does.
 * Releases take entries out of the maps under the lock and let go of them afterwards.
 */
#include "app/model/DriveModelRegistry.h"

#include <utility>
#include <vector>

#include "app/units/UnitDefinitions.h"

namespace qvx_drive {

namespace {

// The singleton and the lock that guards the pointer to it.
std::mutex& RegistryLock()
{
    // A local static is built on first use, so the lock is ready whatever the order of static
    // initialisation.
    static std::mutex lock;
    return lock;
}

std::unique_ptr<DriveModelRegistry>& Registry()
{
    static std::unique_ptr<DriveModelRegistry> registry;
    return registry;
}

}  // namespace

DriveModelRegistry::~DriveModelRegistry()
{
    ReleaseAll();
}

DriveModel* DriveModelRegistry::GetModel(const void* adapter, int index)
{
    if (index < 0 || index >= kModelCount)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    // Indexing inserts an empty pointer for an unknown adapter, which the next test fills.
    std::shared_ptr<DriveModel>& model = m_models[index][adapter];
    if (!model)
        model = std::make_shared<DriveModel>();
    return model.get();
}

std::shared_ptr<DriveModel> DriveModelRegistry::KeepModel(const void* adapter, int index)
{
    if (index < 0 || index >= kModelCount)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_models[index].find(adapter);
    // The copy is made while the lock is held, so a release cannot free the model in between.
    return found != m_models[index].end() ? found->second : nullptr;
}

void DriveModelRegistry::ReleaseModels(const void* adapter)
{
    // The models are deleted outside the lock, index 0 first.
    std::vector<std::shared_ptr<DriveModel>> released;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& models : m_models) {
            const auto found = models.find(adapter);
            if (found == models.end())
                continue;
            released.push_back(std::move(found->second));
            models.erase(found);
        }
    }
    // Resetting one by one fixes the order, which destroying the vector would not promise.
    for (std::shared_ptr<DriveModel>& model : released)
        model.reset();
}

void DriveModelRegistry::ReleaseAll()
{
    std::map<const void*, std::shared_ptr<DriveModel>> released[kModelCount];
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The swap leaves the member maps empty, so a repeated call, such as the destructor's,
        // finds nothing to do.
        for (int i = 0; i < kModelCount; ++i)
            released[i].swap(m_models[i]);
    }
    for (auto& models : released)
        models.clear();
}

DriveModelRegistry& GetDriveModelRegistry()
{
    std::lock_guard<std::mutex> guard(RegistryLock());
    std::unique_ptr<DriveModelRegistry>& registry = Registry();
    if (!registry) {
        registry = std::make_unique<DriveModelRegistry>();
        // Runs with the registry lock held, so it must not ask for the registry itself: the mutex
        // is not recursive.
        DefineUnits();
    }
    return *registry;
}

DriveModel* GetDriveModel(const void* adapter, int index)
{
    return GetDriveModelRegistry().GetModel(adapter, index);
}

std::shared_ptr<DriveModel> KeepDriveModel(const void* adapter, int index)
{
    // Held until KeepModel returns, so a full release cannot take the registry away meanwhile.
    std::lock_guard<std::mutex> guard(RegistryLock());
    std::unique_ptr<DriveModelRegistry>& registry = Registry();
    return registry ? registry->KeepModel(adapter, index) : nullptr;
}

void ReleaseDriveModels(const void* adapter)
{
    if (adapter) {
        GetDriveModelRegistry().ReleaseModels(adapter);
        return;
    }
    std::unique_ptr<DriveModelRegistry> registry;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        registry = std::move(Registry());
    }
    if (!registry)
        return;
    registry->ReleaseAll();
    registry.reset();
    // Goes last, because calibrations in the models are given unit pointers from that registry.
    ReleaseUnitRegistry();
}

}  // namespace qvx_drive
