// The fixed-width project format: decoding any bytes at any block image
// size, and reading a file through the store. A file that decodes encodes
// to bytes that decode to the same fields and encode to the same bytes; a
// file the store reads writes a file that reads and writes the same bytes.

#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "server/store/DriveParameterStore.h"
#include "server/store/LegacyProjectFile.h"

namespace {

fuzz::Folder& Files()
{
    static fuzz::Folder folder("legacy");
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::size_t imageSize = in.Take<std::uint16_t>() % 4096;
    const bool throughStore = in.Bool();
    const auto bytes = in.Rest();

    CLegacyProjectFile file;
    std::string report;
    (void)CLegacyProjectFile::DecodeVersionText(bytes);
    if (file.Decode(bytes, imageSize, report)) {
        std::string cuts;
        const std::vector<uint8_t> encoded = file.Encode(cuts);
        CLegacyProjectFile again;
        std::string reason;
        if (!again.Decode(encoded, file.blockImages.size(), reason))
            fuzz::PropertyFailed(("an encoded file does not decode: " + reason).c_str());
        std::string ignored;
        FUZZ_CHECK(again.Encode(ignored) == encoded);
        FUZZ_CHECK(again.versionText == file.versionText && again.blockImages == file.blockImages);
    }

    if (!throughStore)
        return 0;
    // A store that failed to read a file keeps its values (only its layouts
    // follow the drive again): it serves the next input as well.
    static auto store = std::make_unique<CDriveParameterStore>();
    Files().Empty();
    Files().Write("input.kdf", bytes);
    if (!store->ReadLegacyProject(Files().File("input.kdf")))
        return 0;
    FUZZ_CHECK(store->WriteLegacyProject(Files().File("first.kdf"), 0));
    store = std::make_unique<CDriveParameterStore>();
    auto opened = std::make_unique<CDriveParameterStore>();
    const ProjectResult reread = opened->ReadLegacyProject(Files().File("first.kdf"));
    if (!reread)
        fuzz::PropertyFailed(("a written fixed-width project does not read: " + reread.messages).c_str());
    FUZZ_CHECK(opened->WriteLegacyProject(Files().File("second.kdf"), 0));
    FUZZ_CHECK(Files().Read("second.kdf") == Files().Read("first.kdf"));
    return 0;
}
