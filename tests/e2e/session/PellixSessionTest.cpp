// The server object's connection, port, settings and project methods reach
// its drive session: a client connects to the simulated drive, reads its
// project and receives the project-file events on its sink.

#include <gtest/gtest.h>

#include <vector>

#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/link/InterfaceSelector.h"
#include "server/session/Pellix.h"
#include "server/session/PellixText.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/interfaces/PellixEventSink.h"

namespace {

using namespace sessionrig;

using Sink = PellixEventSink;

BSTR Narrow(const std::string& text, CComBSTR& holder)
{
    holder.Attach(NarrowToWide(text));
    return holder;
}

}  // namespace

TEST(PellixSession, ClientConnectsReadsTheProjectAndReceivesProjectEvents)
{
    // The drive, without storage areas (they do not move yet, and a project
    // read that leaves them answers 0); the client brings its own server
    // object.
    drivesim::DriveProfile profile;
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

    // Voltage limits within the simulated board's (they do not travel with
    // a drive's project yet).
    PARAMETER_ERRORS set = MAX_PARAMETER_ERROR;
    ASSERT_EQ(pellix->SetParameterValueDouble(0x1A0000, 85.0, &set), S_OK);
    EXPECT_EQ(set, PARAMETER_OK);
    ASSERT_EQ(pellix->SetParameterValueDouble(0x1A0001, 70.0, &set), S_OK);
    EXPECT_EQ(set, PARAMETER_OK);

    CComBSTR text;
    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    ASSERT_EQ(pellix->SetDriveCommunicationInterface(RS_232, &error), S_OK);
    EXPECT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(pellix->SetComPort(Narrow(rig.Port(), text), &error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(pellix->SetBaudRate(Narrow("57600", text), &error), S_OK);
    ASSERT_EQ(pellix->InitComPort(&error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
    LONG status = 0;
    ASSERT_EQ(pellix->GetConnectionStatus(&status), S_OK);
    ASSERT_EQ(status, 1);

    CComBSTR out;
    ASSERT_EQ(pellix->GetBaudRate(&out), S_OK);
    EXPECT_EQ(WideToNarrow(out), "57600");
    ASSERT_EQ(pellix->GetComPort(&out), S_OK);
    EXPECT_EQ(WideToNarrow(out), rig.Port());
    ASSERT_EQ(pellix->GetVersion(&out), S_OK);
    EXPECT_EQ(WideToNarrow(out), "7.3.2.0");
    PELLIX_COMMUNICATION_INTERFACES type = MAX_INTERFACE;
    ASSERT_EQ(pellix->GetDriveCommunicationInterface(&type, &error), S_OK);
    EXPECT_EQ(type, RS_232);

    LONG result = 0;
    ASSERT_EQ(pellix->ReadProjectFromDrive(&result), S_OK);
    EXPECT_EQ(result, 1);

    // Project-file failures arrive as "ErrorEvent" on the caller's sink.
    ASSERT_EQ(pellix->SaveProject(Narrow(rig.Folder().File("none/axis.kdf").string(), text), 0), S_OK);
    ASSERT_EQ(pellix->OpenProject(Narrow(rig.Folder().File("axis.txt").string(), text), &status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sink->Events(),
              (std::vector<Sink::Event>{{UNABLE_TO_OPEN_FILE_EVENT, 0}, {FILE_IS_NOT_A_PROJECT_FILE_EVENT, 0}}));
    const std::string project = rig.Folder().File("axis.kdf").string();
    ASSERT_EQ(pellix->SaveProject(Narrow(project, text), 0), S_OK);
    ASSERT_EQ(pellix->OpenProject(Narrow(project, text), &status), S_OK);
    EXPECT_EQ(status, 1);

    ASSERT_EQ(pellix->Disconnect(&result), S_OK);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(pellix->GetConnectionStatus(&status), S_OK);
    EXPECT_EQ(status, 0);
    events->Unadvise(cookie);
}
