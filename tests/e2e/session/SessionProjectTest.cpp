// Projects through the session against the drive simulator: a project read
// from one drive, saved, opened again and connected into another drive;
// the project-file events; the session's own sections.

#include <gtest/gtest.h>

#include <filesystem>

#include "interfaces/PellixTypes.h"
#include "server/store/ProjectFormatChoice.h"
#include "tests/e2e/session/SessionRig.h"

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

bool SignaturesMarked(CDriveParameterStore& store)
{
    std::lock_guard guard(store.StoreLock());
    return store.driveSignatureParameters.nonAxisParametersSignature == 1 &&
           store.driveSignatureParameters.axisParametersSignature == 1;
}

}  // namespace

TEST(SessionProject, ReadSaveOpenConnectAndDisconnect)
{
    SessionRig rig({}, [](CDriveParameterStore& store) {
        store.SetParameterValueInt(kInputCountId, 1234);
        store.SetParameterValueInt(kOutputCountId, -4321);
    });
    CDriveSession& session = rig.Session();
    CDriveParameterStore& store = rig.Store();
    const std::string project = (rig.Folder().File("axis one.kdf")).string();

    // Read the drive's project and save it, with a user storage image.
    ASSERT_TRUE(rig.Connect());
    const Images drive = rig.Sim().BlockImages();
    ASSERT_EQ(session.ReadProjectFromDrive(), 1);
    const std::vector<std::uint8_t> userStorage = {6, 0, 0, 0, 'p', 'r', 'o', 'j', 'e', 'c', 't', '!', 1, 2, 3, 4};
    session.SetUserStorageCache(userStorage);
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
    session.SetUserStorageCache({});

    // Connecting with the project opens it, probes the drive and writes the
    // project into it block by block.
    ASSERT_EQ(session.Connect(project), 1);
    EXPECT_EQ(Int(store, kInputCountId), 1234);
    EXPECT_EQ(Int(store, kOutputCountId), -4321);
    EXPECT_EQ(session.UserStorageCache(), userStorage);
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
        {"axis.kdf", true},        {"AXIS.KDF", true},         {"/p/axis.Kdf", true},   {"C:\\p\\axis.kdf", true},
        {"axis.kdf.bak", false},   {"axis.kdf/", false},      {"x.kdf/axis.txt", false}, {"axis", false},
        {"a.kdfx", false},         {".kdf", true},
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
        {"a device configuration export, which the store cannot write", rig.Folder().File("axis.dcf").string()},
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
