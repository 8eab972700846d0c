/*
 * Keeps the process-wide file dialog service in a slot, which is given a factory for
 * QtFileDialogService.
 */
#include "platform/ui/FileDialogService.h"

#include "platform/ui/QtFileDialogService.h"
#include "platform/ui/ServiceSlot.h"

namespace {

ServiceSlot<IFileDialogService>& Slot()
{
    // Built on the first call, so static initialisation order does not matter.
    static ServiceSlot<IFileDialogService> slot(
        []() -> std::shared_ptr<IFileDialogService> { return std::make_shared<QtFileDialogService>(); });
    return slot;
}

}  // namespace

IFileDialogService& GetFileDialogService()
{
    return *Slot().Get();
}

std::shared_ptr<IFileDialogService> SetFileDialogService(std::shared_ptr<IFileDialogService> service)
{
    return Slot().Set(std::move(service));
}
