// The program's PDO model through the drive-access object against a
// simulated CANopen drive (node 5) on the virtual CAN bus: what the model
// reads, what it writes reaches the node's CiA 301 objects and passes the
// node's mapping checks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/connection/CANOpenRxPDOObjectDataContainer.h"
#include "app/connection/CANOpenTxPDOObjectDataContainer.h"
#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/session/Pellix.h"
#include "tests/e2e/pdomodel/PdoCanRig.h"

namespace {

using pdorig::Le;

TEST_F(PdoCanRig, TheModelReadsTheTenTpdosAndWritesTpdo26AsTheNodeChecksIt)
{
    CCANOpenTxPDOObjectDataContainer tx(pellix, nullptr);
    tx.Initialize();
    ASSERT_EQ(tx.PdoCount(), 10u);
    CPDO& tpdo26 = *tx.GetPdo(9);
    EXPECT_EQ(tpdo26.name, "Tpdo 26");
    EXPECT_EQ(tpdo26.capacity, 8u);
    CPDOMappableObject* userBits = tx.FindObject(UserBitsMappingID);
    CPDOMappableObject* position = tx.FindObject(ActualPositionMappingID);
    ASSERT_NE(userBits, nullptr);
    ASSERT_NE(position, nullptr);
    // Entries move up as the first one is removed, so index 0 serves until none is left. Entries
    // that stayed would take up room and push the new ones to later sub-indices.
    while (tpdo26.ObjectCount() > 0)
        tpdo26.RemoveObject(0);
    for (CPDOMappableObject* o : {userBits, position}) {
        // The fit is checked before each add: 2 bytes of user bits and 4 of position use 6 of the
        // 8 available.
        ASSERT_TRUE(tx.CanObjectFit(9, o));
        tx.AddObjectToPdo(9, o);
    }
    // The text is read as hexadecimal and the period text below as decimal: the node gets 0x285
    // and 10.
    tpdo26.cobIdText = "285";
    tpdo26.transmissionType = SyncCyclic;
    tpdo26.periodText = "10";
    tpdo26.enabled = true;
    tpdo26.rtrAllowed = true;
    ASSERT_TRUE(tx.WritePdoConfiguration(Transmit, true));

    // Enabled and open to remote requests, the PDO has bits 31 and 30 clear, so the object holds
    // the bare COB-ID.
    EXPECT_EQ(Object(0x1819, 1), Le(0x285, 4));
    EXPECT_EQ(Object(0x1819, 2), Le(10, 1));
    EXPECT_EQ(Object(0x1A19, 0), Le(2, 1));
    EXPECT_EQ(Object(0x1A19, 1), Le((userBits->index << 16) | (userBits->subIndex << 8) | 0x10, 4));
    EXPECT_EQ(Object(0x1A19, 2), Le(0x60640020, 4));

    // A second container shares only the drive-access object with the first, so what it shows has
    // been through the server and is not left over in tx.
    CCANOpenTxPDOObjectDataContainer again(pellix, nullptr);
    again.Initialize();
    CPDO& back = *again.GetPdo(9);
    ASSERT_EQ(back.ObjectCount(), 2u);
    EXPECT_EQ(back.EntryAt(0)->object->mappingId, UserBitsMappingID);
    EXPECT_EQ(back.EntryAt(1)->object->mappingId, ActualPositionMappingID);
    EXPECT_EQ(back.cobIdText, "285");
    EXPECT_EQ(back.transmissionTypeText, "Sync Cyclic");
    EXPECT_EQ(back.periodText, "10");
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.usedSize, 6u);

    // A mapping the node refuses: the write says so.
    Node().AbortWrites(0x1A19, drivesim::CanOpenNode::kAbortNotStored);
    // Takes the user bits out, so that the refused write carries a mapping other than the one
    // already on the node.
    back.RemoveObject(0);
    EXPECT_FALSE(again.WritePdoConfiguration(Transmit, true));
    Node().AbortWrites(0x1A19, 0);
}

TEST_F(PdoCanRig, ThePresetsTakeTheNodeIdOfTheDrive)
{
    // This comes before both containers are initialized, so that the node id is already in the
    // server's image when they ask for it.
    GiveNodeId();
    CCANOpenRxPDOObjectDataContainer rx(pellix, nullptr);
    CCANOpenTxPDOObjectDataContainer tx(pellix, nullptr);
    rx.Initialize();
    tx.Initialize();
    EXPECT_EQ(rx.GetNodeId(), 5);
    rx.LoadPreset(2);
    tx.LoadPreset(2);
    ASSERT_TRUE(rx.WritePdoConfiguration(Receive, true));
    ASSERT_TRUE(tx.WritePdoConfiguration(Transmit, true));
    // The preset's COB-IDs are a base plus the node id: 0x400 + 5 for the fourth receive PDO and
    // 0x380 + 5 for the fourth transmit PDO. Another node id would show in the last digit.
    EXPECT_EQ(Object(0x1403, 1), Le(0x405, 4));
    EXPECT_EQ(Object(0x1803, 1), Le(0x385, 4));
    // Not enabled in this preset: bit 31.
    EXPECT_EQ(Object(0x1402, 1), Le(0x80000405u, 4));
}

TEST_F(PdoCanRig, EventSettingsTravelWithTheServersAnswer)
{
    CCANOpenTxPDOObjectDataContainer tx(pellix, nullptr);
    tx.Initialize();
    // The settings are reached through a pointer into the container's model; changes made through
    // it are what the next write of tx sends.
    CAsynchronousTransmission* events = tx.GetAsynchronousTransmission();
    ASSERT_NE(events, nullptr);
    events->SetTimer1(TPDO26, 250);
    events->Assign(CAsynchronousTransmission::Timer2, 3);
    events->timer2CycleTime = 1000;
    EXPECT_TRUE(tx.WriteAsynchronousTransmission(false));
    EXPECT_EQ(Object(0x2120, 0), Le(250, 4));
    EXPECT_EQ(Object(0x2121, 0), Le(TPDO26, 4));
    Node().AbortWrites(0x2120, drivesim::CanOpenNode::kAbortNotStored);
    // A new cycle time gives the write something to change while the node refuses 0x2120, and the
    // refusal must come back as false.
    events->SetTimer1(TPDO26, 300);
    EXPECT_FALSE(tx.WriteAsynchronousTransmission(false));
    Node().AbortWrites(0x2120, 0);
}

}  // namespace
