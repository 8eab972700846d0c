// Writes the seed corpora of the fuzz targets into <folder>/<target>/ from
// what the server itself writes: projects of every feature level in both
// formats, registry files, recorded frames, packed block images. Run by
// hand after a format changes: fuzz_seed_corpus fuzz/corpus

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "platform/registry/RegistryText.h"
#include "server/blocks/FirmwareFeatureTable.h"
#include "server/link/SerialFrame.h"
#include "server/params/LinkTypeSource.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "server/store/DriveParameterStore.h"
#include "server/store/LegacyProjectFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Set by main before the seed functions run; Put places each target's folder below it.
std::filesystem::path g_root;

// Creates the target's folder on demand and replaces a seed of the same name. Seeds under names no
// longer written stay in the corpus.
void Put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const auto folder = g_root / target;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Put(const std::string& target, const std::string& name, const std::string& text)
{
    Put(target, name, Bytes(text.begin(), text.end()));
}

// Low byte first whatever the host's byte order: 0x0123 is appended as 0x23, 0x01.
void Append(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An answer frame of `expected` message bytes with the given sequence.
Bytes AnswerFrame(std::int32_t expected, std::uint8_t sequence)
{
    // expected must be at least 5, because the five header bytes below are stored without a check;
    // the callers pass 5, 9 and 21.
    Bytes message(static_cast<std::size_t>(expected));
    message[0] = CSerialFrame::kAnswerAddress;
    message[1] = 0x01;
    message[2] = 0x10;
    message[3] = 0x00;
    // Number of 16-bit words after the five header bytes: 0 for a message of 5 bytes, 2 for 9 and
    // 8 for 21.
    message[4] = static_cast<std::uint8_t>((expected - 5) / 2);
    for (std::size_t i = 5; i < message.size(); ++i)
        message[i] = static_cast<std::uint8_t>(i * 7);
    // Build writes into a buffer of the greatest frame length, and the length it returns then
    // trims the buffer.
    Bytes frame(CSerialFrame::kMaxFrameLength);
    CCRC crc;
    frame.resize(static_cast<std::size_t>(CSerialFrame::Build(crc, message.data(), expected, sequence, frame.data())));
    return frame;
}

void LinkSeeds()
{
    CCRC crc;
    for (const std::int32_t expected : {5, 9, 21}) {
        // rs232: expected, flags (sends), request length, failing read, stream.
        for (const unsigned sends : {0u, 1u, 2u}) {
            Bytes input;
            // The length is stored without the five header bytes, so 5, 9 and 21 go in as 0, 4 and
            // 16.
            Append(input, static_cast<std::uint16_t>(expected - 5));
            input.push_back(static_cast<std::uint8_t>(sends));
            input.push_back(0);  // request of 5 bytes
            input.push_back(0);
            if (sends == 2) {
                // A two-wire line: our own frame comes back first.
                const Bytes request(5, 0x3F);
                Bytes echo(CSerialFrame::kMaxFrameLength);
                // The echo carries sequence 8, the same as the answer that follows it (sends 2,
                // times 4).
                echo.resize(static_cast<std::size_t>(CSerialFrame::Build(crc, request.data(), 5, 8, echo.data())));
                input.insert(input.end(), echo.begin(), echo.end());
            }
            const Bytes frame = AnswerFrame(expected, static_cast<std::uint8_t>(sends * 4));
            input.insert(input.end(), frame.begin(), frame.end());
            Put("fuzz_server_link_rs232", "answer-" + std::to_string(expected) + "-" + std::to_string(sends), input);
        }
        // gateway: variant, then rounds of flags, request length, expected, answer.
        Bytes input{0};
        // Two rounds in one input, whose answers carry the sequences 4 and 8.
        for (int round = 0; round < 2; ++round) {
            input.push_back(1);  // send a request first
            input.push_back(0);
            Append(input, static_cast<std::uint16_t>(expected - 5));
            const Bytes frame = AnswerFrame(expected, static_cast<std::uint8_t>(4 * (round + 1)));
            // Build decides how long the frame is, so its length goes in front of it and marks
            // where the next round starts.
            Append(input, static_cast<std::uint16_t>(frame.size()));
            input.insert(input.end(), frame.begin(), frame.end());
        }
        Put("fuzz_server_link_gateway", "answers-" + std::to_string(expected), input);
    }
    Put("fuzz_server_link_log_settings", "ring-and-indexes", "circular buffer size =      8\r\nhex\r\n3\r\n7\r\n");
    Put("fuzz_server_link_log_settings", "indexes", "12\n-3\n+7\n");
}

void UnitSeeds()
{
    const char* texts[] = {"1.5e+3", "-12", "  42 ", "0.000125", "1e-7", "+3.25E+08", "mm", "rad/s", "rev", "counts"};
    int i = 0;
    for (const char* text : texts) {
        // The number-text target takes the first byte modulo 8 as the number kind and modulo 24 as
        // the dimension. Steps of 3 give 0, 3, 6 up to 27, so the ten texts between them reach all
        // eight kinds.
        std::string input(1, static_cast<char>(i * 3));
        input += text;
        Put("fuzz_app_units_number_text", "text-" + std::to_string(i++), input);
    }
}

void RegistrySeeds()
{
    qvx::registry::RegistryKeyNode root;
    auto& server = root.obtainPath({"CLSID", "{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}"});
    server.setValue("", 1, "CPellix Object");
    server.obtainSubkey("InprocServer32").setValue("", 1, "/opt/quivex/_QVX_Pellix300.so");
    auto& settings = root.obtainPath({"Software", "Quivex", "Link 50%"});
    // The explicit length keeps the zero bytes; a plain C string would end after the first byte.
    settings.setValue("Count", 4, std::string("\x2a\0\0\0", 4));
    settings.setValue("Blob", 3, std::string("\x01\xff\x00\n", 4));
    // The tab, quotes, line break and closing backslash are characters that a quoted, line-based
    // text cannot hold as they are.
    settings.setValue("Text\t\"q\"", 1, "line\r\nnext\\");
    Put("fuzz_platform_registry_text", "keys", qvx::registry::RegistryText::format(root, "HKEY_CURRENT_USER"));
    const qvx::registry::RegistryKeyNode empty;
    Put("fuzz_platform_registry_text", "empty", qvx::registry::RegistryText::format(empty, "HKEY_LOCAL_MACHINE"));
}

// One version text per feature level the table knows.
std::vector<std::string> LevelVersions()
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    std::set<std::uint32_t> seen;
    std::vector<std::string> versions;
    for (const auto& [key, level] : table) {
        // A version of 0 or less is dropped before its level counts as seen, so a later key can
        // still stand for that level. Among usable keys of one level, the first in table order
        // wins.
        if (key.versionNumber <= 0 || !seen.insert(level.level).second)
            continue;
        versions.push_back("X " + std::to_string(key.versionNumber) + ".0");
    }
    return versions;
}

// Reports a constant link type, so block layouts for CAN and for serial can be built without a
// connection.
class FixedLink : public ILinkTypeSource {
public:
    explicit FixedLink(PELLIX_COMMUNICATION_INTERFACES type) : type_(type) {}
    PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override { return type_; }

private:
    PELLIX_COMMUNICATION_INTERFACES type_;
};

// Saves a store at each feature level as a text and a fixed-width project in a scratch folder and
// reads the files back as seeds. Afterwards it packs the blocks of one further store into images.
void StoreSeeds()
{
    fuzz::Folder folder("seeds");
    const std::vector<std::string> versions = LevelVersions();
    std::printf("%zu feature levels\n", versions.size());
    for (std::size_t v = 0; v < versions.size(); ++v) {
        CDriveParameterStore store;
        // A version the store does not accept leaves no seeds, and its number is not reused, so
        // the tags can have gaps.
        if (store.ApplyFirmwareVersion(versions[v], false) != 1)
            continue;
        const std::string tag = std::to_string(v);
        // The text project.
        CProjectIniFile file;
        file.Open(folder.File("p.kdf"));
        if (store.WriteKdfProject(file, 0) && file.Save())
            Put("fuzz_server_projectfiles_project", "text-" + tag, ReadFile(folder.File("p.kdf")));
        // The fixed-width project, for both targets; the first two bytes
        // of the legacy input are the image size, then the store flag.
        if (store.WriteLegacyProject(folder.File("l.kdf"), 0)) {
            const Bytes legacy = ReadFile(folder.File("l.kdf"));
            // The project target gets only every fourth level in this format (v = 0, 4, 8 and so
            // on), while the legacy target below gets each one that was written.
            if (v % 4 == 0)
                Put("fuzz_server_projectfiles_project", "fixed-" + tag, legacy);
            // What is left of the file without header and trailer. Comparing first keeps the
            // unsigned subtraction from wrapping round on a short file.
            const std::size_t images =
                legacy.size() > CLegacyProjectFile::kHeaderSize + CLegacyProjectFile::kTrailerSize
                    ? legacy.size() - CLegacyProjectFile::kHeaderSize - CLegacyProjectFile::kTrailerSize
                    : 0;
            Bytes input;
            Append(input, static_cast<std::uint16_t>(images));
            input.push_back(1);
            input.insert(input.end(), legacy.begin(), legacy.end());
            Put("fuzz_server_store_legacy", "fixed-" + tag, input);
        }
    }

    // Packed images of every block at its newest and oldest level, both forms.
    CDriveParameterStore store;
    const UnitScalingTable& units = store.unitScaling.Table();
    for (std::uint32_t index = 0; index < CDriveParameterStore::kBlockTableSize; ++index) {
        CParameterData* block = store.BlockAt(index);
        if (block == nullptr)
            continue;
        std::vector<std::uint32_t> levels;
        block->ListSectionTables(levels);
        if (levels.empty())
            continue;
        // First and last entry of the list: with three levels, 0 and 2. A block with a single
        // level gives 0 twice, and the second pass overwrites the same two files.
        for (const std::size_t choice : {std::size_t{0}, levels.size() - 1}) {
            for (const bool can : {false, true}) {
                const FixedLink link(can ? CAN_KVASER : RS_232);
                // The layout has to be in place before PackValues, so that the image is packed for
                // this level and link.
                block->ApplySectionLayout(levels[choice], false, &link);
                const Bytes image = block->PackValues(block->BlockId(), units);
                if (image.empty())
                    continue;
                // The header holds the position in the level list, not the level number, so a
                // change in what ListSectionTables returns changes what an existing seed means.
                Bytes input{static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(choice),
                            static_cast<std::uint8_t>(can ? 1 : 0), 0};
                input.insert(input.end(), image.begin(), image.end());
                Put("fuzz_server_params_unpack",
                    "block-" + std::to_string(index) + "-" + std::to_string(choice) + (can ? "-can" : "-serial"),
                    input);
            }
        }
    }
}

// These bytes follow the order in which the dispatch target consumes its input: method, flags,
// argument count, two switches, then the arguments. The method byte is a position in that target's
// kMethods, so a change of order there changes what the seeds call.
void DispatchSeeds()
{
    // Method 2 (SetParameterValueInt) with two numbers; method 15
    // (SetParameterValueByteArray) with an id, a size and an array.
    Put("fuzz_platform_com_dispatch", "set-int",
        Bytes{2, 1, 2, 0, 0, 1, 0x04, 0x03, 0x00, 0x23, 0, 0, 0, 0, 1, 0x0C, 7, 0, 0, 0, 0, 0, 0, 0});
    Put("fuzz_platform_com_dispatch", "byte-array",
        Bytes{15, 1, 3, 0, 1, 1, 3, 8, 1, 2,    3,    4, 5, 6, 7, 8, 1, 0x0C,
              8,  0, 0, 0, 0, 0, 0, 0, 1, 0x0C, 0x03, 0, 0, 0, 0, 0, 0, 0});
    Put("fuzz_platform_com_dispatch", "convert", Bytes{0xFE, 0x08, 4, 0, '1', 0, '2', 0, 3, 0});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Needed before the first Put, which would otherwise build its folders relative to the current
    // directory.
    g_root = argv[1];
    LinkSeeds();
    UnitSeeds();
    RegistrySeeds();
    StoreSeeds();
    DispatchSeeds();
    return 0;
}
