/*
 * Holds one lazily made program image per adapter in a single shared map that exists only between
 * the create and destroy calls. Validity checks go through the same lookup, so they can create an
 * image too.
 */
#include "app/model/transfer/ProgramImageRegistry.h"

#include "app/model/motion/ProgramImage.h"

#include <map>
#include <memory>

namespace kv_drive {

namespace {
namespace program_image_registry {

using ProgramImageMap = std::map<qvx_drive::IDataRequester*, std::unique_ptr<qvx_drive::ProgramImage>>;

// Returns a reference so that callers can replace the pointer itself, which starts out null.
std::unique_ptr<ProgramImageMap>& MapPointer()
{
    static std::unique_ptr<ProgramImageMap> map;
    return map;
}

}  // namespace program_image_registry
}  // namespace

void CreateProgramImageMap()
{
    if (!program_image_registry::MapPointer())
        program_image_registry::MapPointer() = std::make_unique<program_image_registry::ProgramImageMap>();
}

void DestroyProgramImageMap()
{
    // The move empties the shared pointer first, so the map already counts as gone while its
    // images are being destroyed.
    std::unique_ptr<program_image_registry::ProgramImageMap> map = std::move(program_image_registry::MapPointer());
}

bool HasProgramImageMap()
{
    return program_image_registry::MapPointer() != nullptr;
}

qvx_drive::ProgramImage* GetProgramImage(qvx_drive::IDataRequester* adapter)
{
    if (!program_image_registry::MapPointer())
        return nullptr;
    program_image_registry::ProgramImageMap& map = *program_image_registry::MapPointer();
    const auto found = map.find(adapter);
    if (found != map.end())
        return found->second.get();
    // The result is stored before it is tested, so even a null image keeps its entry.
    qvx_drive::ProgramImage* image = (map[adapter] = qvx_drive::MakeProgramImage(adapter)).get();
    if (!image)
        return nullptr;
    return image->ReadFromDrive() ? image : nullptr;
}

bool IsProgramImageValid(qvx_drive::IDataRequester* adapter)
{
    qvx_drive::ProgramImage* image = GetProgramImage(adapter);
    return image ? image->ReadFromDrive() : false;
}

}  // namespace kv_drive
