// Projects through the session against the drive simulator: a project read
// from one drive, saved, opened again and connected into another drive;
// the project-file events; the session's own sections.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "server/store/ProjectFormatChoice.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/SessionRig.h"
#include "tools/drivesim/BlockCatalog.h"

namespace {

using namespace sessionrig;

constexpr std::uint32_t kInputCountId = 0x5F0000;
constexpr std::uint32_t kOutputCountId = 0x5F0002;

std::int32_t Int(CDriveParameterStore& store, std::uint32_t id)
{
    std::int32_t value = 0;
    store.GetParameterValueInt(id, value);
    return value;
}

void ClearSignatures(CDriveParameterStore& store)
{
    std::lock_guard guard(store.StoreLock());
    store.driveSignatureParameters.nonAxisParametersSignature = 0;
    store.driveSignatureParameters.axisParametersSignature = 0;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool HasTemporaryFiles(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            return true;
    return false;
}

bool SignaturesMarked(CDriveParameterStore& store)
{
    std::lock_guard guard(store.StoreLock());
    return store.driveSignatureParameters.nonAxisParametersSignature == 1 &&
           store.driveSignatureParameters.axisParametersSignature == 1;
}

}  // namespace

// The user memory and the motion-engine storage do not move between the
// session and a drive yet (their window blocks have no drive layout), so a
// project transfer with a drive that has those areas answers 0 (below).
// This drive has none: the round trip covers the blocks only. The user
// storage section of a project file is covered by
// ACapitalExtensionOpensAndSavesWithTheSessionSections, with a cache filled
// by hand, not from a drive.
namespace {

drivesim::DriveProfile WithoutStorageAreas()
{
    drivesim::DriveProfile profile;
    profile.fileStorageAreaSize = 0;
    profile.motionEngineStorageAreaSize = 0;
    return profile;
}

}  // namespace

TEST(SessionProject, ReadSaveOpenConnectAndDisconnect)
{
    SessionRig rig(WithoutStorageAreas(), [](CDriveParameterStore& store) {
        store.SetParameterValueInt(kInputCountId, 1234);
        store.SetParameterValueInt(kOutputCountId, -4321);
        // The motor block's factory induction-model values lie below their
        // own minimum and a saved project carries the minimum: give the drive
        // values a project keeps, so that the round trip is byte for byte.
        for (std::uint32_t id = 0x1E0012; id <= 0x1E0015; ++id)
            store.SetParameterValueFloat(id, 0.5f);
        store.SetParameterValueFloat(0x1E0017, 90.0f);
    });
    CDriveSession& session = rig.Session();
    CDriveParameterStore& store = rig.Store();
    const std::string project = (rig.Folder().File("axis one.kdf")).string();

    // Read the drive's project and save it.
    ASSERT_TRUE(rig.Connect());
    const Images drive = rig.Sim().BlockImages();
    ASSERT_EQ(session.ReadProjectFromDrive(), 1);
    ASSERT_TRUE(session.SaveProject(project, 0));
    ASSERT_EQ(session.Disconnect(), 1);
    EXPECT_FALSE(session.IsConnected());

    // Another drive with the same boards and blank blocks.
    const std::vector<std::uint16_t> written = rig.WrittenBlocks();
    Images blank = drive;
    for (const std::uint16_t index : written)
        blank[index].assign(drive.at(index).size(), 0);
    rig.Sim().SetBlockImages(blank);
    store.SetParameterValueInt(kInputCountId, 1);

    // Connecting with the project opens it, probes the drive and writes the
    // project into it block by block.
    ASSERT_EQ(ConnectWithProject(session, project), 1);
    EXPECT_EQ(Int(store, kInputCountId), 1234);
    EXPECT_EQ(Int(store, kOutputCountId), -4321);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    const Images after = rig.Sim().BlockImages();
    for (const std::uint16_t index : written) {
        if (index != drivesim::DriveProfile::kAmplifierEnableIndex) {
            EXPECT_EQ(after.at(index), drive.at(index)) << "block at serial index " << index;
        }
    }
    EXPECT_EQ(session.Disconnect(), 1);
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

namespace {

// The lines of a project text by section, in file order.
std::map<std::string, std::vector<std::string>> SectionLines(const std::string& text)
{
    std::map<std::string, std::vector<std::string>> sections;
    std::istringstream in(text);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        // Lines end in CR LF; the read-only sections also start with a CR.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        while (!line.empty() && line.front() == '\r')
            line.erase(0, 1);
        if (!line.empty() && line.front() == '[')
            section = line;
        else if (!line.empty() && line.front() != ';')  // not a comment
            sections[section].push_back(line);
    }
    return sections;
}

std::string ValueOf(const std::string& text, const std::string& section, const std::string& key)
{
    std::map<std::string, std::vector<std::string>> sections = SectionLines(text);
    for (const std::string& line : sections["[" + section + "]"])
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "(none)";
}

}  // namespace

// A connected project saved twice in a row gives the same file, in which
// each key stands once in its section; saved again after it is opened
// offline, it keeps the drive's signatures.
TEST(SessionProject, SavesOfAConnectedProjectAreAlikeAndHoldEachKeyOnce)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    ASSERT_TRUE(rig.Connect());
    // The drive's signature block: an 8-byte time stamp and four 16-bit
    // signatures, least significant byte first.
    rig.Sim().SetBlockImage(0x0D, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x08, 2, 0, 3, 0, 0x34, 0x12, 0x78, 0x56});
    ASSERT_EQ(session.ReadProjectFromDrive(), 1);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    const std::filesystem::path first = rig.Folder().File("first.kdf");
    const std::filesystem::path second = rig.Folder().File("second.kdf");
    ASSERT_TRUE(session.SaveProject(first.string(), 0));
    ASSERT_TRUE(session.SaveProject(second.string(), 0));
    const std::string one = ReadFile(first);
    const std::string two = ReadFile(second);
    std::map<std::string, std::vector<std::string>> a = SectionLines(one);
    std::map<std::string, std::vector<std::string>> b = SectionLines(two);
    for (const auto& [section, lines] : a)
        EXPECT_EQ(lines, b[section]) << section;
    EXPECT_EQ(one.size(), two.size());

    for (const auto& [section, lines] : b) {
        std::map<std::string, int> counts;
        for (const std::string& line : lines)
            ++counts[line.substr(0, line.find('='))];
        for (const auto& [key, count] : counts)
            EXPECT_EQ(count, 1) << section << " " << key;
    }

    // The drive's signatures, as it holds them.
    const std::string section = "Drive Signature Parameters";
    EXPECT_EQ(ValueOf(two, section, "Non_Axis_Parameters_Signature"), "4660") << "saved while connected";
    EXPECT_EQ(ValueOf(two, section, "Axis_Parameters_Signature"), "22136") << "saved while connected";

    ASSERT_EQ(session.Disconnect(), 1);
    ASSERT_EQ(session.OpenProject(second.string()), 1);
    const std::filesystem::path third = rig.Folder().File("third.kdf");
    ASSERT_TRUE(session.SaveProject(third.string(), 0));
    const std::string three = ReadFile(third);
    EXPECT_EQ(ValueOf(three, section, "Non_Axis_Parameters_Signature"), "4660") << "reopened offline";
    EXPECT_EQ(ValueOf(three, section, "Axis_Parameters_Signature"), "22136") << "reopened offline";
}

namespace {

// A drive whose control board the connection reads only in part: its
// firmware text is in no feature table, so its level comes from the version
// numbers, and the connection reads the control board block up to the
// board's serial number. The images as the drivesim program takes them
// (--block INDEX=HEX).
const std::pair<std::uint16_t, const char*> kPartlyReadBoard[] = {
    {0x8C, "02015156582d504545522d424f4152440000000000000000000000000000000000005265762043000000000000000000"
           "000000000000000000000000000000000000534e2d343731312d45324500000000000000000000000000000000000000"
           "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
           "0000000000000000000000000000000000000c0007000000000000000000000000000000000000000000000000000000"
           "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
           "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
           "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
           "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
    {0x8D, "506f736974696f6e204d6f646520372e332e3200000000000000000000000000426f6f744c6f6164657220322e302e31"
           "00000000000000000000000000000000436f6e66696720352e312e300000000000000000000000000000000000000000"
           "000000000000000000090700000000000000000000000000000000000000000000000000000000000000000000000000"
           "00000000000000000000000000000000"},
    {0x81, "0400"},
    {0x41, "01000100"},
};

Bytes FromHex(std::string_view hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

}  // namespace

// The first save after connecting writes what the drive holds: the parts of
// a block the connection did not read are read before the copy the file is
// written from is taken, never written from the block's defaults. Two saves
// in a row agree line by line, and with the drive.
TEST(SessionProject, TheFirstSaveAfterConnectingWritesTheDrivesValuesOfABlockReadInPart)
{
    // The drive as the drivesim program builds it, through the same builder.
    drivesim::DriveSetup setup;
    setup.profile.fileStorageAreaSize = 8192;
    setup.profile.motionEngineStorageAreaSize = 8192;
    drivesim::SimulatedDrive drive(setup);
    for (const auto& [index, hex] : kPartlyReadBoard)
        drive.Sim().SetBlockImage(index, FromHex(hex));
    const std::string port = drive.Sim().StartPty();
    TempFolder folder;
    FixedSettings settings(folder.Prefix());
    CDriveSession session(settings);
    session.SetComPort(port);
    session.SetBaudRate("115200");
    for (int i = 0; i < 3 && !session.IsConnected(); ++i)
        session.AttemptToConnect();
    ASSERT_TRUE(session.IsConnected());

    const std::filesystem::path a = folder.File("a.kdf");
    const std::filesystem::path b = folder.File("b.kdf");
    ASSERT_TRUE(session.SaveProject(a.string(), 0));
    ASSERT_TRUE(session.SaveProject(b.string(), 0));
    const std::string first = ReadFile(a);
    const std::string second = ReadFile(b);
    std::istringstream one(first);
    std::istringstream two(second);
    std::string left;
    std::string right;
    for (int line = 1; std::getline(one, left); ++line) {
        ASSERT_TRUE(std::getline(two, right)) << "the second save ends at line " << line;
        EXPECT_EQ(left, right) << "line " << line;
    }
    EXPECT_FALSE(std::getline(two, right)) << "the second save goes on: " << right;

    // The drive's values, not the block's defaults (11/11/11, 11:11:11, 0,
    // 0, 4294967295).
    const std::string section = "Controlboard Section";
    for (const std::string* text : {&first, &second}) {
        EXPECT_EQ(ValueOf(*text, section, "Name"), "QVX-PEER-BOARD");
        EXPECT_EQ(ValueOf(*text, section, "Serial_Number"), "SN-4711-E2E");
        EXPECT_EQ(ValueOf(*text, section, "build_Date"), "");
        EXPECT_EQ(ValueOf(*text, section, "Build_Time"), "");
        EXPECT_EQ(ValueOf(*text, section, "Number_of_Digital_Inputs"), "12");
        EXPECT_EQ(ValueOf(*text, section, "Number_of_Digital_Outputs"), "7");
        EXPECT_EQ(ValueOf(*text, section, "Motion Engine Script Storage Area Size"), "0");
    }
    EXPECT_EQ(session.Disconnect(), 1);
}

namespace {

// The text with `key` of `section` set to `value`.
std::string WithValue(const std::string& text, const std::string& section, const std::string& key,
                      const std::string& value)
{
    const std::size_t start = text.find("[" + section + "]");
    if (start == std::string::npos)
        return text;
    const std::size_t at = text.find("\n" + key + "=", start);
    const std::size_t next = text.find("\n[", start + 1);
    if (at == std::string::npos || (next != std::string::npos && at > next))
        return text;
    const std::size_t from = at + 2 + key.size();
    const std::size_t end = text.find("\r\n", from);
    return text.substr(0, from) + value + text.substr(end);
}

// The two bytes of a 16-bit field of the drive's image, where the
// simulator's own table of the block puts the field the server addresses.
std::uint32_t DriveWord(SessionRig& rig, std::uint32_t id, std::uint32_t level)
{
    const ParameterEntry d = rig.Store().GetRequestDescriptor(2, id);
    const std::optional<drivesim::CatalogBlock> block =
        drivesim::FindCatalogBlock(static_cast<std::uint16_t>(d.address));
    if (!block)
        return 0xDEAD;
    const drivesim::CatalogLayout* layout = block->LayoutAt(level);
    const std::optional<drivesim::CatalogField> field =
        layout ? drivesim::FieldAt(*layout, static_cast<std::uint8_t>(d.subIndex)) : std::nullopt;
    const Bytes image = rig.Sim().GetBlockImage(static_cast<std::uint16_t>(d.address)).value_or(Bytes{});
    if (!field || field->bytes != 2 || field->offset + 2 > image.size())
        return 0xDEAD;
    return image[field->offset] | image[field->offset + 1] << 8;
}

}  // namespace

// A signed 16-bit value of a project beyond what 16 bits hold, that its
// range admits, stays whole in the store and in the next save, and reaches
// the drive as the nearest 16-bit value.
TEST(SessionProject, SignedWordsBeyondSixteenBitsKeepTheirValueAndGoOutAsTheNearestWord)
{
    struct Case {
        const char* section;
        const char* key;
        std::uint32_t id;
        std::int32_t value;
        std::uint32_t wire;
    };
    const struct {
        std::uint32_t level;
        std::vector<Case> cases;
    } levels[] = {
        {54,
         {{"Motor Parameters Section", "Rated_Bus_Voltage", 0x1E001B, 40000, 0x7FFF},
          {"Next Gear Ratio", "Output_Count", 0x5F0002, -40000, 0x8000},
          {"Auxiliary Section", "Auxiliary_Output_One_Counts", 0x3D0011, 50000, 0x7FFF},
          {"Auxiliary Section", "Auxiliary_Output_One_Counts_Mode1", 0x3D0012, -50000, 0x8000},
          {"Current Section", "Encoder_Counts/Cycles_Adjust_Amount", 0x3001D, 40000, 0x7FFF}}},
        // The older commutation block.
        {2, {{"Commutation Section", "Encoder_Counts/Cycles_Adjust_Amount", 0xB000E, 65535, 0x7FFF}}},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.level));
        drivesim::DriveProfile profile = ProfileOfLevel(level.level);
        profile.fileStorageAreaSize = 0;
        profile.motionEngineStorageAreaSize = 0;
        SessionRig rig(profile);
        CDriveSession& session = rig.Session();
        ASSERT_TRUE(rig.Connect());
        ASSERT_EQ(session.ReadProjectFromDrive(), 1);
        const std::filesystem::path drive = rig.Folder().File("drive.kdf");
        ASSERT_TRUE(session.SaveProject(drive.string(), 0));
        std::string text = ReadFile(drive);
        for (const Case& c : level.cases) {
            const std::string edited = WithValue(text, c.section, c.key, std::to_string(c.value));
            ASSERT_NE(edited, text) << c.section << " " << c.key;
            text = edited;
        }
        const std::filesystem::path project = rig.Folder().File("project.kdf");
        {
            std::ofstream out(project, std::ios::binary);
            out << text;
        }

        ASSERT_EQ(session.OpenProject(project.string()), 1);
        ASSERT_EQ(session.WriteProjectToDrive(), 1);
        ASSERT_TRUE(session.Manager().WaitForIdle(10s));
        const std::filesystem::path again = rig.Folder().File("again.kdf");
        ASSERT_TRUE(session.SaveProject(again.string(), 0));
        const std::string saved = ReadFile(again);
        for (const Case& c : level.cases) {
            SCOPED_TRACE(std::string(c.section) + " " + c.key);
            EXPECT_EQ(Int(rig.Store(), c.id), c.value);
            EXPECT_EQ(DriveWord(rig, c.id, level.level), c.wire);
            EXPECT_EQ(ValueOf(saved, c.section, c.key), std::to_string(c.value));
        }
    }
}

TEST(SessionProject, TransfersThatCannotMoveTheStorageAreasSaySo)
{
    SessionRig rig;  // a drive with a user storage and a motion-engine storage area
    CDriveSession& session = rig.Session();
    const std::string project = rig.Folder().File("axis.kdf").string();
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(session.SaveProject(project, 0));  // the project in hand, beside which the log goes
    // The drive refuses every transfer through its storage windows.
    for (const std::uint16_t window : {std::uint16_t{0xE0}, std::uint16_t{0xDE}}) {
        rig.Sim().SetReadHandler(window, [](const drivesim::Request&) {
            drivesim::Answer refused;
            refused.status = drivesim::kStatusRefused;
            return refused;
        });
        rig.Sim().SetCommandHandler(window, [](const std::vector<std::uint8_t>&) { return drivesim::kStatusRefused; });
    }
    EXPECT_EQ(session.ReadProjectFromDrive(), 0);
    // A drive that names no switching frequency: the project's gains cannot
    // be rescaled to it.
    drivesim::DriveProfile noFrequency = rig.Profile();
    noFrequency.outputSwitchingFrequency = 0;
    noFrequency.Apply(rig.Sim());
    EXPECT_EQ(session.WriteProjectToDrive(), 0);
    ASSERT_TRUE(session.Manager().WaitForIdle(10s));
    // The blocks went; the log beside the project names what did not.
    const std::string log = ReadFile(rig.Folder().File("axis.log"));
    EXPECT_NE(log.find("The user storage was not read from the drive."), std::string::npos) << log;
    EXPECT_NE(log.find("The user storage was not written into the drive."), std::string::npos) << log;
    EXPECT_NE(log.find("The index sequence program was not read from the drive."), std::string::npos) << log;
    EXPECT_NE(log.find("were not rescaled"), std::string::npos) << log;
}

TEST(SessionProject, FixedWidthNoticesGoToTheLogBesideTheProject)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    CDriveParameterStore& store = rig.Store();
    ASSERT_TRUE(rig.Connect());  // the drive's firmware text names the fixed-width file's version
    ASSERT_TRUE(session.Disconnect());
    const std::string older = rig.Folder().File("older.kdf").string();
    ASSERT_TRUE(store.WriteLegacyProject(older, 0).ok);
    ASSERT_EQ(session.OpenProject(older), 1);

    // A rating wider than its field is cut: the save succeeds and says so.
    {
        std::lock_guard guard(store.StoreLock());
        store.powerBoardValues.ratedPeakCurrent = 123456;
    }
    const std::string wide = rig.Folder().File("wide.kdf").string();
    ASSERT_TRUE(session.SaveProject(wide, 0));
    EXPECT_NE(ReadFile(rig.Folder().File("wide.log"))
                  .find("Rated_Peak_Current: 123456 does not fit in 5 digits; 12345 is saved."),
              std::string::npos);

    // A damaged file fails to open with its event, and the log says why.
    rig.Folder().Write("cut.kdf", ReadFile(wide).substr(0, 100));
    EXPECT_EQ(session.OpenProject(rig.Folder().File("cut.kdf").string()), 0);
    EXPECT_EQ(rig.Events().Events().back(), (Event{UNABLE_TO_OPEN_FILE_EVENT, 0}));
    EXPECT_NE(ReadFile(rig.Folder().File("cut.log")).find("is damaged; nothing was read from it."), std::string::npos);
}

TEST(SessionProject, ConnectWithAProjectThatDoesNotOpenAnswers0WithoutTouchingTheDrive)
{
    SessionRig rig;
    struct Case {
        const char* name;
        std::int32_t event;
    } cases[] = {
        {"missing.kdf", UNABLE_TO_OPEN_FILE_EVENT},
        {"project.txt", FILE_IS_NOT_A_PROJECT_FILE_EVENT},
        {"projects.kdf/notes", FILE_IS_NOT_A_PROJECT_FILE_EVENT},  // the folder's name does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t events = rig.Events().Events().size();
        rig.Sim().ClearJournal();
        EXPECT_EQ(rig.Session().Connect(rig.Folder().File(c.name).string()), 0);
        ASSERT_EQ(rig.Events().Events().size(), events + 1);
        EXPECT_EQ(rig.Events().Events().back(), (Event{c.event, 0}));
        EXPECT_TRUE(rig.Sim().Journal().empty());
        EXPECT_FALSE(rig.Session().IsConnected());
    }
}

TEST(SessionProject, ProjectNamesAreToldByTheExtensionOfTheLastComponent)
{
    const struct {
        const char* path;
        bool project;
    } cases[] = {
        {"axis.kdf", true},      {"AXIS.KDF", true},   {"/p/axis.Kdf", true},     {"C:\\p\\axis.kdf", true},
        {"axis.kdf.bak", false}, {"axis.kdf/", false}, {"x.kdf/axis.txt", false}, {"axis", false},
        {"a.kdfx", false},       {".kdf", false},      {"/p/.hidden.kdf", true},  {"/p/..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDriveSession::IsProjectFileName(c.path), c.project) << c.path;
}

TEST(SessionProject, ACapitalExtensionOpensAndSavesWithTheSessionSections)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    const std::string project = rig.Folder().File("AXIS.KDF").string();
    // A project names the firmware it was made for: the drive's.
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(session.Disconnect());
    // A project of firmware that carries the user storage, for a board
    // with a file storage area.
    rig.Store().SetParameterValueInt(0x2C000A, 0x900);
    rig.Store().SetParameterValueInt(0x230015, 64);
    session.SetUserStorageCache({2, 0, 0, 0, 0xAB, 0xCD, 0xEF, 0x01});
    ASSERT_TRUE(session.SaveProject(project, 0));
    session.SetUserStorageCache({});
    ASSERT_EQ(session.OpenProject(project), 1);
    EXPECT_EQ(session.UserStorageCache(), (std::vector<std::uint8_t>{2, 0, 0, 0, 0xAB, 0xCD, 0xEF, 0x01}));
    EXPECT_TRUE(rig.Events().Events().empty());
}

TEST(SessionProject, AFixedWidthProjectOpensByContentAndIsSavedInItsOwnFormat)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    CDriveParameterStore& store = rig.Store();
    // A project names the firmware it was made for: the drive's.
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(session.Disconnect());
    store.SetParameterValueInt(kInputCountId, 321);
    const std::string older = rig.Folder().File("older.kdf").string();
    ASSERT_TRUE(store.WriteLegacyProject(older, 0).ok);
    ASSERT_EQ(ClassifyProjectFile(older), ProjectFileContent::FixedWidth);

    store.SetParameterValueInt(kInputCountId, 7);
    ASSERT_EQ(session.OpenProject(older), 1);
    EXPECT_EQ(Int(store, kInputCountId), 321);

    // Opened from a fixed-width file, the project keeps that format under
    // a new name, without the session's text sections.
    const std::string copy = rig.Folder().File("copy.kdf").string();
    ASSERT_TRUE(session.SaveProject(copy, 0));
    EXPECT_EQ(ClassifyProjectFile(copy), ProjectFileContent::FixedWidth);
    EXPECT_TRUE(rig.Events().Events().empty());
}

TEST(SessionProject, AFailedSaveRaisesItsEventAndLeavesTheProjectChanged)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    CDriveParameterStore& store = rig.Store();
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"a folder that does not exist", rig.Folder().File("missing/axis.kdf").string()},
        {"a device configuration export into a folder that does not exist",
         rig.Folder().File("missing/axis.dcf").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSignatures(store);
        const std::size_t events = rig.Events().Events().size();
        EXPECT_FALSE(session.SaveProject(c.path, 0));
        ASSERT_EQ(rig.Events().Events().size(), events + 1);
        EXPECT_EQ(rig.Events().Events().back(), (Event{UNABLE_TO_OPEN_FILE_EVENT, 0}));
        EXPECT_TRUE(SignaturesMarked(store));
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
}

TEST(SessionProject, OpeningWhileDisconnectedTakesTheProjectsBaudRate)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    const std::string project = rig.Folder().File("fast.kdf").string();
    ASSERT_TRUE(rig.Connect());  // a project names the firmware it was made for: the drive's
    ASSERT_EQ(session.SetBaudRate("115200"), INTERFACE_OK);  // kept in the project's serial settings
    ASSERT_TRUE(session.SaveProject(project, 0));
    ASSERT_EQ(session.SetBaudRate("9600"), INTERFACE_OK);

    ASSERT_EQ(session.OpenProject(project), 1);
    EXPECT_EQ(session.GetBaudRate(), "9600");  // connected: the link keeps its rate
    ASSERT_EQ(session.Disconnect(), 1);
    ASSERT_EQ(session.OpenProject(project), 1);
    EXPECT_EQ(session.GetBaudRate(), "115200");
}

TEST(SessionProject, AProjectSavedOfflineOpensAgain)
{
    SessionRig rig;  // never connected: the store has no drive version
    CDriveSession& session = rig.Session();
    rig.Store().SetParameterValueInt(kInputCountId, 77);
    const std::filesystem::path project = rig.Folder().File("offline.kdf");
    ASSERT_TRUE(session.SaveProject(project.string(), 0));
    const std::string text = ReadFile(project);
    EXPECT_EQ(text.find("Config_Version=\r\n"), std::string::npos);
    EXPECT_NE(text.find("Config_Version=" + rig.Store().GetDriveIdentification() + "\r\n"), std::string::npos);

    rig.Store().SetParameterValueInt(kInputCountId, 1);
    ASSERT_EQ(session.OpenProject(project.string()), 1);
    EXPECT_EQ(Int(rig.Store(), kInputCountId), 77);
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
    EXPECT_FALSE(std::filesystem::exists(rig.Folder().File("offline.log")));
}

TEST(SessionProject, SavingOverASymbolicLinkReplacesTheFileItNames)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    const std::filesystem::path real = rig.Folder().File("projects");
    std::filesystem::create_directory(real);
    rig.Folder().Write("projects/axis.kdf", "old");
    const std::filesystem::path link = rig.Folder().File("axis.kdf");
    std::filesystem::create_symlink("projects/axis.kdf", link);

    rig.Store().SetParameterValueInt(kInputCountId, 55);
    ASSERT_TRUE(session.SaveProject(link.string(), 0));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real / "axis.kdf").rfind("[Drive Configuration Parameters]\r\n", 0), 0u);
    EXPECT_FALSE(HasTemporaryFiles(rig.Folder().File("")));
    EXPECT_FALSE(HasTemporaryFiles(real));

    rig.Store().SetParameterValueInt(kInputCountId, 1);
    ASSERT_EQ(session.OpenProject(link.string()), 1);
    EXPECT_EQ(Int(rig.Store(), kInputCountId), 55);
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

TEST(SessionProject, AFailedOpenChangesNothingThatTheNextSaveWrites)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    CDriveParameterStore& store = rig.Store();
    // A project of firmware that carries the user storage, for a board with
    // a file storage area, and a user storage image.
    store.SetParameterValueInt(0x2C000A, 0x900);
    store.SetParameterValueInt(0x230015, 64);
    const std::vector<std::uint8_t> userStorage = {2, 0, 0, 0, 0xAB, 0xCD, 0xEF, 0x01};
    session.SetUserStorageCache(userStorage);
    store.SetParameterValueInt(kInputCountId, 99);
    ClearSignatures(store);
    const std::string good = rig.Folder().File("good.kdf").string();
    ASSERT_TRUE(session.SaveProject(good, 0));

    // The same project with a version no firmware has, and other bytes in
    // its user storage.
    std::string broken = ReadFile(good);
    const std::size_t version = broken.find("Config_Version=");
    broken.replace(version, broken.find('\r', version) - version, "Config_Version=UNKNOWN 1.1");
    const std::size_t storage = broken.find("User Storage=");
    ASSERT_NE(storage, std::string::npos);
    broken.replace(storage, broken.find('\r', storage) - storage, "User Storage=0100000011ff");
    rig.Folder().Write("broken.kdf", broken);

    ASSERT_EQ(session.OpenProject(rig.Folder().File("broken.kdf").string()), 0);
    ASSERT_EQ(rig.Events().Events().size(), 1u);
    EXPECT_EQ(rig.Events().Events().back(), (Event{UNABLE_TO_OPEN_FILE_EVENT, 0}));
    EXPECT_FALSE(SignaturesMarked(store));
    EXPECT_EQ(Int(store, 0x2C000A), 0x900);
    EXPECT_EQ(session.UserStorageCache(), userStorage);
    EXPECT_EQ(Int(store, kInputCountId), 99);

    // The next save writes the project as it was, user storage and all.
    const std::string after = rig.Folder().File("after.kdf").string();
    ASSERT_TRUE(session.SaveProject(after, 0));
    EXPECT_EQ(ReadFile(after), ReadFile(good));
    EXPECT_EQ(rig.Events().Events().size(), 1u);
}

TEST(SessionProject, SavesDuringHeavyLinkTrafficOpenAgain)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    CDriveParameterStore& store = rig.Store();
    ASSERT_TRUE(rig.Connect());
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t id = store.StartReadIteration(); id != 0; id = store.NextReadableBlock())
        blocks.push_back(id);
    ASSERT_FALSE(blocks.empty());

    // Reads of every block, again and again, unpacked into the store on the
    // communication thread while the project is saved.
    std::atomic<bool> stop{false};
    std::thread traffic([&] {
        while (!stop) {
            for (const std::uint32_t id : blocks)
                session.Manager().QueueRead(id);
            session.Manager().WaitForIdle(5s);
        }
    });
    std::vector<std::string> saved;
    for (int i = 0; i < 4; ++i) {
        saved.push_back(rig.Folder().File("busy" + std::to_string(i) + ".kdf").string());
        EXPECT_TRUE(session.SaveProject(saved.back(), 0));
    }
    stop = true;
    traffic.join();
    for (const std::string& project : saved)
        EXPECT_EQ(session.OpenProject(project), 1) << project;
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

TEST(SessionProject, StorageAreaSizesBeyondWhatTheSessionHoldsAreNoAreas)
{
    SessionRig rig;
    CDriveSession& session = rig.Session();
    CDriveParameterStore& store = rig.Store();
    store.SetParameterValueInt(0x2C000A, 0x900);  // a firmware that carries the user storage
    store.SetParameterValueInt(0x230015, -2);     // 0xFFFFFFFE bytes of user storage
    store.SetParameterValueInt(0x23001D, -2);     // and of motion-engine storage
    const std::filesystem::path project = rig.Folder().File("huge.kdf");
    ASSERT_TRUE(session.SaveProject(project.string(), 0));
    const std::string text = ReadFile(project);
    EXPECT_NE(text.find("User Storage=\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Index_Sequence_Program="), std::string::npos);
    ASSERT_EQ(session.OpenProject(project.string()), 1);
    EXPECT_TRUE(session.UserStorageCache().empty());
}

namespace {

// Another user's files, for the planted names below (the tests run as root).
bool GiveToNobody(const std::filesystem::path& path)
{
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr && ::geteuid() == 0 && ::lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
}

// Whether files can be given to another user: the cases of a table that need
// one are left out without (and named when the test ends), the rest run.
bool ThereIsAnotherUser()
{
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr && ::geteuid() == 0 && nobody->pw_uid != 0;
}

void SkipWhatWasNotRun(const std::string& notRun)
{
    if (!notRun.empty())
        GTEST_SKIP() << "not run without another user to give files to (run as root): " << notRun;
}

}  // namespace

// The log beside a project in a folder another user can write: a name they
// planted is never followed or written; the open goes on as it would, and
// the communication log says why the project log was not written.
TEST(SessionProject, TheProjectLogTakesNothingAnotherUserPlanted)
{
    // A project no firmware has: the open fails and logs why.
    const auto project = [](const std::filesystem::path& path) {
        std::ofstream(path) << "[Drive Configuration Parameters]\r\nConfig_Version=QVX300 0.0.0.0\r\n";
    };
    const struct {
        const char* name;
        const char* project;  // in the shared folder
        std::function<bool(const std::filesystem::path& shared, const std::filesystem::path& own)> plant;
        bool written;
        bool needsAnotherUser = false;
    } cases[] = {
        {"nothing planted", "axis.kdf", [](const auto&, const auto&) { return true; }, true},
        {"a link to another file", "axis.kdf",
         [](const auto& shared, const auto& own) {
             return ::symlink((own / "notes.txt").c_str(), (shared / "axis.log").c_str()) == 0;
         },
         false},
        {"another user's log", "axis.kdf",
         [](const auto& shared, const auto&) {
             std::ofstream(shared / "axis.log") << "theirs\n";
             return GiveToNobody(shared / "axis.log");
         },
         false, true},
        {"a FIFO", "axis.kdf",
         [](const auto& shared, const auto&) { return ::mkfifo((shared / "axis.log").c_str(), 0600) == 0; }, false},
        {"a second name of another file of the user's", "axis.kdf",
         [](const auto& shared, const auto& own) {
             return ::link((own / "mine.txt").c_str(), (shared / "axis.log").c_str()) == 0;
         },
         false},
        {"another user's link as a folder on the way, into the user's own folder", "team/axis.kdf",
         [&](const auto& shared, const auto& own) {
             project(own / "axis.kdf");
             return ::symlink(own.c_str(), (shared / "team").c_str()) == 0 && GiveToNobody(shared / "team");
         },
         false, true},
    };
    std::string notRun;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsAnotherUser && !ThereIsAnotherUser()) {
            notRun += std::string(notRun.empty() ? "" : "; ") + c.name;
            continue;
        }
        SessionRig rig;
        const std::filesystem::path shared = rig.Folder().File("shared");
        ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const std::filesystem::path own = rig.Folder().File("own");
        ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
        std::ofstream(own / "notes.txt") << "precious\n";
        std::ofstream(own / "mine.txt") << "precious\n";
        // Another user's file where there is one; the user's own otherwise.
        if (ThereIsAnotherUser()) {
            ASSERT_TRUE(GiveToNobody(own / "notes.txt"));
        }
        project(shared / "axis.kdf");
        ASSERT_TRUE(c.plant(shared, own));

        const std::filesystem::path path = shared / c.project;
        const std::filesystem::path log = path.parent_path() / "axis.log";
        EXPECT_EQ(rig.Session().OpenProject(path.string()), 0);
        EXPECT_EQ(ReadFile(own / "notes.txt"), "precious\n");
        EXPECT_EQ(ReadFile(own / "mine.txt"), "precious\n");
        EXPECT_FALSE(std::filesystem::exists(own / "axis.log"));
        const std::string commLog = ReadFile(rig.Folder().File("CommErr.txt"));
        if (c.written) {
            EXPECT_FALSE(ReadFile(log).empty());
            EXPECT_EQ(commLog.find("The project log"), std::string::npos) << commLog;
        } else {
            EXPECT_NE(commLog.find("The project log " + log.string() + " is not written"), std::string::npos)
                << commLog;
        }
    }
    SkipWhatWasNotRun(notRun);
}

// A save through a symbolic link replaces the file the link names, unless
// the link is another user's in a folder others may write: then it could
// have been planted to redirect the save, and the save is refused.
TEST(SessionProject, ASaveFollowsOnlyALinkThatCannotHaveBeenPlanted)
{
    const struct {
        const char* name;
        mode_t folderMode;
        bool othersLink;
        bool followed;
    } cases[] = {
        {"the user's own link in an open folder", 0777, false, true},
        {"another user's link in a folder only its owner writes", 0755, true, true},
        {"another user's link in an open folder", 0777, true, false},
        {"another user's link in a sticky open folder", 01777, true, false},
    };
    std::string notRun;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersLink && !ThereIsAnotherUser()) {
            notRun += std::string(notRun.empty() ? "" : "; ") + c.name;
            continue;
        }
        SessionRig rig;
        const std::filesystem::path shared = rig.Folder().File("shared");
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        const std::filesystem::path target = rig.Folder().File("target.kdf");
        std::ofstream(target) << "old";
        const std::filesystem::path link = shared / "axis.kdf";
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        if (c.othersLink) {
            ASSERT_TRUE(GiveToNobody(link));
        }
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);

        const bool saved = rig.Session().SaveProject(link.string(), 0);
        EXPECT_EQ(saved, c.followed);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        if (c.followed) {
            EXPECT_EQ(ReadFile(target).rfind("[Drive Configuration Parameters]\r\n", 0), 0u);
        } else {
            EXPECT_EQ(ReadFile(target), "old");
            EXPECT_NE(ReadFile(shared / "axis.log")
                          .find(link.string() + " could not be written: it is a symbolic link "
                                                "of another user"),
                      std::string::npos);
        }
    }
    SkipWhatWasNotRun(notRun);
}

// A folder on the way to a saved project is held to the same rule as the
// project's own name: another user's link in a shared sticky folder, planted
// to lead into a private folder of the user's, is not followed; the user's
// own link there, or one of the folder's owner, is.
TEST(SessionProject, ASaveFollowsNoLinkOnTheWayThatCouldHaveBeenPlanted)
{
    const struct {
        const char* name;
        bool othersLink;
        bool followed;
    } cases[] = {
        {"the user's own link", false, true},
        {"another user's link", true, false},
    };
    std::string notRun;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.othersLink && !ThereIsAnotherUser()) {
            notRun += std::string(notRun.empty() ? "" : "; ") + c.name;
            continue;
        }
        SessionRig rig;
        const std::filesystem::path shared = rig.Folder().File("shared");
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((shared / "team").c_str(), 0700), 0);
        const std::filesystem::path own = rig.Folder().File("rootonly");
        ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
        std::ofstream(own / "motor.kdf") << "private";
        ASSERT_EQ(::symlink(own.c_str(), (shared / "team" / "proj").c_str()), 0);
        if (c.othersLink) {
            ASSERT_TRUE(GiveToNobody(shared / "team" / "proj"));
        }
        ASSERT_EQ(::chmod((shared / "team").c_str(), 01777), 0);

        const std::filesystem::path path = shared / "team" / "proj" / "motor.kdf";
        EXPECT_EQ(rig.Session().SaveProject(path.string(), 0), c.followed);
        if (c.followed) {
            EXPECT_EQ(ReadFile(own / "motor.kdf").rfind("[Drive Configuration Parameters]\r\n", 0), 0u);
        } else {
            EXPECT_EQ(ReadFile(own / "motor.kdf"), "private");
            EXPECT_FALSE(std::filesystem::exists(own / "motor.log"));
            // Neither the save nor its log beside the project is written:
            // the communication log says why.
            const std::string commLog = ReadFile(rig.Folder().File("CommErr.txt"));
            const std::string why =
                "the folder " + (shared / "team" / "proj").string() + " on its way is a symbolic link of another user";
            EXPECT_NE(commLog.find("The project file " + path.string() + " could not be written: " + why),
                      std::string::npos)
                << commLog;
            EXPECT_NE(commLog.find("The project log " + (shared / "team" / "proj" / "motor.log").string() +
                                   " is not written: " + why),
                      std::string::npos)
                << commLog;
        }
    }
    SkipWhatWasNotRun(notRun);
}

// A project name that is a FIFO or a device is refused at once with the
// failed-open message, and the open changes nothing.
TEST(SessionProject, AProjectThatIsAFifoOrADeviceIsRefusedWithoutWaiting)
{
    SessionRig rig;
    const std::filesystem::path fifo = rig.Folder().File("pipe.kdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path device = rig.Folder().File("zero.kdf");
    ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
    rig.Store().SetParameterValueInt(kInputCountId, 77);
    for (const std::filesystem::path& path : {fifo, device}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(rig.Session().OpenProject(path.string()), 0);
        EXPECT_EQ(Int(rig.Store(), kInputCountId), 77);
        const std::filesystem::path log = rig.Folder().File(path.stem().string() + ".log");
        EXPECT_NE(
            ReadFile(log).find("The project file " + path.string() + " could not be opened: it is not a regular file"),
            std::string::npos)
            << ReadFile(log);
    }
}
