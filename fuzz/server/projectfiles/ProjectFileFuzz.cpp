// A project file opened through the store, as the program opens a file a
// colleague sent: the text format with its validation, or the fixed-width
// format when the content says so. A project that opens saves, in the format
// it came in, to a project that opens to the same values (it saves to the
// same bytes); a text project that fails to open changes nothing in the
// store. The fixed-width reader checks no rules, so what it takes may be
// refused by the text reader's: it is saved fixed-width again, as the store
// saves a project that came in that format.

#include <memory>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "server/store/DriveParameterStore.h"
#include "server/store/ProjectFormatChoice.h"

namespace {

fuzz::Folder& Files()
{
    static fuzz::Folder folder("project");
    return folder;
}

std::unique_ptr<CDriveParameterStore> NewStore()
{
    auto store = std::make_unique<CDriveParameterStore>();
    store->ApplyFirmwareVersion("X 43.0", false);
    return store;
}

// The store as a text project, or nothing when the save failed.
bool SaveText(CDriveParameterStore& store, const std::string& name, std::string& text)
{
    CProjectIniFile file;
    file.Open(Files().File(name));
    if (!store.WriteKdfProject(file, 0) || !file.Save())
        return false;
    text = Files().Read(name);
    return true;
}

// The store in the fixed-width format, or nothing when the save failed.
bool SaveFixedWidth(CDriveParameterStore& store, const std::string& name, std::string& bytes)
{
    if (!store.WriteLegacyProject(Files().File(name), 0))
        return false;
    bytes = Files().Read(name);
    return true;
}

bool Save(CDriveParameterStore& store, bool text, const std::string& name, std::string& bytes)
{
    return text ? SaveText(store, name, bytes) : SaveFixedWidth(store, name, bytes);
}

ProjectResult Open(CDriveParameterStore& store, const std::string& name)
{
    CProjectIniFile file;
    file.Open(Files().File(name));
    return store.OpenProject(file);
}

}  // namespace

// The store projects open into. It stays as it is while opens fail, and
// is built anew after an open that succeeded.
struct Stores {
    std::unique_ptr<CDriveParameterStore> target = NewStore();
    std::string pristine;
    Stores()
    {
        if (!SaveText(*target, "pristine.kdf", pristine))
            fuzz::PropertyFailed("a new store does not save");
    }
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Stores stores;
    Files().Empty();
    Files().Write("input.kdf", {data, size});
    const bool text = ClassifyProjectFile(Files().File("input.kdf")) == ProjectFileContent::Text;

    CDriveParameterStore& store = *stores.target;
    if (!Open(store, "input.kdf")) {
        // A fixed-width file that fails leaves the layouts following the
        // drive again; a text project leaves everything.
        if (text) {
            std::string after;
            FUZZ_CHECK(SaveText(store, "after.kdf", after));
            FUZZ_CHECK(after == stores.pristine);
        } else {
            stores.target = NewStore();
        }
        return 0;
    }

    std::string first;
    if (!Save(store, text, "first.kdf", first))
        fuzz::PropertyFailed("an opened project does not save");
    stores.target = NewStore();
    auto opened = NewStore();
    const ProjectResult reopened = Open(*opened, "first.kdf");
    if (!reopened)
        fuzz::PropertyFailed(("a saved project does not open: " + reopened.messages).c_str());
    std::string second;
    FUZZ_CHECK(Save(*opened, text, "second.kdf", second));
    FUZZ_CHECK(second == first);
    return 0;
}
