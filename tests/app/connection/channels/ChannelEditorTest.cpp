// The channel editors behind the real drive adapter over the fake server: how
// each kind opens (profile, the server's held values, defaults), its fields,
// what a commit sends to a connected drive and writes to the profile, the
// USB address probe and the USB device scan.

#include "ChannelFixture.h"

#include <functional>
#include <map>

#include "app/connection/CANChannelEditor.h"
#include "app/connection/ChannelEditorRegistration.h"
#include "app/connection/EthernetChannelEditor.h"
#include "app/connection/RS232ChannelEditor.h"
#include "app/connection/RS485ChannelEditor.h"
#include "app/connection/SynqNetChannelEditor.h"
#include "app/connection/USBChannelEditor.h"
#include "platform/com/ComError.h"

namespace {

using channel_test::ChannelFixture;

// These constants select the editor in Make and key the expectation maps further down, where the
// kinds are also walked by number from 0 to kChannelKindCount - 1.
constexpr int kRs232 = qvx_host::kChannelRS232;
constexpr int kRs485 = qvx_host::kChannelRS485;
constexpr int kUsb = qvx_host::kChannelUSB;
constexpr int kCan = qvx_host::kChannelCAN;
constexpr int kSynqNet = qvx_host::kChannelSynqNet;
constexpr int kEthernet = qvx_host::kChannelEthernet;

// The calls that reach the drive or the link.
const std::vector<std::string> kLinkCalls{"SetParameterValueInt",
                                          "WriteParameterVerifiedToDrive",
                                          "ReadParameterVerifiedFromDrive",
                                          "SetDriveAddress",
                                          "SetBaudRate",
                                          "SetComPort",
                                          "InitComPort"};

class ChannelEditorTest : public ChannelFixture {
protected:
    // Pairs a new editor with the fixture's descriptor of the same kind. The caller owns the
    // editor, but the descriptor stays a member of the fixture, so the editor must be gone before
    // SetUp or TearDown rebuilds that state. A number without a case of its own gets the Ethernet
    // pair.
    std::unique_ptr<ChannelEditor> Make(int kind)
    {
        std::unique_ptr<ChannelEditor> editor;
        qvx_host::Channel* channel = nullptr;
        switch (kind) {
        case kRs232:
            editor = std::make_unique<RS232ChannelEditor>();
            channel = &rs232;
            break;
        case kRs485:
            editor = std::make_unique<RS485ChannelEditor>();
            channel = &rs485;
            break;
        case kUsb:
            editor = std::make_unique<USBChannelEditor>();
            channel = &usb;
            break;
        case kCan:
            editor = std::make_unique<CANChannelEditor>();
            channel = &can;
            break;
        case kSynqNet:
            editor = std::make_unique<SynqNetChannelEditor>();
            channel = &synqNet;
            break;
        default:
            editor = std::make_unique<EthernetChannelEditor>();
            channel = &ethernet;
            break;
        }
        // The editor comes back bound but not opened, so a test can still set up the profile or
        // the server, or look at an editor before Open.
        editor->SetChannel(channel);
        return editor;
    }

    // Every field the kind serves, as text.
    static std::string Describe(ChannelEditor& editor, int kind)
    {
        // Builds one comparable line from the fields the editor agrees to serve. A refused getter
        // adds nothing, which is why an Ethernet line has no rate and a SynqNet line goes from the
        // address straight to f3.
        std::string text;
        int value = 0;
        std::string word;
        if (editor.GetInt(0, value))
            text += "address " + std::to_string(value);
        if (editor.GetEnum(1, value))
            text += ", rate " + std::to_string(value);
        // Field 2 has a different type by kind, so the getters are tried in turn: text for a
        // serial port, enum for a USB device or CAN channel, int for the network address. The int
        // is printed unsigned because 0xC0A86401 has its top bit set and would otherwise come out
        // as -1062706175 instead of 3232261121.
        if (editor.GetString(2, word))
            text += ", port " + word;
        else if (editor.GetEnum(2, value))
            text += (kind == kUsb ? ", device " : ", channel ") + std::to_string(value);
        else if (editor.GetInt(2, value))
            text += ", ip " + std::to_string(static_cast<uint32_t>(value));
        // Fields 3 to 6 show up in the SynqNet rows. The USB editor enables them too, yet its
        // expected lines have no f3 to f6, so its GetInt has to refuse them.
        for (int field = 3; field <= 6; ++field) {
            if (editor.GetInt(field, value))
                text += ", f" + std::to_string(field) + " " + std::to_string(value);
        }
        return text;
    }
};

// ---------------------------------------------------------------- Open

class OpenProbe;

// One row of the opening table. When opens is false, the expected text is not compared, since
// there is no opened editor to describe.
struct OpenCase {
    const char* name;
    int kind;
    std::function<void(OpenProbe&)> arrange;
    std::string expected;
    bool opens = true;
};

// The table's lambdas are not members of the fixture, so they cannot touch its protected helpers.
// This class republishes the ones they need and takes one row at a time through Run.
class OpenProbe : public ChannelEditorTest {
public:
    // The arrangement has to come before Open, because Open is what reads the profile, the held
    // values and the port list. A failed ASSERT leaves this function but not the caller's loop, so
    // the remaining rows still run.
    void Run(const OpenCase& c)
    {
        SCOPED_TRACE(c.name);
        if (c.arrange)
            c.arrange(*this);
        auto editor = Make(c.kind);
        ASSERT_EQ(editor->Open(), c.opens);
        if (c.opens) {
            EXPECT_EQ(Describe(*editor, c.kind), c.expected);
        }
    }
    // Public access for the case table.
    using ChannelEditorTest::engineering;
    using ChannelEditorTest::Hold;
    using ChannelEditorTest::HoldText;
    using ChannelEditorTest::ports;
    using ChannelEditorTest::Remember;
    using ChannelEditorTest::services;
    using ChannelEditorTest::SetConnected;
};

TEST_F(OpenProbe, EachKindOpensFromTheProfileTheServersValuesOrTheDefaults)
{
    // Formatted from an unsigned literal to match the unsigned cast in Describe; a signed
    // conversion would give a negative number and fail the Ethernet rows.
    const std::string ip = std::to_string(0xC0A86401u);
    // Clears just the services' pointer. The adapter and the fake server still exist, but the
    // editor can no longer reach them and has to fall back on its defaults.
    const auto noAdapter = [](OpenProbe& t) { t.services.adapter = nullptr; };
    // Builds an arrangement that remembers address 12 and, if given, a rate as text. With a null
    // rate the baud entry stays unwritten, which is a different case from a rate that is written
    // but unusable: RS-485 opens at 921600 without a rate and at 230400 with "foo".
    const auto stored = [](const char* rate) {
        return [rate](OpenProbe& t) {
            t.Remember(ProfileKeyDriveAddress, 12);
            if (rate)
                t.Remember(ProfileKeyBaudRate, rate);
        };
    };
    // The rows run through three sources. Without a remembered address the serial, USB and CAN
    // editors take the server's held values, without an adapter they take defaults, and a
    // remembered address makes them use the profile. Ethernet also accepts a remembered network
    // alone, and SynqNet looks for its number.
    const std::vector<OpenCase> cases{
        // The server's held values, connected or not.
        {"RS-232 held, code 7", kRs232,
         [](OpenProbe& t) {
             // Parameter 0 holds the address and parameter 1 a baud code, not a rate. Code 7
             // stands for 921600 in the USB row below, but the RS-232 list ends at 115200, so that
             // is the rate expected here.
             t.Hold(0, 5);
             t.Hold(1, 7);
         },
         "address 5, rate 115200, port /dev/ttyS0"},
        {"RS-232 held, not connected", kRs232,
         [](OpenProbe& t) {
             // Held values count even while no drive is connected: code 2 is the third rate in the
             // list, 38400, and address 9 is taken as it stands.
             t.SetConnected(false);
             t.Hold(0, 9);
             t.Hold(1, 2);
         },
         "address 9, rate 38400, port /dev/ttyS0"},
        {"RS-485 held, code 9", kRs485,
         [](OpenProbe& t) {
             // RS-485 has its own pair of parameters, 2 for the address and 3 for the baud code.
             // Code 9 lies past the eight rates, so the editor falls back to 230400; the next row
             // shows the same for -1.
             t.Hold(2, 7);
             t.Hold(3, 9);
         },
         "address 7, rate 230400, port /dev/ttyS0"},
        {"RS-485 held, code -1", kRs485,
         [](OpenProbe& t) {
             t.Hold(2, 7);
             t.Hold(3, -1);
         },
         "address 7, rate 230400, port /dev/ttyS0"},
        {"RS-485 held, code 6", kRs485,
         [](OpenProbe& t) {
             t.Hold(2, 7);
             t.Hold(3, 6);
         },
         "address 7, rate 460800, port /dev/ttyS0"},
        {"USB held, engineering, code 9", kUsb,
         [](OpenProbe& t) {
             // Engineering mode must be on before Open here, because it decides whether 921600 may
             // be used. An unknown code such as 9 gives 230400 in this mode as well.
             t.engineering = true;
             t.Hold(0, 4);
             t.Hold(1, 9);
         },
         "address 4, rate 230400, device 0"},
        {"USB held, engineering, code 7", kUsb,
         [](OpenProbe& t) {
             t.engineering = true;
             t.Hold(0, 4);
             t.Hold(1, 7);
         },
         "address 4, rate 921600, device 0"},
        {"CAN held", kCan,
         [](OpenProbe& t) {
             // CAN holds the rate itself in kbit/s instead of a code, while the editor's enum
             // value is in bit/s: 500 is expected back as 500000.
             t.Hold(0x460000, 3);
             t.Hold(0x460001, 500);
         },
         "address 3, rate 500000, channel 0"},
        {"Ethernet held", kEthernet, [](OpenProbe& t) { t.Hold(0, 2); }, "address 2, ip " + ip},
        // The defaults.
        {"RS-232 no adapter", kRs232, noAdapter, "address 63, rate 115200, port /dev/ttyS0"},
        {"RS-485 no adapter", kRs485, noAdapter, "address 63, rate 9600, port /dev/ttyS0"},
        {"USB no adapter", kUsb, noAdapter, "address 63, rate 230400, device -1"},
        {"CAN no adapter", kCan, noAdapter, "address 1, rate 1000000, channel 0"},
        {"Ethernet no adapter", kEthernet, noAdapter, "address 1, ip " + ip},
        {"SynqNet without a number", kSynqNet, [](OpenProbe& t) { t.Hold(0, 9); },
         "address 0, f3 1, f4 0, f5 -1, f6 -1"},
        // The profile.
        {"RS-232 57600", kRs232, stored("57600"), "address 12, rate 57600, port /dev/ttyS0"},
        {"RS-232 230400", kRs232, stored("230400"), "address 12, rate 115200, port /dev/ttyS0"},
        {"RS-232 115200", kRs232, stored("115200"), "address 12, rate 115200, port /dev/ttyS0"},
        {"RS-232 no rate", kRs232, stored(nullptr), "address 12, rate 115200, port /dev/ttyS0"},
        {"RS-485 230400", kRs485, stored("230400"), "address 12, rate 230400, port /dev/ttyS0"},
        {"RS-485 921600", kRs485, stored("921600"), "address 12, rate 921600, port /dev/ttyS0"},
        {"RS-485 foo", kRs485, stored("foo"), "address 12, rate 230400, port /dev/ttyS0"},
        {"RS-485 no rate", kRs485, stored(nullptr), "address 12, rate 921600, port /dev/ttyS0"},
        {"RS-232 listed port", kRs232,
         [](OpenProbe& t) {
             t.Remember(ProfileKeyDriveAddress, 3);
             t.Remember(ProfileKeySerialPort, "/dev/pts/7");
         },
         "address 3, rate 115200, port /dev/pts/7"},
        {"RS-232 port not listed", kRs232,
         [](OpenProbe& t) {
             // A remembered port that the probe did not list is dropped for the first listed one.
             // The match is case-sensitive, as the next row shows: "/dev/TTYUSB0" does not find
             // "/dev/ttyUSB0".
             t.Remember(ProfileKeyDriveAddress, 3);
             t.Remember(ProfileKeySerialPort, "/dev/ttyS9");
         },
         "address 3, rate 115200, port /dev/ttyS0"},
        {"RS-485 port differing in case", kRs485,
         [](OpenProbe& t) {
             t.Remember(ProfileKeyDriveAddress, 3);
             t.Remember(ProfileKeySerialPort, "/dev/TTYUSB0");
         },
         "address 3, rate 921600, port /dev/ttyS0"},
        {"USB 921600 outside engineering", kUsb, stored("921600"), "address 12, rate 230400, device -1"},
        {"USB engineering, no rate", kUsb,
         [stored](OpenProbe& t) {
             // The factory is called and its result run at once, so this row equals the stored
             // rows plus engineering mode. The missing rate then becomes 921600, where the mode
             // being off limits USB to 230400.
             t.engineering = true;
             stored(nullptr)(t);
         },
         "address 12, rate 921600, device -1"},
        {"USB remembered device present", kUsb,
         [](OpenProbe& t) {
             // The device is remembered by name, not by number. The server's text has blanks on
             // both sides, so it must be trimmed before it can equal the remembered "Axis 1".
             t.Remember(ProfileKeyDriveAddress, 12);
             t.Remember(ProfileKeyUsbDevice, "Axis 1");
             t.HoldText(0x230011, " Axis 1 ");
         },
         "address 12, rate 230400, device 0"},
        {"USB remembered device gone", kUsb,
         [](OpenProbe& t) {
             t.Remember(ProfileKeyDriveAddress, 12);
             t.Remember(ProfileKeyUsbDevice, "Axis 2");
             t.HoldText(0x230011, "Axis 1");
         },
         "address 12, rate 230400, device -1"},
        {"CAN 500", kCan, stored("500"), "address 12, rate 500000, channel 0"},
        {"CAN 83", kCan, stored("83"), "address 12, rate 83000, channel 0"},
        {"CAN 999", kCan, stored("999"), "address 12, rate 1000000, channel 0"},
        {"CAN channel 1", kCan,
         [](OpenProbe& t) {
             // CAN keeps its channel number as text under the serial port entry, so "1" here means
             // channel 1 and not the name of a port.
             t.Remember(ProfileKeyDriveAddress, 2);
             t.Remember(ProfileKeySerialPort, "1");
         },
         "address 2, rate 1000000, channel 1"},
        {"Ethernet network", kEthernet,
         [](OpenProbe& t) {
             t.Remember(ProfileKeyNetwork, 0x0A000002);
             t.Remember(ProfileKeyDriveAddress, 9);
         },
         "address 9, ip " + std::to_string(0x0A000002u)},
        {"Ethernet network, no address", kEthernet, [](OpenProbe& t) { t.Remember(ProfileKeyNetwork, 0x0A000003); },
         "address 1, ip " + std::to_string(0x0A000003u)},
        {"SynqNet number", kSynqNet,
         [](OpenProbe& t) {
             // The SynqNet editor reads its settings once a number is remembered. With a port and
             // an address stored as well, field 3 opens as 0; with the number alone it is 1, and
             // port and address are -1.
             t.Remember(ProfileKeyNumber, 2);
             t.Remember(ProfileKeyPort, 5000);
             t.Remember(ProfileKeyAddress, 7);
             t.Remember(ProfileKeyDriveAddress, 3);
         },
         "address 3, f3 0, f4 2, f5 5000, f6 7"},
        {"SynqNet number only", kSynqNet, [](OpenProbe& t) { t.Remember(ProfileKeyNumber, 4); },
         "address 1, f3 1, f4 4, f5 -1, f6 -1"},
        // No serial port at all.
        {"RS-232 no port", kRs232, [](OpenProbe& t) { t.ports.clear(); }, "", false},
        {"RS-485 no port", kRs485, [](OpenProbe& t) { t.ports.clear(); }, "", false},
    };
    // The test framework calls SetUp and TearDown once around the whole body, so the loop repeats
    // them for every row. Otherwise held values, profile entries and a removed adapter would leak
    // into the next row.
    for (const OpenCase& c : cases) {
        TearDown();
        SetUp();
        Run(c);
    }
}

TEST_F(ChannelEditorTest, ThePortsAreListedOncePerProgramRunAndNothingIsOpened)
{
    RS232ChannelEditor editor;
    editor.SetChannel(&rs232);
    ASSERT_TRUE(editor.Open());
    // Changing the list between the two Opens is the point of the test: a second probe would raise
    // the count to 2 and bring in the new port, but the first three ports must remain.
    ports = {"/dev/ttyACM3"};
    ASSERT_TRUE(editor.Open());
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(editor.GetPorts(), (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/pts/7"}));
    QVXDataEditor::EnumEntries entries;
    // The enum value of a port is its position in the list, so the third entry carries value 2.
    ASSERT_TRUE(editor.GetEnumEntries(2, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].value, 2);
    EXPECT_EQ(entries[2].text, "/dev/pts/7");
    // Opening made the editor's channel the adapter's.
    EXPECT_EQ(adapter->GetChannel(), &rs232);
}

// ---------------------------------------------------------------- fields

TEST_F(ChannelEditorTest, FieldsEnabledAndChoicesByKind)
{
    // Expected field numbers and rate texts by kind. The loop looks both maps up with at, which
    // throws for a missing key, so a new channel kind needs a row in each.
    const std::map<int, std::string> enabled{{kRs232, "0 1 2"}, {kRs485, "0 1 2"},       {kUsb, "0 1 2 3 4 5 6 7"},
                                             {kCan, "0 1"},     {kSynqNet, "0 3 4 5 6"}, {kEthernet, "0 2"}};
    const std::map<int, std::string> rates{{kRs232, "9600 19200 38400 57600 115200"},
                                           {kRs485, "9600 19200 38400 57600 115200 230400 460800 921600"},
                                           {kUsb, "9600 19200 38400 57600 115200 230400 460800 921600"},
                                           {kCan, "50 60 83 100 125 250 500 1000"},
                                           {kSynqNet, ""},
                                           {kEthernet, ""}};
    for (int kind = 0; kind < qvx_host::kChannelKindCount; ++kind) {
        SCOPED_TRACE(kind);
        auto editor = Make(kind);
        std::string fields;
        for (int field = 0; field <= 7; ++field) {
            if (editor->IsFieldEnabled(field))
                fields += (fields.empty() ? "" : " ") + std::to_string(field);
        }
        EXPECT_EQ(fields, enabled.at(kind));
        QVXDataEditor::EnumEntries entries;
        // The result is ignored on purpose, since SynqNet and Ethernet do not enable field 1. For
        // CAN the texts are in kbit/s although the values behind them are in bit/s.
        editor->GetEnumEntries(1, entries);
        std::string texts;
        for (const auto& entry : entries)
            texts += (texts.empty() ? "" : " ") + entry.text;
        EXPECT_EQ(texts, rates.at(kind));
    }
    // The CAN channel number: settable and offered, but not for editing.
    auto canEditor = Make(kCan);
    // Setting the field goes straight through to the bound descriptor, with neither Open nor
    // Apply. The field is an enum for this kind, so the text setter further down has to refuse it.
    EXPECT_TRUE(canEditor->SetEnum(2, 1));
    EXPECT_EQ(can.GetChannelIndex(), 1);
    QVXDataEditor::EnumEntries channels;
    EXPECT_TRUE(canEditor->GetEnumEntries(2, channels));
    EXPECT_EQ(channels.size(), 2u);
    EXPECT_FALSE(canEditor->SetString(2, "x"));

    // SynqNet's controller mode sets port and address together.
    auto synqEditor = Make(kSynqNet);
    // The editor was not opened, so the address of -1 is what the fresh descriptor holds. Mode 0
    // puts 0 into both port and address, and mode 1 puts -1 into both, without touching the number
    // in field 4.
    ASSERT_TRUE(synqEditor->SetInt(3, 0));
    EXPECT_EQ(Describe(*synqEditor, kSynqNet), "address -1, f3 0, f4 0, f5 0, f6 0");
    ASSERT_TRUE(synqEditor->SetInt(3, 1));
    EXPECT_EQ(Describe(*synqEditor, kSynqNet), "address -1, f3 1, f4 0, f5 -1, f6 -1");
    EXPECT_FALSE(synqEditor->SetInt(7, 1));
}

// ---------------------------------------------------------------- Apply

struct ApplyCase {
    // One row of the commit table. The calls must match completely and in order, while the profile
    // map is checked just for the entries it names.
    const char* name;
    int kind;
    bool connected;
    std::function<void(ChannelEditorTest&, ChannelEditor&)> arrange;
    bool applied;
    std::string error;
    std::vector<std::string> calls;
    // Number entries that were not written read as "-99", because RememberedInt has its own
    // default for a missing entry.
    std::map<std::string, std::string> profile;  // "<none>": not written
};

class ApplyProbe : public ChannelEditorTest {
public:
    using ChannelEditorTest::can;
    using ChannelEditorTest::ethernet;
    using ChannelEditorTest::fake;
    using ChannelEditorTest::Hold;
    using ChannelEditorTest::rs232;
    using ChannelEditorTest::rs485;
    using ChannelEditorTest::synqNet;
    using ChannelEditorTest::usb;

    // The order matters: the held values must be there before Open reads them, and the arrangement
    // edits an editor that is already open. The recorded calls are cleared last, so the comparison
    // covers what Apply alone sends.
    void Run(const ApplyCase& c)
    {
        SCOPED_TRACE(c.name);
        SetConnected(c.connected);
        // What the drive holds: RS-232 63 at 115200, RS-485 63 at 9600,
        // CAN node 1 at 1000 kbit/s.
        Hold(0, 63);
        // The serial kinds hold a baud code, the position in the rate list: 4 is 115200 and 0 is
        // 9600. CAN holds 1000 as the rate itself. With an empty profile the editors open on these
        // values, so a row without edits counts as unchanged.
        Hold(1, 4);
        Hold(2, 63);
        Hold(3, 0);
        Hold(0x460000, 1);
        Hold(0x460001, 1000);
        auto editor = Make(c.kind);
        ASSERT_TRUE(editor->Open());
        c.arrange(*this, *editor);
        fake->ClearCalls();
        EXPECT_EQ(editor->Apply(), c.applied);
        std::string error;
        editor->GetError(error);
        EXPECT_EQ(error, c.error);
        // The record is filtered to the calls in kLinkCalls but keeps their order, so plain reads
        // of held values do not disturb it, while an additional or misplaced write fails the row.
        EXPECT_EQ(fake->CallTexts(kLinkCalls), c.calls);
        for (const auto& [entry, value] : c.profile) {
            // These entries are written as numbers and the others as text, so each has to be read
            // back with the matching getter before both are compared as strings.
            const bool asInt = entry == ProfileKeyDriveAddress || entry == ProfileKeyNetwork ||
                               entry == ProfileKeyNumber || entry == ProfileKeyPort || entry == ProfileKeyAddress;
            EXPECT_EQ(asInt ? std::to_string(RememberedInt(entry.c_str())) : Remembered(entry.c_str()), value) << entry;
        }
    }
};

// The setter's result is dropped. An odd rate such as 12345 is meant to fail later, in Apply,
// before a single link call goes out.
const auto SetRate = [](int rate) {
    return [rate](ChannelEditorTest&, ChannelEditor& editor) { editor.SetEnum(1, rate); };
};
const auto SetAddress = [](int address) {
    return [address](ChannelEditorTest&, ChannelEditor& editor) { editor.SetInt(0, address); };
};
// Makes the fake refuse one verified write. The code is the parameter's number with 0x08000000
// added, so 0x08000001 refuses the RS-232 rate and 0x08460001 the CAN rate. The cast to ApplyProbe
// is needed to reach the fake and holds because ApplyProbe::Run passes itself.
const auto Refuse = [](int code) {
    return [code](ChannelEditorTest& t, ChannelEditor&) {
        FakePellix::Answer refused;
        static_cast<ApplyProbe&>(t).fake->SetAnswer("WriteParameterVerifiedToDrive", code, refused);
    };
};
// Runs two arrangements in the given order, such as an edit followed by the refusal it will meet.
const auto Both = [](auto first, auto second) {
    return [first, second](ChannelEditorTest& t, ChannelEditor& editor) {
        first(t, editor);
        second(t, editor);
    };
};

TEST_F(ApplyProbe, ACommitWritesChangedLinkSettingsToTheDriveAndThenTheProfile)
{
    const std::string none = "<none>";
    // The connected serial rows that get as far as the drive begin with this read. It is missing
    // when there is no connection or the rate has no baud code, and in the CAN and Ethernet rows.
    const std::string classBlock = PellixCall("ReadParameterVerifiedFromDrive", 0x40000000);
    // On a connected serial drive the new value goes into the server's image and is written to the
    // drive while the old link still works; then the link is set up again. For 57600 that means
    // storing code 3, writing 0x08000001, and then SetBaudRate, SetComPort and InitComPort. A
    // refused write puts the old value back, such as code 4, and leaves the profile unwritten.
    const std::vector<ApplyCase> cases{
        {"RS-232 unchanged",
         kRs232,
         true,
         [](ChannelEditorTest&, ChannelEditor&) {},
         true,
         "",
         {classBlock},
         {{ProfileKeyDriveAddress, "63"}, {ProfileKeySerialPort, "/dev/ttyS0"}, {ProfileKeyBaudRate, "115200"}}},
        {"RS-232 new rate, connected",
         kRs232,
         true,
         SetRate(57600),
         true,
         "",
         {classBlock, PellixCall("SetParameterValueInt", 1, 3), PellixCall("WriteParameterVerifiedToDrive", 0x08000001),
          PellixCall("SetBaudRate", "57600"), PellixCall("SetComPort", "/dev/ttyS0"), PellixCall("InitComPort")},
         {{ProfileKeyBaudRate, "57600"}}},
        {"RS-232 new address, connected",
         kRs232,
         true,
         SetAddress(5),
         true,
         "",
         {classBlock, PellixCall("SetParameterValueInt", 0, 5), PellixCall("WriteParameterVerifiedToDrive", 0x08000000),
          PellixCall("SetDriveAddress", 5), PellixCall("SetParameterValueInt", 0, 5),
          PellixCall("SetBaudRate", "115200"), PellixCall("SetComPort", "/dev/ttyS0"), PellixCall("InitComPort")},
         {{ProfileKeyDriveAddress, "5"}}},
        {"RS-232 new rate, not connected",
         kRs232,
         false,
         SetRate(19200),
         true,
         "",
         {PellixCall("SetParameterValueInt", 1, 1)},
         {{ProfileKeyBaudRate, "19200"}}},
        {"RS-232 rate refused",
         kRs232,
         true,
         Both(SetRate(57600), Refuse(0x08000001)),
         false,
         "Could not change baud rate.",
         {classBlock, PellixCall("SetParameterValueInt", 1, 3), PellixCall("WriteParameterVerifiedToDrive", 0x08000001),
          PellixCall("SetParameterValueInt", 1, 4)},
         {{ProfileKeyBaudRate, none}, {ProfileKeyDriveAddress, "-99"}}},
        {"RS-232 address refused",
         kRs232,
         true,
         Both(SetAddress(5), Refuse(0x08000000)),
         false,
         "Could not change address.",
         {classBlock, PellixCall("SetParameterValueInt", 0, 5), PellixCall("WriteParameterVerifiedToDrive", 0x08000000),
          PellixCall("SetParameterValueInt", 0, 63)},
         {{ProfileKeyDriveAddress, "-99"}}},
        {"RS-232 rate of no baud code",
         kRs232,
         true,
         SetRate(12345),
         false,
         "Could not change baud rate.",
         {},
         {{ProfileKeyBaudRate, none}, {ProfileKeyDriveAddress, "-99"}}},
        {"RS-485 new address, connected",
         kRs485,
         true,
         SetAddress(9),
         true,
         "",
         {classBlock, PellixCall("SetParameterValueInt", 2, 9), PellixCall("WriteParameterVerifiedToDrive", 0x08000002),
          PellixCall("SetDriveAddress", 9), PellixCall("SetParameterValueInt", 2, 9), PellixCall("SetBaudRate", "9600"),
          PellixCall("SetComPort", "/dev/ttyS0"), PellixCall("InitComPort")},
         {{ProfileKeyDriveAddress, "9"}, {ProfileKeyBaudRate, "9600"}}},
        {"USB rate of no baud code",
         kUsb,
         true,
         SetRate(1),
         false,
         "Could not change baud rate.",
         {},
         {{ProfileKeyBaudRate, none}}},
        {"CAN new node and rate, connected",
         kCan,
         true,
         [](ChannelEditorTest&, ChannelEditor& editor) {
             // The node is edited first, yet the expected calls write the rate before it, then one
             // further parameter, and only then move the link to node 5. The same 500000 appears
             // in two units: 500 in the parameter and the profile, 500000 in SetBaudRate.
             editor.SetInt(0, 5);
             editor.SetEnum(1, 500000);
         },
         true,
         "",
         {PellixCall("SetParameterValueInt", 0x460001, 500), PellixCall("WriteParameterVerifiedToDrive", 0x08460001),
          PellixCall("SetParameterValueInt", 0x460000, 5), PellixCall("WriteParameterVerifiedToDrive", 0x08460000),
          PellixCall("WriteParameterVerifiedToDrive", 0x4D000D), PellixCall("SetDriveAddress", 5),
          PellixCall("SetParameterValueInt", 0x460000, 5), PellixCall("SetBaudRate", "500000"),
          PellixCall("SetComPort", "0"), PellixCall("InitComPort")},
         {{ProfileKeyDriveAddress, "5"}, {ProfileKeySerialPort, "0"}, {ProfileKeyBaudRate, "500"}}},
        {"CAN unchanged",
         kCan,
         true,
         [](ChannelEditorTest&, ChannelEditor&) {},
         true,
         "",
         {},
         {{ProfileKeyDriveAddress, "1"}, {ProfileKeyBaudRate, "1000"}}},
        {"CAN rate refused",
         kCan,
         true,
         Both(SetRate(250000), Refuse(0x08460001)),
         false,
         "Could not change baud rate.",
         {PellixCall("SetParameterValueInt", 0x460001, 250), PellixCall("WriteParameterVerifiedToDrive", 0x08460001),
          PellixCall("SetParameterValueInt", 0x460001, 1000)},
         {{ProfileKeyBaudRate, none}}},
        {"Ethernet new address, connected",
         kEthernet,
         true,
         SetAddress(7),
         true,
         "",
         {PellixCall("SetParameterValueInt", 0, 7), PellixCall("WriteParameterVerifiedToDrive", 0x08000000),
          PellixCall("SetDriveAddress", 7), PellixCall("SetParameterValueInt", 0, 7)},
         {{ProfileKeyDriveAddress, "7"}, {ProfileKeyNetwork, std::to_string(static_cast<int>(0xC0A86401u))}}},
        {"SynqNet",
         kSynqNet,
         true,
         [](ChannelEditorTest&, ChannelEditor& editor) {
             // Even with a connection, a SynqNet commit stores the address in the server's image
             // and sends no verified write. Number, port and address go to the profile, the last
             // two as -1 because the mode was not changed.
             editor.SetInt(0, 4);
             editor.SetInt(4, 2);
         },
         true,
         "",
         {PellixCall("SetParameterValueInt", 0, 4)},
         {{ProfileKeyDriveAddress, "4"}, {ProfileKeyNumber, "2"}, {ProfileKeyPort, "-1"}, {ProfileKeyAddress, "-1"}}},
    };
    // A fresh fixture for each row also drops a refusal planted by Refuse, which would otherwise
    // fail the writes of the rows after it.
    for (const ApplyCase& c : cases) {
        TearDown();
        SetUp();
        Run(c);
    }
}

// ---------------------------------------------------------------- USB

TEST_F(ChannelEditorTest, TheUsbAddressProbeRefusesAnAddressAtWhichADriveAnswers)
{
    // Each case says whether a drive replies at the wanted address, and what the editor should
    // then accept, hold and report.
    struct Case {
        const char* name;
        bool answers;
        bool accepted;
        int address;
        std::string error;
    };
    const std::vector<Case> cases{
        {"a drive answers", true, false, 63, USBChannelEditor::kAddressInUse},
        {"no answer", false, true, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The editor opens at address 63 with baud code 5, which is 230400, so the change to 5
        // below is a real one.
        Hold(0, 63);
        Hold(1, 5);
        USBChannelEditor editor;
        editor.SetChannel(&usb);
        ASSERT_TRUE(editor.Open());
        ASSERT_EQ(editor.GetDriveAddress(), 63);
        // A result of 1 lets the read of parameter 0 succeed, which the probe takes as a drive
        // already living at that address; 0 stands for silence.
        FakePellix::Answer read;
        read.result = c.answers ? 1 : 0;
        fake->SetAnswer("ReadParameterVerifiedFromDrive", 0, read);
        fake->ClearCalls();
        EXPECT_EQ(editor.ChangeInt(0, 5), c.accepted);
        EXPECT_EQ(editor.GetDriveAddress(), c.address);
        std::string error;
        editor.GetError(error);
        EXPECT_EQ(error, c.error);
        // Both cases need the same three calls. The server is moved to address 5 for the read and
        // put back to 63 even when the new address is accepted, because the probe may not change
        // where the server is pointing.
        EXPECT_EQ(
            fake->CallTexts({"SetDriveAddress", "ReadParameterVerifiedFromDrive"}),
            (std::vector<std::string>{PellixCall("SetDriveAddress", 5), PellixCall("ReadParameterVerifiedFromDrive", 0),
                                      PellixCall("SetDriveAddress", 63)}));
    }
}

// Scripts a small USB bus on the fake. SetComPort records which device is selected, and the later
// hooks use that text to decide whether a connection succeeds and what name is read.
class UsbScanTest : public ChannelEditorTest {
protected:
    // Three devices; the first does not connect, the second names itself,
    // the third has an empty serial-number text.
    void ArrangeDevices()
    {
        // The scan starts from a disconnected server whose interface is RS-485. It has to differ
        // from USB, or putting it back could not be told from leaving it alone.
        SetConnected(false);
        FakePellix::Answer current;
        current.value = RS_485;
        fake->SetAnswer("GetDriveCommunicationInterface", current);
        FakePellix::Answer devices;
        // The server hands the device numbers over as raw bytes, so each id is appended in memory
        // order; three ids make 3 * sizeof(ULONG) bytes.
        for (ULONG id : {11u, 12u, 13u}) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&id);
            devices.bytes.insert(devices.bytes.end(), bytes, bytes + sizeof id);
        }
        fake->SetAnswer("GetNetworkDevices", devices);
        fake->OnCall("SetComPort", [this](const FakePellix::Call& call) {
            port = call.text;
            HoldText(0x230011, port.find("12") != std::string::npos ? "  SN 0012-A \t" : "");
        });
        // Counts from 1, so a failingAttempt of 0 matches no attempt and the scan goes through.
        // Otherwise the matching attempt switches the method to E_FAIL. A port text containing
        // "11" leaves the server disconnected.
        fake->OnCall("AttemptToConnect", [this](const FakePellix::Call&) {
            ++attempts;
            if (attempts == failingAttempt)
                fake->Fail("AttemptToConnect", E_FAIL);
            SetConnected(port.find("11") == std::string::npos);
        });
        fake->OnCall("Disconnect", [this](const FakePellix::Call&) { SetConnected(false); });
    }
    std::string port;
    int attempts = 0;
    int failingAttempt = 0;
};

TEST_F(UsbScanTest, TheScanNamesEachDeviceThatConnectsAndPutsTheInterfaceBack)
{
    ArrangeDevices();
    Remember(ProfileKeyDriveAddress, 7);
    Remember(ProfileKeyUsbDevice, "SN 0012-A");
    USBChannelEditor editor;
    editor.SetChannel(&usb);
    ASSERT_TRUE(editor.Open());
    const auto& devices = editor.GetDevices();
    // Device 11 does not connect and is left out. Device 12 is listed under its trimmed serial
    // text, and device 13 gets a name built from its number.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].value, 12);
    EXPECT_EQ(devices[0].text, "SN 0012-A");
    EXPECT_EQ(devices[1].value, 13);
    EXPECT_EQ(devices[1].text, "USB Device 13");
    // The remembered name selects the device: "SN 0012-A" belongs to number 12, so the descriptor
    // ends up with that number and not with a list position.
    EXPECT_EQ(usb.GetDeviceIndex(), 12);
    // The scan went over USB at the remembered address and came back.
    const auto interfaces = fake->CallTexts({"SetDriveCommunicationInterface"});
    ASSERT_FALSE(interfaces.empty());
    EXPECT_EQ(interfaces.front(), PellixCall("SetDriveCommunicationInterface", USB));
    EXPECT_EQ(interfaces.back(), PellixCall("SetDriveCommunicationInterface", RS_485));
    EXPECT_EQ(fake->CallTexts({"SetDriveAddress"}).front(), PellixCall("SetDriveAddress", 7));
    // One Disconnect for each device that connected, 12 and 13; the failed attempt at 11 needs
    // none.
    EXPECT_EQ(fake->CountCalls("Disconnect"), 2u);
    EXPECT_EQ(adapter->GetChannel(), nullptr);
    std::string name;
    ASSERT_TRUE(editor.FindDeviceEntry(13, name));
    EXPECT_EQ(name, "USB Device 13");
    EXPECT_FALSE(editor.FindDeviceEntry(11, name));
}

TEST_F(UsbScanTest, AFailedServerCallDuringTheScanIsReportedAfterTheInterfaceIsPutBack)
{
    ArrangeDevices();
    // The error strikes in the middle of the scan, after the interface has been switched to USB,
    // so the restore must also happen on the way out of an exception.
    failingAttempt = 2;
    Remember(ProfileKeyDriveAddress, 7);
    USBChannelEditor editor;
    editor.SetChannel(&usb);
    EXPECT_THROW(editor.Open(), qvx::com::_com_error);
    EXPECT_EQ(fake->CallTexts({"SetDriveCommunicationInterface"}).back(),
              PellixCall("SetDriveCommunicationInterface", RS_485));
    // The scan's channel is gone with the scan: the connector holds none.
    EXPECT_EQ(adapter->GetChannel(), nullptr);
    // A broken scan leaves no partial list behind.
    EXPECT_TRUE(editor.GetDevices().empty());
}

TEST_F(UsbScanTest, AConnectedDriveIsTheOnlyDevice)
{
    HoldText(0x230011, "");
    // ArrangeDevices is not called here, so the server keeps the fixture's connection state. The
    // editor then names the one device from index 4 and does not ask for the network devices,
    // which the last check confirms.
    usb.SetDeviceIndex(4);
    Remember(ProfileKeyDriveAddress, 7);
    USBChannelEditor editor;
    editor.SetChannel(&usb);
    ASSERT_TRUE(editor.Open());
    ASSERT_EQ(editor.GetDevices().size(), 1u);
    EXPECT_EQ(editor.GetDevices()[0].text, "USB Device 4");
    EXPECT_EQ(fake->CountCalls("GetNetworkDevices"), 0u);
}

}  // namespace

namespace {

TEST_F(ChannelEditorTest, StartUpFillsEveryEditorSlotWithTheEditorOfItsChannelsKind)
{
    // As after a closed main frame: a program started again in the same
    // process binds its editors to descriptors of its own.
    DeleteConnectionTables();
    // Registration installs the probe and the mode query as well as the editors. The fixture's own
    // query answers false and its probe lists other ports, so the checks on both further down show
    // that they were replaced.
    RegisterChannelEditors([](std::vector<std::string>& out) { out = {"/dev/ttyX"}; }, [] { return true; });
    for (int slot = 0; slot < ConnectChannelSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        // The slots hold a more general editor type, so the cast both recovers the channel
        // interface and proves the slot is filled. The slot number is also the kind, which the
        // last check in the loop ties together.
        auto* editor = dynamic_cast<ChannelEditor*>(ConnectChannelEditors()[static_cast<size_t>(slot)].get());
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->GetChannel(), nullptr);
        EXPECT_EQ(editor->GetChannel(), ConnectChannels().Get(slot));
        EXPECT_EQ(editor->GetChannel()->GetKind(), slot);
    }
    EXPECT_NE(dynamic_cast<USBChannelEditor*>(ConnectChannelEditors()[qvx_host::kChannelUSB].get()), nullptr);
    EXPECT_TRUE(ChannelEditor::IsEngineeringMode());
    std::vector<std::string> listed;
    ChannelEditor::ProbeComPorts(listed);
    EXPECT_EQ(listed, std::vector<std::string>{"/dev/ttyX"});
    // The table is not part of the fixture and outlives the test, so its editors are released here
    // instead of in TearDown.
    for (auto& slot : ConnectChannelEditors())
        slot.reset();
}

}  // namespace
