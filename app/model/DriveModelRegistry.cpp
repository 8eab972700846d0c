#include "app/model/DriveModelRegistry.h"

#include "app/framework/units/UnitDefinitions.h"

namespace qvx_drive {

namespace {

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
    std::unique_ptr<DriveModel>& model = m_models[index][adapter];
    if (!model)
        model = std::make_unique<DriveModel>();
    return model.get();
}

void DriveModelRegistry::ReleaseModels(const void* adapter)
{
    for (auto& models : m_models)
        models.erase(adapter);
}

void DriveModelRegistry::ReleaseAll()
{
    for (auto& models : m_models)
        models.clear();
}

DriveModelRegistry& GetDriveModelRegistry()
{
    std::unique_ptr<DriveModelRegistry>& registry = Registry();
    if (!registry) {
        registry = std::make_unique<DriveModelRegistry>();
        DefineUnits();
    }
    return *registry;
}

DriveModel* GetDriveModel(const void* adapter, int index)
{
    return GetDriveModelRegistry().GetModel(adapter, index);
}

void ReleaseDriveModels(const void* adapter)
{
    if (adapter) {
        GetDriveModelRegistry().ReleaseModels(adapter);
        return;
    }
    std::unique_ptr<DriveModelRegistry>& registry = Registry();
    if (!registry)
        return;
    registry->ReleaseAll();
    registry.reset();
    ReleaseUnitRegistry();
}

}  // namespace qvx_drive
