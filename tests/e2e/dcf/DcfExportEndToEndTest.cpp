// The device configuration export through the server object: a client
// saves a ".dcf" name before and after connecting to a simulated drive of a
// chosen firmware level, and into a folder that does not exist.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/link/InterfaceSelector.h"
#include "server/session/Pellix.h"
#include "server/session/PellixText.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/interfaces/PellixEventSink.h"
#include "tests/server/projectfiles/DcfFileReader.h"

namespace {

using namespace sessionrig;

using Sink = PellixEventSink;

BSTR Narrow(const std::string& text, CComBSTR& holder)
{
    holder.Attach(NarrowToWide(text));
    return holder;
}

}  // namespace

TEST(DcfExportEndToEnd, TheServerObjectExportsTheConnectedDrivesObjectsAndReportsAFileItCannotWrite)
{
    if (!dcffile::PythonAvailable())
        GTEST_SKIP() << "python3 is needed to read the files back";
    // A drive whose gear ratio the export must show, without storage areas
    // (a project read would not move them).
    drivesim::DriveProfile profile = ProfileOfLevel(49);
    profile.gearInputCount = 37;
    profile.gearOutputCount = -5;
    profile.fileStorageAreaSize = 0;
    profile.motionEngineStorageAreaSize = 0;
    SessionRig rig(profile);
    CloseLinkPort(&rig.Session().Link());  // the port is the client's alone
    CComPtr<IPellix> pellix;
    ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&pellix), S_OK);
    CComQIPtr<IConnectionPointContainer> container(pellix.p);
    CComPtr<IConnectionPoint> events;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IPellixErrorEvents, &events), S_OK);
    CComPtr<IDispatch> sinkHolder;
    ASSERT_EQ(qvx::com::CreateComObject<Sink>(&sinkHolder), S_OK);
    Sink* sink = static_cast<Sink*>(sinkHolder.p);
    DWORD cookie = 0;
    ASSERT_EQ(events->Advise(sinkHolder, &cookie), S_OK);
    CComBSTR text;

    // Before any drive is known: the fixed part and no block objects.
    const std::string before = rig.Folder().File("before.dcf").string();
    ASSERT_EQ(pellix->SaveProject(Narrow(before, text), 0), S_OK);
    EXPECT_TRUE(sink->Events().empty());
    EXPECT_EQ(dcffile::Check(before), "OK\n");
    {
        const std::vector<dcffile::Entry> file = dcffile::Read(before);
        EXPECT_EQ(dcffile::Value(file, "FileInfo", "FileName"), "before.dcf");
        EXPECT_EQ(dcffile::Value(file, "OptionalObjects", "SupportedObjects"), "0");
        EXPECT_EQ(dcffile::Value(file, "ManufacturerObjects", "SupportedObjects"), "0");
    }

    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    ASSERT_EQ(pellix->SetDriveCommunicationInterface(RS_232, &error), S_OK);
    ASSERT_EQ(pellix->SetComPort(Narrow(rig.Port(), text), &error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(pellix->SetBaudRate(Narrow("57600", text), &error), S_OK);
    ASSERT_EQ(pellix->InitComPort(&error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
    LONG status = 0;
    ASSERT_EQ(pellix->GetConnectionStatus(&status), S_OK);
    ASSERT_EQ(status, 1);
    LONG result = 0;
    ASSERT_EQ(pellix->ReadProjectFromDrive(&result), S_OK);
    ASSERT_EQ(result, 1);

    // The drive's objects, with the values read from it.
    const std::string exported = rig.Folder().File("axis.dcf").string();
    ASSERT_EQ(pellix->SaveProject(Narrow(exported, text), 0), S_OK);
    EXPECT_TRUE(sink->Events().empty());
    EXPECT_EQ(dcffile::Check(exported), "OK\n");
    {
        const std::vector<dcffile::Entry> file = dcffile::Read(exported);
        EXPECT_EQ(dcffile::Value(file, "2041", "SubNumber"), "0x3");
        EXPECT_EQ(dcffile::Value(file, "2041sub1", "ParameterValue"), "37");
        EXPECT_EQ(dcffile::Value(file, "2041sub2", "ParameterValue"), "-5");
        EXPECT_EQ(dcffile::Value(file, "208c", "SubNumber"), "0x2");
        EXPECT_NE(dcffile::Value(file, "ManufacturerObjects", "SupportedObjects"), "0");
    }

    // A folder that does not exist: the event, and no file.
    const std::string missing = rig.Folder().File("none/axis.dcf").string();
    ASSERT_EQ(pellix->SaveProject(Narrow(missing, text), 0), S_OK);
    EXPECT_EQ(sink->Events(), (std::vector<Sink::Event>{{UNABLE_TO_OPEN_FILE_EVENT, 0}}));
    EXPECT_FALSE(std::filesystem::exists(missing));

    ASSERT_EQ(pellix->Disconnect(&result), S_OK);
    events->Unadvise(cookie);
}
