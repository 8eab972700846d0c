// The network settings editors over the program's drive adapter and the real
// transfers 27, 5, 9 and 13, against the fake server: the labels, enabled
// fields, bounds and texts of each network kind, the CANopen protocol fields'
// conversions and range texts, and what an apply sends.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FakePellix.h"
#include "app/connection/CANProtocolEditor.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/connection/ConnectionEditor.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"
#include "platform/com/ComPtr.h"

namespace {

// Exercises ConnectionEditor and CANProtocolEditor directly, with no window. Opening an editor
// brings the fake's answers through the transfers into the drive models, a set or change alters
// model 1, and an apply sends the difference to the fake, whose recorded calls are then compared.
// Several tests skip the answers and put a network kind straight into the models; they do so after
// opening, so that the read cannot overwrite it. The transfer manager and the models are looked up
// by the adapter, so they live between its creation and its release.
constexpr int kNetworkKindCode = 0x2C000B;

// Wraps a number as a server answer and leaves the other members of the answer at their defaults.
FakePellix::Answer Value(int64_t value)
{
    FakePellix::Answer answer;
    answer.value = value;
    return answer;
}

// Each test gets its own fake, adapter and models, and opens the editor it needs through
// OpenConnection or OpenProtocol.
class NetworkEditorsTest : public ::testing::Test {
protected:
    // Units and transfer factories are registered for the whole suite, so this runs once, ahead of
    // the first adapter.
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        // A borrowed view of the same object, needed to script answers; the COM pointer holds the
        // reference that keeps it alive.
        fake = static_cast<FakePellix*>(pellix.p);
        adapter = std::make_unique<kv_drive::COMDriveAdapter>(pellix.p, nullptr);
    }
    // The order matters. The editors were built on the adapter and the manager, so they go first;
    // the manager and the models are released by means of the adapter pointer, so the adapter has
    // to go last.
    void TearDown() override
    {
        connection.reset();
        protocol.reset();
        kv_drive::ReleaseTransferManager(adapter.get());
        qvx_drive::ReleaseDriveModels(adapter.get());
        adapter.reset();
    }
    // The firmware's network kind word before any transfer reads it.
    void SetFirmwareKind(int kind) { fake->SetAnswer("GetParameterValueInt", kNetworkKindCode, Value(kind)); }
    // Manager and models are fetched anew on each call, so tests need no pointers of their own to
    // them.
    qvx_drive::TransferManager* Manager() { return kv_drive::GetTransferManager(adapter.get()); }
    qvx_drive::DriveModel& Model(int index) { return *qvx_drive::GetDriveModel(adapter.get(), index); }
    // The reference stays valid until the next call of this method or the end of the test, since
    // the fixture owns the editor.
    ConnectionEditor& OpenConnection()
    {
        connection = std::make_unique<ConnectionEditor>(adapter.get(), Manager());
        EXPECT_TRUE(connection->Open());
        return *connection;
    }
    CANProtocolEditor& OpenProtocol()
    {
        protocol = std::make_unique<CANProtocolEditor>(adapter.get(), Manager());
        EXPECT_TRUE(protocol->Open());
        return *protocol;
    }
    // Sets the edited record's kind (both models, as a read would).
    void SetKind(int kind)
    {
        // Setting just one model would not do: CANProtocolEditor decides from model 0 which fields
        // are enabled, while the tests read and edit the record of model 1.
        Model(0).GetNetwork().GetNetwork().SetKind(kind);
        Model(1).GetNetwork().GetNetwork().SetKind(kind);
    }
    // Fetches the text of the last refusal; an empty string means that the editor refused silently
    // or accepted the value.
    std::string Error(QVXDataEditor& editor)
    {
        std::string text;
        editor.TakeError(text);
        return text;
    }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    std::unique_ptr<kv_drive::COMDriveAdapter> adapter;
    std::unique_ptr<ConnectionEditor> connection;
    std::unique_ptr<CANProtocolEditor> protocol;
};

TEST_F(NetworkEditorsTest, ConnectionEditorByNetworkKind)
{
    struct Row {
        int kind;
        const char* name;
        const char* addressLabel;
        bool addressEnabled, ipEnabled, rateEnabled;
        int maximum;
        const char* rateUnits;
        bool fieldbus;
    };
    // The maximum counts only where the address is enabled. Kind 2 is the odd case: its address is
    // enabled with a maximum of 0, so no number can be valid. For kinds 5 and 7 the 0 is not used.
    const Row rows[] = {
        {0, "RS-485", "Drive Address", true, false, true, 63, "baud", true},
        {1, "CANopen", "Node ID", true, false, true, 127, "kbits/s", true},
        {2, "", "", true, false, true, 0, "", true},
        {3, "Ethernet", "Drive Address", false, true, false, 255, "", false},
        {4, "Ethernet Powerlink", "Node ID", true, true, false, 255, "", false},
        {5, "CAN Hybrid", "", false, false, false, 0, "", false},
        {6, "EtherCAT", "Station Alias", true, false, false, 255, "", false},
        {7, "Modbus", "Drive Address", false, true, false, 0, "", false},
    };
    ConnectionEditor& editor = OpenConnection();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        SetKind(row.kind);
        Model(1).GetNetwork().GetNetwork().SetAddress(1);
        // The old content shows that the editor overwrites the text even when the label is empty,
        // as it is for kind 2.
        std::string text = "stale";
        EXPECT_TRUE(editor.GetFieldLabel(0, text));
        EXPECT_EQ(text, row.name);
        EXPECT_TRUE(editor.GetFieldLabel(1, text));
        EXPECT_EQ(text, row.addressLabel);
        // Field 2, the IP address, has no label: the call returns false and still empties the
        // text.
        EXPECT_FALSE(editor.GetFieldLabel(2, text));
        EXPECT_EQ(text, "");
        EXPECT_TRUE(editor.GetFieldUnits(3, text));
        EXPECT_EQ(text, row.rateUnits);
        EXPECT_TRUE(editor.IsFieldEnabled(0));
        EXPECT_EQ(editor.IsFieldEnabled(1), row.addressEnabled);
        EXPECT_EQ(editor.IsFieldEnabled(2), row.ipEnabled);
        EXPECT_EQ(editor.IsFieldEnabled(3), row.rateEnabled);
        // Field numbers end at 3, and the next one counts as disabled.
        EXPECT_FALSE(editor.IsFieldEnabled(4));
        EXPECT_EQ(editor.IsFieldbusKind(), row.fieldbus);
        EXPECT_EQ(editor.GetTransferId(1), 27);

        // The address bounds: a field that is not enabled is refused without
        // a text; a maximum of 0 refuses every address.
        if (!row.addressEnabled) {
            EXPECT_FALSE(editor.SetInt(1, 1));
            EXPECT_EQ(Error(editor), "");
        } else if (row.maximum == 0) {
            // With the empty label of kind 2 the text begins with the space: " must be between 1
            // and 0".
            for (int address : {0, 1, 2}) {
                EXPECT_FALSE(editor.SetInt(1, address));
                EXPECT_EQ(Error(editor), std::string(row.addressLabel) + " must be between 1 and 0");
            }
        } else {
            const std::string range =
                std::string(row.addressLabel) + " must be between 1 and " + std::to_string(row.maximum);
            // Both neighbours of the range are tried before its upper end. For CANopen 128 and 0
            // are refused and 127 is accepted and read back.
            EXPECT_FALSE(editor.SetInt(1, row.maximum + 1));
            EXPECT_EQ(Error(editor), range);
            EXPECT_FALSE(editor.SetInt(1, 0));
            EXPECT_EQ(Error(editor), range);
            EXPECT_TRUE(editor.SetInt(1, row.maximum));
            EXPECT_EQ(Error(editor), "");
            int value = 0;
            EXPECT_TRUE(editor.GetInt(1, value));
            EXPECT_EQ(value, row.maximum);
            EXPECT_TRUE(editor.SetInt(1, 1));
        }
        // The IP address: stored as given where enabled, refused elsewhere.
        const int ip = static_cast<int>(0x0A000005u);
        // A refused IP address leaves no text behind, unlike an address out of range.
        EXPECT_EQ(editor.SetInt(2, ip), row.ipEnabled);
        EXPECT_EQ(Error(editor), "");
        // The rate: only the serial and CAN kinds.
        EXPECT_EQ(editor.SetEnum(3, 500000), row.rateEnabled);
    }
}

TEST_F(NetworkEditorsTest, TheRefusalTextsOfRS485AndCANopen)
{
    ConnectionEditor& editor = OpenConnection();
    SetKind(0);
    EXPECT_FALSE(editor.SetInt(1, 64));
    EXPECT_EQ(Error(editor), "Drive Address must be between 1 and 63");
    SetKind(1);
    EXPECT_FALSE(editor.SetInt(1, 128));
    EXPECT_EQ(Error(editor), "Node ID must be between 1 and 127");
    // Unlike the sets above, this goes through ChangeInt, and the value must arrive in the edited
    // model.
    EXPECT_TRUE(editor.ChangeInt(1, 127));
    EXPECT_EQ(Model(1).GetNetwork().GetNetwork().GetAddress(), 127);
}

TEST_F(NetworkEditorsTest, PowerlinkShowsItsNodeIdAsTheLastByteOfItsAddress)
{
    ConnectionEditor& editor = OpenConnection();
    qvx_drive::NetworkSettings& record = Model(1).GetNetwork().GetNetwork();
    // A stored address that differs from the Powerlink one in every byte, so the two cannot be
    // confused below.
    record.SetIpAddress(static_cast<int32_t>(0x0A000001u));
    SetKind(4);
    ASSERT_TRUE(editor.SetInt(1, 7));
    int value = 0;
    ASSERT_TRUE(editor.GetInt(2, value));
    // The node 7 becomes the low byte 0x07 behind the fixed bytes 0xC0A864. The stored 0x0A000001
    // is not altered by this, as the switch to kind 3 shows.
    EXPECT_EQ(static_cast<unsigned>(value), 0xC0A86407u);
    SetKind(3);
    ASSERT_TRUE(editor.GetInt(2, value));
    EXPECT_EQ(static_cast<unsigned>(value), 0x0A000001u) << "other kinds show the stored address";
}

TEST_F(NetworkEditorsTest, TheRateEntriesAreTheSerialAndCanTables)
{
    ConnectionEditor& editor = OpenConnection();
    QVXDataEditor::EnumEntries entries;
    SetKind(0);
    ASSERT_TRUE(editor.GetEnumEntries(3, entries));
    std::vector<int> values;
    for (const auto& e : entries)
        values.push_back(e.value);
    // Serial rates are compared by value and in order.
    EXPECT_EQ(values, (std::vector<int>{9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600}));
    SetKind(1);
    ASSERT_TRUE(editor.GetEnumEntries(3, entries));
    values.clear();
    std::vector<std::string> texts;
    for (const auto& e : entries) {
        values.push_back(e.value);
        texts.push_back(e.text);
    }
    // The values are in bits per second and the texts in thousands of them: 50000 reads "50" and
    // 1000000 reads "1000".
    EXPECT_EQ(values, (std::vector<int>{50000, 60000, 83000, 100000, 125000, 250000, 500000, 1000000}));
    EXPECT_EQ(texts.front(), "50");
    EXPECT_EQ(texts.back(), "1000");
    for (int kind : {2, 3, 6}) {
        SetKind(kind);
        // A leftover entry is planted first, so the check fails unless the editor empties the list
        // itself.
        entries.push_back({1, "x"});
        EXPECT_TRUE(editor.GetEnumEntries(3, entries));
        EXPECT_TRUE(entries.empty()) << kind;
    }
    entries.push_back({1, "x"});
    // The address is no enumeration; asking for its entries still succeeds, with an empty list.
    EXPECT_TRUE(editor.GetEnumEntries(1, entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(NetworkEditorsTest, ConnectionApplySendsTheChangedAddressThroughTransfer27)
{
    // The kind and the address have to be scripted before the editor is opened, as that is when
    // they are read.
    SetFirmwareKind(1);
    fake->SetAnswer("GetParameterValueInt", 0x460000, Value(3));
    ConnectionEditor& editor = OpenConnection();
    ASSERT_EQ(editor.GetKind(), 1);
    int address = 0;
    ASSERT_TRUE(editor.GetInt(1, address));
    EXPECT_EQ(address, 3);
    // Drops the reads made by opening, so the checks below see only what the change and the apply
    // send.
    fake->ClearCalls();
    ASSERT_TRUE(editor.ChangeInt(1, 5));
    EXPECT_TRUE(fake->CallTexts({"SetParameterValueInt", "WriteParameterToDrive"}).empty())
        << "a set stays in the edited model";
    // The fake is told the new address before the apply, so that a read following the write
    // returns 5 and not the former 3.
    fake->SetAnswer("GetParameterValueInt", 0x460000, Value(5));
    EXPECT_TRUE(editor.Apply());
    const std::vector<std::string> writes = fake->CallTexts({"SetParameterValueInt", "WriteParameterToDrive"});
    EXPECT_EQ(writes, (std::vector<std::string>{PellixCall("SetParameterValueInt", 0x460000, 5),
                                                PellixCall("WriteParameterToDrive", 0x460000)}));
    // Model 0 has to follow after the apply, not only the edited model.
    EXPECT_EQ(Model(0).GetNetwork().GetNetwork().GetAddress(), 5);
}

TEST_F(NetworkEditorsTest, CANProtocolEditorFields)
{
    SetFirmwareKind(1);
    CANProtocolEditor& editor = OpenProtocol();
    // Comes after the opening, so the kind set here is the one in force. The node-guard fields are
    // enabled only for kind 1.
    SetKind(1);
    qvx_drive::CANOpenSettings& record = Model(1).GetNetwork().GetCANOpen();
    // Only the guard time and the lifetime factor map to a parameter code; for the other four the
    // mapping gives 0. All six belong to transfer 5.
    const struct {
        int field;
        const char* label;
        const char* units;
        int code;
    } fields[] = {
        {0, "Initial Mode", "", 0},           {1, "Cyclic Period", "msec", 0},  {2, "Guard Time", "msec", 0x470008},
        {3, "Lifetime Factor", "", 0x470009}, {4, "Automatic Recovery", "", 0}, {5, "COB ID Filtering", "", 0},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        std::string text;
        EXPECT_TRUE(editor.GetFieldLabel(f.field, text));
        EXPECT_EQ(text, f.label);
        EXPECT_TRUE(editor.GetFieldUnits(f.field, text));
        EXPECT_EQ(text, f.units);
        EXPECT_EQ(editor.MapFieldToCode(f.field), f.code);
        EXPECT_EQ(editor.GetTransferId(f.field), 5);
        EXPECT_TRUE(editor.IsFieldEnabled(f.field));
    }
    // Field 5 is the last one, so 6 has to be disabled.
    EXPECT_FALSE(editor.IsFieldEnabled(6));

    // The cyclic period in milliseconds, both bounds allowed.
    const struct {
        double ms;
        bool accepted;
    } periods[] = {{0.001, true},
                   {1000, true},
                   {0.0009, false},
                   {1000.1, false},
                   {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& p : periods) {
        SCOPED_TRACE(p.ms);
        // Starts each case from 0.5 s, so a refused value can be seen to leave the record alone.
        record.SetCyclicPeriod(0.5);
        EXPECT_EQ(editor.SetDouble(1, p.ms), p.accepted);
        EXPECT_EQ(Error(editor), p.accepted ? "" : "Cyclic Period must be between 0.001 and 1000 msec");
        // The record keeps seconds: 1000 ms is stored as 1 and 0.001 ms as 0.000001. NaN needs its
        // own case because every ordered comparison with it is false, so a test for too small or
        // too large would let it pass.
        EXPECT_EQ(record.GetCyclicPeriod(), p.accepted ? p.ms / 1000 : 0.5);
    }
    ASSERT_TRUE(editor.SetDouble(1, 2.5));
    EXPECT_DOUBLE_EQ(record.GetCyclicPeriod(), 0.0025);
    double shown = 0;
    ASSERT_TRUE(editor.GetDouble(1, shown));
    EXPECT_DOUBLE_EQ(shown, 2.5);

    // The guard time shown rounded half up; NaN shows 0.
    const struct {
        double seconds;
        int ms;
    } guards[] = {{0.1006, 101}, {0.1004, 100}, {0.1005, 101}, {0.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& g : guards) {
        record.SetGuardTime(g.seconds);
        // Starts at -1 so that an expected 0 has to be written by the editor.
        int value = -1;
        EXPECT_TRUE(editor.GetInt(2, value));
        EXPECT_EQ(value, g.ms) << g.seconds;
    }
    // Within the range of 0x470008 (0 to 65535 ms) the time is stored in
    // seconds; outside it the transfer's range text.
    ASSERT_TRUE(editor.SetInt(2, 150));
    EXPECT_DOUBLE_EQ(record.GetGuardTime(), 0.15);
    // The nearest values outside either end. The stored 0.15 s must survive both refusals.
    for (int ms : {65536, -1}) {
        EXPECT_FALSE(editor.SetInt(2, ms));
        const std::string error = Error(editor);
        // A search from the back limited to position 0 finds the phrase only at the very start, so
        // this is a prefix test.
        EXPECT_EQ(error.rfind("Allowed range is ", 0), 0u) << error;
        EXPECT_NE(error.find("Guard Time"), std::string::npos) << error;
        EXPECT_NE(error.find("65535"), std::string::npos) << error;
        EXPECT_DOUBLE_EQ(record.GetGuardTime(), 0.15);
    }
    // The lifetime factor within 0x470009's range.
    ASSERT_TRUE(editor.SetInt(3, 3));
    EXPECT_EQ(record.GetLifetimeFactor(), 3);
    // The refused 256 must leave the 3 set before.
    EXPECT_FALSE(editor.SetInt(3, 256));
    EXPECT_EQ(Error(editor).rfind("Allowed range is ", 0), 0u);
    EXPECT_EQ(record.GetLifetimeFactor(), 3);

    // Modes: only the table's codes; 5 is refused silently.
    ASSERT_TRUE(editor.SetEnum(0, 3));
    EXPECT_EQ(record.GetInitialMode(), 3);
    EXPECT_FALSE(editor.SetEnum(0, 5));
    EXPECT_EQ(Error(editor), "");
    EXPECT_EQ(record.GetInitialMode(), 3);
    // 222 is accepted although this test does not set the flag for the second configuration; that
    // flag is checked for the offered entries only.
    for (int mode : {158, 222, 1, 4, 6, 7, 8, 9, 10, 255})
        EXPECT_TRUE(editor.SetEnum(0, mode)) << mode;

    // The two flags: 1 sets, 0 clears.
    for (int field : {4, 5}) {
        // Sets before it clears, so that the 0 undoes a flag known to be on.
        for (int value : {1, 0}) {
            ASSERT_TRUE(editor.SetEnum(field, value));
            int back = -1;
            ASSERT_TRUE(editor.GetEnum(field, back));
            EXPECT_EQ(back, value);
            // Field 4 is automatic recovery and field 5 the COB ID filter; the record's own getter
            // confirms what the editor reads back.
            EXPECT_EQ(field == 4 ? record.GetAutomaticRecovery() : record.GetCobIdFiltering(), value == 1);
        }
    }
}

TEST_F(NetworkEditorsTest, OnlyCANopenEditsTheNodeGuardFields)
{
    CANProtocolEditor& editor = OpenProtocol();
    // These kinds keep the initial mode and the cyclic period, fields 0 and 1, and lose fields 2
    // to 5.
    for (int kind : {4, 5, 6}) {
        SCOPED_TRACE(kind);
        SetKind(kind);
        EXPECT_TRUE(editor.IsFieldEnabled(0));
        EXPECT_TRUE(editor.IsFieldEnabled(1));
        for (int field = 2; field <= 5; ++field)
            EXPECT_FALSE(editor.IsFieldEnabled(field)) << field;
        // The values would be acceptable under CANopen, so the refusal comes from the disabled
        // field and not from a range, and no text is left.
        EXPECT_FALSE(editor.SetInt(2, 100));
        EXPECT_FALSE(editor.SetInt(3, 2));
        EXPECT_FALSE(editor.SetEnum(4, 1));
        EXPECT_EQ(Error(editor), "");
        EXPECT_TRUE(editor.SetEnum(0, 8));
    }
    // The drive-values model decides, not the edited one.
    Model(0).GetNetwork().GetNetwork().SetKind(1);
    Model(1).GetNetwork().GetNetwork().SetKind(6);
    // The models disagree on purpose, 1 in model 0 and 6 in model 1; an editor that asked model 1
    // would report the field as disabled.
    EXPECT_TRUE(editor.IsFieldEnabled(2));
}

TEST_F(NetworkEditorsTest, TheSecondConfigurationModeNeedsTheConfigurationFlag)
{
    CANProtocolEditor& editor = OpenProtocol();
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        // Set in the edited model with the editor already open: the entries are built from the
        // flag at each request, so one editor serves both rounds.
        Model(1).GetControl().GetDriveConfiguration().SetSecondConfigurationEnabled(flag);
        QVXDataEditor::EnumEntries entries;
        ASSERT_TRUE(editor.GetEnumEntries(0, entries));
        std::vector<std::string> texts;
        for (const auto& e : entries)
            texts.push_back(e.text);
        // The editor's own order, not sorted by text: Profile Position follows Config 0 directly,
        // and Cyclic Position stands behind PVT.
        std::vector<std::string> expected = {
            "Config 0 (158)", "Profile Position (1)", "Profile Velocity (3)", "Profile Torque (4)", "Homing (6)",
            "PVT (7)",        "Cyclic Position (8)",  "Cyclic Velocity (9)",  "Cyclic Torque (10)", "None (FF)"};
        if (flag)
            expected.insert(expected.begin() + 1, "Config 1 (222)");
        EXPECT_EQ(texts, expected);
    }
    // The guard time is a plain number, so the planted entry has to be gone.
    QVXDataEditor::EnumEntries others{{1, "x"}};
    EXPECT_TRUE(editor.GetEnumEntries(2, others));
    EXPECT_TRUE(others.empty());
}

TEST_F(NetworkEditorsTest, ProtocolApplySendsTheNodeGuardSettingsThroughTransfer5)
{
    SetFirmwareKind(1);
    fake->SetAnswer("GetParameterValueInt", 0x470008, Value(100));
    CANProtocolEditor& editor = OpenProtocol();
    // The guard time can be edited only when model 0 says CANopen. Transfer 27 brings that kind
    // in, and the assertion below makes sure of it before the change.
    Manager()->EnsureTransfer(27);
    ASSERT_EQ(Model(0).GetNetwork().GetNetwork().GetKind(), 1);
    ASSERT_TRUE(editor.ChangeInt(2, 150));
    fake->ClearCalls();
    // The answer is switched to 150 ahead of the apply, so a read after the write does not bring
    // back 100.
    fake->SetAnswer("GetParameterValueInt", 0x470008, Value(150));
    EXPECT_TRUE(editor.Apply());
    EXPECT_EQ(fake->CallTexts({"SetParameterValueInt", "WriteParameterToDrive"}),
              (std::vector<std::string>{PellixCall("SetParameterValueInt", 0x470008, 150),
                                        PellixCall("WriteParameterToDrive", 0x470008)}));
    // The server is sent 150 as whole milliseconds, while the model holds 0.15 s.
    EXPECT_DOUBLE_EQ(Model(0).GetNetwork().GetCANOpen().GetGuardTime(), 0.15);
}

}  // namespace
