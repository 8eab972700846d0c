#pragma once
// A session of the server on the virtual CAN bus against a simulated drive's
// CANopen node, opened as the CAN end-to-end tests open it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "interfaces/PellixTypes.h"
#include "server/session/DriveSession.h"
#include "tools/drivesim/DriveProfile.h"

namespace cansessionrig {

// The firmware the simulator program runs on a CANopen bus: the CANopen
// variant (1) of family 1, which gives family level 13.
inline void UseCanOpenFirmware(drivesim::DriveProfile& profile)
{
    profile.firmwareText = "QVX300 2304 1";
    profile.familyLevel = 13;
    profile.variantWord = 1;
}

// Opens `session` on virtual channel 0 at 1 Mbit/s and connects it to node
// `node` with up to `probes` probes, as a user's connect may take a few: a
// loaded machine may keep one answer past the probe's wait.
inline bool OpenAndConnect(CDriveSession& session, std::uint8_t node, int probes = 3)
{
    if (session.SetDriveCommunicationInterface(CAN_KVASER) != INTERFACE_OK || session.SetComPort("0") != INTERFACE_OK ||
        session.SetBaudRate("1000000") != INTERFACE_OK || session.InitComPort() != INTERFACE_OK)
        return false;
    session.Manager().SetDriveAddress(node);
    for (int i = 0; i < probes && (i == 0 || !session.IsConnected()); ++i)
        session.AttemptToConnect();
    return session.IsConnected();
}

// OpenAndConnect, idle afterwards (call it within ASSERT_NO_FATAL_FAILURE).
inline void Connect(CDriveSession& session, std::uint8_t node)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(OpenAndConnect(session, node));
    ASSERT_TRUE(session.Manager().WaitForIdle(20s));
}

}  // namespace cansessionrig
