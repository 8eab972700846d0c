// The stored user parameters, the signature, the store and restore command
// blocks and the raw message block against the drive simulator: what goes
// over the wire, what the drive's checksum check finds, and what the store
// takes from the drive's answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "server/guard/GuardValues.h"
#include "server/link/TicketStatus.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {

using namespace sessionrig;
using Manager = CCommunicationManager;

// The drive's index differs from the leading part of the store's ids: 0x25 ids arrive at index
// 0x0B, 0x66 at 0x0D, 0x0E at 0x0A and 0x0F at 0x09. The journal is filtered by the drive's index.
constexpr std::uint16_t kUserIndex = 0x0B;
constexpr std::uint16_t kSignatureIndex = 0x0D;
constexpr std::uint16_t kStoreIndex = 0x0A;
constexpr std::uint16_t kRestoreIndex = 0x09;

// Level 54 is the simulator's default profile with just the level set. For another level the
// firmware text is replaced, and a text such as "X 1234" also sets the release number and the
// version word to 1234, so that text and numeric words agree.
drivesim::DriveProfile ProfileOfLevel(std::uint32_t level)
{
    drivesim::DriveProfile profile;
    profile.featureLevel = level;
    if (level == 54)
        return profile;
    profile.firmwareText = FirmwareTextOfLevel(level);
    // Firmware that reports a version number is known by its numeric words.
    if (profile.firmwareText.rfind("X ", 0) == 0) {
        const auto number = static_cast<std::uint16_t>(std::stoi(profile.firmwareText.substr(2)));
        profile.releaseNumber = number;
        profile.versionWord = number;
    }
    return profile;
}

// The data of every write (or read request) the drive took for `index`.
std::vector<Bytes> Writes(drivesim::DriveSimulator& sim, std::uint16_t index)
{
    std::vector<Bytes> data;
    for (const drivesim::JournalEntry& entry : sim.Journal())
        if (entry.request.index == index && entry.request.operation == drivesim::kOperationWrite)
            data.push_back(entry.request.data);
    return data;
}

// Read requests are told apart by the word count they ask for, returned in journal order; 7 stands
// for 14 bytes.
std::vector<std::uint8_t> ReadWords(drivesim::DriveSimulator& sim, std::uint16_t index)
{
    std::vector<std::uint8_t> words;
    for (const drivesim::JournalEntry& entry : sim.Journal())
        if (entry.request.index == index && entry.request.operation == drivesim::kOperationRead)
            words.push_back(entry.request.words);
    return words;
}

// Low byte first, with bits above the sixteenth dropped: 0x1234 gives 0x34, 0x12.
Bytes Word(std::uint32_t w)
{
    return {static_cast<std::uint8_t>(w & 0xFF), static_cast<std::uint8_t>((w >> 8) & 0xFF)};
}

// The old sequence's body: the guard word, then the command word.
Bytes GuardAnd(std::uint32_t command)
{
    // Six bytes in all: the four guard bytes low byte first, then the command as Word gives it, so
    // command 4 ends the body with 4, 0.
    const std::uint32_t g = qvx::guard::kStoreRestoreGuardWord;
    Bytes body = {static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(g >> 8), static_cast<std::uint8_t>(g >> 16),
                  static_cast<std::uint8_t>(g >> 24)};
    const Bytes w = Word(command);
    body.insert(body.end(), w.begin(), w.end());
    return body;
}

// Fills exactly 32 bytes, so the next field begins at a fixed offset: a six-letter text is
// followed by 26 zeros, and one longer than 32 is cut and has no terminating zero.
void AppendText(Bytes& image, const std::string& text)
{
    for (std::size_t i = 0; i < 32; ++i)
        image.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// The drive's stored user parameters from level 14 on: two names, five
// texts, fifteen words and the CRC word (the simulator seals it).
Bytes UserImage(const std::string& driveName, const std::string& firmwareName, std::int16_t firstWord = 0)
{
    Bytes image;
    AppendText(image, driveName);
    AppendText(image, firmwareName);
    // The two names and five empty texts take 7 * 32 = 224 bytes, so the 16 words below begin at
    // byte 224 and bring the image to 256 bytes. The CRC word is the last of them, bytes 254 and
    // 255.
    for (int i = 0; i < 5; ++i)
        AppendText(image, "");
    for (int i = 0; i < 16; ++i) {
        const Bytes w = Word(static_cast<std::uint16_t>(i == 0 ? firstWord : 0));
        image.insert(image.end(), w.begin(), w.end());
    }
    return image;
}

// A session on a simulated drive of one feature level, with the traffic
// of the command blocks traced and a ring of recent messages.
class Connected {
public:
    // Opens the port but makes no connection, so a test checks SetupCode() for 0 and then calls
    // Connect().
    explicit Connected(std::uint32_t level)
        : profile_(ProfileOfLevel(level)),
          settings_(WithLogSettings(folder_)),
          drive_(RigSetup(profile_, {}, drivesim::DriveBehaviours::None())),
          sim_(drive_.Sim()),
          session_(settings_)
    {
        // The port name is known only once the simulator has started its pseudo-terminal, and the
        // callback is set before the port is opened so that an error from that step is recorded
        // too.
        port_ = sim_.StartPty();
        session_.SetErrorCallback(
            [this](std::int32_t code, std::int32_t value) { events_.ErrorEventCallback(code, value); });
        setupCode_ = session_.SetComPort(port_);
    }

    std::int32_t SetupCode() const { return setupCode_; }
    bool Connect()
    {
        session_.AttemptToConnect();
        return session_.IsConnected();
    }
    CDriveSession& Session() { return session_; }
    CDriveParameterStore& Store() { return session_.Store(); }
    drivesim::DriveSimulator& Sim() { return sim_; }
    EventRecorder& Events() { return events_; }
    const drivesim::DriveProfile& Profile() const { return profile_; }
    const TempFolder& Folder() const { return folder_; }

    Manager& M() { return session_.Manager(); }
    bool Idle() { return M().WaitForIdle(20s); }

    // Queues one read or write of an id and gives back the ticket's status. 1000 says the request
    // was not queued and 1001 that the wait of up to 20 seconds failed; both are this helper's own
    // values, so a failed check tells which step broke.
    std::int32_t Verified(std::uint32_t id, bool read)
    {
        std::uint32_t ticket = 0;
        const bool queued = read ? session_.QueueVerifiedRead(id, &ticket) : session_.QueueVerifiedWrite(id, &ticket);
        if (!queued)
            return 1000;
        std::int32_t status = 1000;
        if (!session_.WaitTicket(ticket, 20s, &status))
            return 1001;
        return status;
    }

    // The lock is held for the whole of f, so words queued and a countdown set together are not
    // picked up half done by code that takes the same lock.
    template <class F>
    void WithStore(F f)
    {
        std::lock_guard guard(Store().StoreLock());
        f(Store());
    }

private:
    // Static and handed the folder, because it runs in the initializer list before the object is
    // complete. The log settings must be in the folder before the session is built over them.
    static std::string WithLogSettings(const TempFolder& folder)
    {
        // A ring of 64 messages (the number 28 characters after the word),
        // and the traffic of the store (10) and restore (9) objects traced.
        folder.Write("LogData.txt", "circular buffer size =      64\n10\n9\n");
        return folder.Prefix();
    }

    // These members are built in the order they are declared: the folder before the settings that
    // use it, the drive before sim_, which refers into it, and events_ before session_, so that
    // the session is destroyed first and its callback does not reach a destroyed recorder.
    drivesim::DriveProfile profile_;
    TempFolder folder_;
    FixedSettings settings_;
    // The profile over the reference images, no behaviours: the tests look at the stored blocks.
    drivesim::SimulatedDrive drive_;
    drivesim::DriveSimulator& sim_;
    EventRecorder events_;
    CDriveSession session_;
    std::string port_;
    std::int32_t setupCode_ = -1;
};

// One row: setup fills the queue or the countdown, the ids in writes are queued in order, and
// bodies lists what the drive must receive, one entry per id. countdownAfter is the countdown left
// in the block that index selects.
struct CommandCase {
    const char* name;
    std::uint32_t level;
    std::uint16_t index;
    std::function<void(CDriveParameterStore&)> setup;
    std::vector<std::uint32_t> writes;
    std::vector<Bytes> bodies;
    std::uint32_t countdownAfter;
};

}  // namespace

TEST(StoredCommands, EveryCommandWriteCarriesItsWordsInOrder)
{
    const auto& seq = qvx::guard::kStoreRestoreSequence;
    // At level 1 a body is the guard plus one word, and a running countdown supplies that word, 4
    // down to 1, whichever of the two ids asks. At 0 the queue is used, and an empty queue gives
    // 0. At level 3 a body is the two bytes of one queued word, and the countdown is not sent.
    const CommandCase cases[] = {
        {"level 1: the countdown runs 4, 3, 2, 1, a fifth write carries 0; the block id is the countdown",
         1,
         kStoreIndex,
         [](CDriveParameterStore& s) { s.storeDriveParametersData.StartCountdown(); },
         {0x0E0001, 0x0E0001, 0x400E0000, 0x0E0001, 0x0E0001},
         {GuardAnd(4), GuardAnd(3), GuardAnd(2), GuardAnd(1), GuardAnd(0)},
         0},
        {"level 1: countdown 0 with two queued words sends them, then 0",
         1,
         kStoreIndex,
         [](CDriveParameterStore& s) {
             s.storeDriveParametersData.AppendCommand(0x1234);
             s.storeDriveParametersData.AppendCommand(0x5678);
         },
         {0x0E0001, 0x0E0001, 0x0E0001},
         {GuardAnd(0x1234), GuardAnd(0x5678), GuardAnd(0)},
         0},
        {"level 1: the restore countdown through the block id",
         1,
         kRestoreIndex,
         [](CDriveParameterStore& s) { s.restoreDriveParametersData.StartCountdown(); },
         {0x400F0000, 0x400F0000, 0x0F0001, 0x0F0001, 0x0F0001},
         {GuardAnd(4), GuardAnd(3), GuardAnd(2), GuardAnd(1), GuardAnd(0)},
         0},
        {"level 3: one guard word per 2-byte write, then an empty queue sends 0",
         3,
         kStoreIndex,
         [&](CDriveParameterStore& s) {
             // Four words for five writes, so the last write finds the queue empty and must send
             // 0.
             for (std::uint16_t w : seq)
                 s.storeDriveParametersData.AppendCommand(w);
         },
         {0x0E0002, 0x0E0002, 0x400E0000, 0x0E0002, 0x400E0000},
         {Word(seq[0]), Word(seq[1]), Word(seq[2]), Word(seq[3]), Word(0)},
         0},
        {"level 3: the restore series; its countdown counts down unsent",
         3,
         kRestoreIndex,
         [&](CDriveParameterStore& s) {
             // The countdown starts at 4; of the four writes only the second uses the block id
             // 0x400F0000, so it ends at 3.
             s.restoreDriveParametersData.StartCountdown();
             for (std::uint16_t w : seq)
                 s.restoreDriveParametersData.AppendCommand(w);
         },
         {0x0F0002, 0x400F0000, 0x0F0002, 0x0F0002},
         {Word(seq[0]), Word(seq[1]), Word(seq[2]), Word(seq[3])},
         3},
    };
    // Neighbouring rows of one level share a connection, and what a row leaves in the blocks
    // passes to the next. The last row leaves a restore countdown of 3, so a level 3 restore row
    // added after it would begin with that unless it starts the countdown anew.
    std::unique_ptr<Connected> rig;
    std::uint32_t rigLevel = 0;
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!rig || rigLevel != c.level) {
            // Destroyed first, because make_unique would otherwise build the new session and
            // simulator while the old ones still exist.
            rig.reset();
            rig = std::make_unique<Connected>(c.level);
            rigLevel = c.level;
            ASSERT_EQ(rig->SetupCode(), 0);
            ASSERT_TRUE(rig->Connect());
        }
        rig->Sim().ClearJournal();
        rig->WithStore(c.setup);
        // Rows repeat an id; the no-merge flag keeps equal requests apart, so five queued writes
        // arrive as five bodies.
        for (std::uint32_t id : c.writes)
            ASSERT_TRUE(rig->M().QueueWrite(id | Manager::kNoMerge));
        ASSERT_TRUE(rig->Idle());
        EXPECT_EQ(Writes(rig->Sim(), c.index), c.bodies);
        const std::uint32_t countdown = c.index == kStoreIndex ? rig->Store().storeDriveParametersData.Countdown()
                                                               : rig->Store().restoreDriveParametersData.Countdown();
        // The restore countdown of the new series is set, and counted down
        // by each write of the block id, although it is not sent.
        EXPECT_EQ(countdown, c.countdownAfter);
        // Reads of a command block are dropped unsent.
        EXPECT_EQ(rig->Verified(c.index == kStoreIndex ? 0x400E0000 : 0x400F0000, true), ticket_status::kNotSent);
        EXPECT_TRUE(ReadWords(rig->Sim(), c.index).empty());
        // The drive took every write.
        EXPECT_TRUE(rig->Events().Events().empty());
    }
}

TEST(StoredCommands, AConnectionAttemptEmptiesBothCommandQueues)
{
    Connected rig(3);
    ASSERT_EQ(rig.SetupCode(), 0);
    ASSERT_TRUE(rig.Connect());
    // A restore cut short leaves part of its series queued.
    rig.WithStore([](CDriveParameterStore& s) {
        s.storeDriveParametersData.AppendCommand(qvx::guard::kStoreRestoreSequence[2]);
        s.restoreDriveParametersData.AppendCommand(qvx::guard::kStoreRestoreSequence[2]);
        s.restoreDriveParametersData.AppendCommand(qvx::guard::kStoreRestoreSequence[3]);
    });
    ASSERT_TRUE(rig.Connect());
    EXPECT_TRUE(rig.Store().storeDriveParametersData.QueuedCommands().empty());
    EXPECT_TRUE(rig.Store().restoreDriveParametersData.QueuedCommands().empty());
    // The next series starts with its own first word.
    rig.Sim().ClearJournal();
    rig.WithStore([](CDriveParameterStore& s) {
        s.restoreDriveParametersData.AppendCommand(qvx::guard::kStoreRestoreSequence[0]);
    });
    ASSERT_TRUE(rig.M().QueueWrite(0x0F0002 | Manager::kNoMerge));
    ASSERT_TRUE(rig.Idle());
    // A leftover would have gone out first, and the body would be the third word of the sequence
    // instead.
    EXPECT_EQ(Writes(rig.Sim(), kRestoreIndex), std::vector<Bytes>{Word(qvx::guard::kStoreRestoreSequence[0])});
}

TEST(StoredCommands, NoLogLineOrRingDumpShowsAGuardValue)
{
    for (const std::uint32_t level : {1u, 3u}) {
        SCOPED_TRACE(level);
        Connected rig(level);
        ASSERT_EQ(rig.SetupCode(), 0);
        ASSERT_TRUE(rig.Connect());
        rig.WithStore([](CDriveParameterStore& s) {
            s.storeDriveParametersData.StartCountdown();
            s.restoreDriveParametersData.StartCountdown();
            for (std::uint16_t w : qvx::guard::kStoreRestoreSequence) {
                s.storeDriveParametersData.AppendCommand(w);
                s.restoreDriveParametersData.AppendCommand(w);
            }
        });
        // Eight writes, and the refused one below makes nine, five of them to the store block.
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(rig.M().QueueWrite(0x400E0000 | Manager::kNoMerge));
            ASSERT_TRUE(rig.M().QueueWrite(0x400F0000 | Manager::kNoMerge));
        }
        // A refused write is logged with its bytes.
        rig.Sim().QueueFault({drivesim::FaultKind::Status, 5});
        ASSERT_TRUE(rig.M().QueueWrite(0x400E0000 | Manager::kNoMerge));
        ASSERT_TRUE(rig.Idle());
        ASSERT_GE(Writes(rig.Sim(), kStoreIndex).size(), 5u);
        rig.M().DumpCircularBuffer();
        const std::string log = rig.Folder().Read("CommErr.txt");
        std::istringstream lines(log);
        std::string line;
        int commandLines = 0;
        while (std::getline(lines, line)) {
            // The same two headers in decimal and in hexadecimal: 63 is 0x3F and 10 is 0xA. Both
            // spellings are searched, so that lines of either form are checked for masking.
            for (const char* head : {"63 2 10 0 ", "63 2 9 0 ", "3F 2 A 0 ", "3F 2 9 0 "}) {
                const std::size_t at = line.find(head);
                if (at == std::string::npos)
                    continue;
                ++commandLines;
                // Every data byte after the header is masked.
                std::istringstream rest(line.substr(at + std::string(head).size()));
                std::string token;
                rest >> token;  // the word count
                while (rest >> token && token != "Time")
                    EXPECT_EQ(token, "*") << line;
            }
        }
        // Nine writes, each traced and in the ring.
        EXPECT_GE(commandLines, 2 * 9) << log;
    }
}

TEST(StoredUserParameters, AWrittenValueSendsTheWholeSealedSet)
{
    Connected rig(54);
    ASSERT_EQ(rig.SetupCode(), 0);
    ASSERT_TRUE(rig.Connect());
    rig.Sim().ClearJournal();
    ASSERT_EQ(rig.Store().SetParameterString(0x250000, "Axis 9"), PARAMETER_OK);
    // One text is changed, yet the request takes in the whole 256-byte block, because the CRC word
    // at its end covers the set.
    ASSERT_TRUE(rig.Session().QueueWrite(0x250000));
    ASSERT_TRUE(rig.Idle());
    const std::vector<Bytes> writes = Writes(rig.Sim(), kUserIndex);
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].size(), 256u);
    EXPECT_EQ(std::string(writes[0].begin(), writes[0].begin() + 6), "Axis 9");
    const std::vector<drivesim::ImageCheck> checks = rig.Sim().ImageChecks();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].index, kUserIndex);
    // A residue of 0 means the CRC sent agrees with the bytes before it.
    EXPECT_EQ(checks[0].residue, 0u);
    // The CRC member holds the CRC with its bytes swapped.
    EXPECT_EQ(rig.Store().storedUserParameters.crcValue,
              static_cast<std::uint32_t>(writes[0][254] | (writes[0][255] << 8)));
    // The read-back found what was written.
    EXPECT_TRUE(rig.Events().Events().empty());
}

TEST(StoredUserParameters, RepliesAreCheckedUnlessTheirCrcWordIsErasedOrFactory)
{
    Connected rig(54);
    ASSERT_EQ(rig.SetupCode(), 0);
    ASSERT_TRUE(rig.Connect());
    // Values that differ from the images below, so it shows which members a reply has replaced.
    rig.WithStore([](CDriveParameterStore& s) {
        s.storedUserParameters.driveName = "Project";
        s.storedUserParameters.words[0] = 5;
    });

    // A read of the firmware name brings the drive name along, nothing more.
    rig.Sim().SetBlockImage(kUserIndex, UserImage("Drive side", "QVX300 fw", 77));
    EXPECT_EQ(rig.Verified(0x250018, true), ticket_status::kSuccess);
    EXPECT_EQ(rig.Store().storedUserParameters.GetDriveName(), "Drive side");
    EXPECT_EQ(rig.Store().storedUserParameters.GetFirmwareName(), "QVX300 fw");
    // The image holds 77 here, outside the part this id reads.
    EXPECT_EQ(rig.Store().storedUserParameters.words[0], 5);

    // A wrong CRC: event 6 with value 0, status 16, nothing taken.
    rig.Sim().SetBlockImage(kUserIndex, UserImage("Wrong", "Wrong", 66));
    rig.Sim().SetReplyChecksum(kUserIndex, drivesim::ReplyChecksum::Wrong);
    EXPECT_EQ(rig.Verified(CStoredUserParameters::kBlockId, true), ticket_status::kBlockChecksum);
    ASSERT_TRUE(rig.Events().WaitForEvents(1));
    EXPECT_EQ(rig.Events().Events().front(), (Event{PARAMETER_DATA_CRC_FAILED_EVENT, 0}));
    EXPECT_EQ(rig.Store().storedUserParameters.GetDriveName(), "Drive side");
    EXPECT_EQ(rig.Store().storedUserParameters.words[0], 5);

    // 0x0000 and 0xCDCD are taken unchecked.
    const std::pair<drivesim::ReplyChecksum, std::int16_t> unchecked[] = {
        {drivesim::ReplyChecksum::Zero, 11}, {drivesim::ReplyChecksum::FactoryDefault, 12}};
    for (const auto& [kind, word] : unchecked) {
        rig.Sim().SetBlockImage(kUserIndex, UserImage("Unchecked", "fw", word));
        rig.Sim().SetReplyChecksum(kUserIndex, kind);
        EXPECT_EQ(rig.Verified(CStoredUserParameters::kBlockId, true), ticket_status::kSuccess);
        EXPECT_EQ(rig.Store().storedUserParameters.GetDriveName(), "Unchecked");
        EXPECT_EQ(rig.Store().storedUserParameters.words[0], word);
    }
    EXPECT_EQ(rig.Events().Events().size(), 1u);
}

TEST(StoredUserParameters, BelowLevelSevenNothingIsCheckedOrAppended)
{
    Connected rig(3);
    ASSERT_EQ(rig.SetupCode(), 0);
    ASSERT_TRUE(rig.Connect());
    rig.Sim().ClearJournal();
    ASSERT_EQ(rig.Store().SetParameterString(0x250007, "eighth"), PARAMETER_OK);
    ASSERT_TRUE(rig.Session().QueueWrite(0x250007));
    ASSERT_TRUE(rig.Idle());
    const std::vector<Bytes> writes = Writes(rig.Sim(), kUserIndex);
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].size(), 256u);
    // At this level the block is eight texts of 32 bytes, so the eighth begins at 7 * 32 = 224,
    // where later levels keep their words.
    EXPECT_EQ(std::string(writes[0].begin() + 224, writes[0].begin() + 230), "eighth");
    EXPECT_TRUE(rig.Sim().ImageChecks().empty());

    // Bytes 254 and 255, the place of the CRC word at later levels, are text here: the last text
    // must come back with all 32 bytes, though none of them is a zero.
    Bytes image(256, 'q');
    image[255] = 0x12;
    rig.Sim().SetBlockImage(kUserIndex, image);
    EXPECT_EQ(rig.Verified(CStoredUserParameters::kBlockId, true), ticket_status::kSuccess);
    EXPECT_EQ(rig.Store().storedUserParameters.texts[6].size(), 32u);
}

TEST(DriveSignature, ReadsCarryFourteenAndSixteenBytesAndTheTimeStampRoundTrips)
{
    Connected rig(54);
    ASSERT_EQ(rig.SetupCode(), 0);
    ASSERT_TRUE(rig.Connect());
    // Eight bytes of time stamp, low byte first, then the four words 2, 3, 4 and 5. The read of
    // 0x660003 asks for 7 words and stops before the 5; that of 0x660004 asks for 8 and brings it.
    Bytes image = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 2, 0, 3, 0, 4, 0, 5, 0};
    rig.Sim().SetBlockImage(kSignatureIndex, image);
    rig.Sim().ClearJournal();
    EXPECT_EQ(rig.Verified(0x660003, true), ticket_status::kSuccess);
    EXPECT_EQ(rig.Verified(0x660004, true), ticket_status::kSuccess);
    EXPECT_EQ(ReadWords(rig.Sim(), kSignatureIndex), (std::vector<std::uint8_t>{7, 8}));
    EXPECT_EQ(rig.Store().driveSignatureParameters.timeStamp, 0x8877665544332211ull);
    EXPECT_EQ(rig.Store().driveSignatureParameters.axisParametersSignature, 5u);

    // Zeroed so that the write has to bring the image back from the store's values; an untouched
    // image would prove nothing.
    rig.Sim().SetBlockImage(kSignatureIndex, Bytes(16, 0));
    EXPECT_EQ(rig.Verified(0x40660000, false), ticket_status::kSuccess);
    EXPECT_EQ(rig.Sim().GetBlockImage(kSignatureIndex), image);
}

TEST(RawMessage, TheWholeReplyOfARawReadLandsInTheBlock)
{
    Connected rig(54);
    ASSERT_EQ(rig.SetupCode(), 0);
    ASSERT_TRUE(rig.Connect());
    rig.WithStore([](CDriveParameterStore& s) {
        s.transmitMessage.SetMessageBytes({drivesim::kDefaultDriveAddress, drivesim::kOperationRead,
                                           drivesim::DriveProfile::kOperationalModeIndex, 0, 3});
        // Five header bytes and 3 words of data: 5 + 6 = 11.
        s.transmitMessage.expectedReplyLength = 11;
    });
    EXPECT_EQ(rig.Verified(0x610000, true), ticket_status::kSuccess);
    const Bytes reply = rig.Store().transmitMessage.GetMessageBytes();
    ASSERT_EQ(reply.size(), 11u);
    EXPECT_EQ(reply[2] & 0x0F, drivesim::kStatusSuccess);
    EXPECT_EQ(reply[3], drivesim::DriveProfile::kOperationalModeIndex);
    EXPECT_EQ(Bytes(reply.begin() + 5, reply.end()), rig.Profile().OperationalModeImage());

    // A raw write the drive refuses records the drive's status.
    Bytes tooLong = {drivesim::kDefaultDriveAddress, drivesim::kOperationWrite, kSignatureIndex, 0, 10};
    // The header announces 10 words, so 20 data bytes follow, four more than the 16 of the
    // signature block; that is what the drive refuses.
    tooLong.resize(tooLong.size() + 20, 0x5A);
    rig.WithStore([&](CDriveParameterStore& s) {
        s.transmitMessage.SetMessageBytes(tooLong);
        s.transmitMessage.expectedReplyLength = 5;
    });
    // No read-back is asked for, so the status is the drive's answer to the write itself.
    EXPECT_EQ(rig.Verified(0x610000 | Manager::kNoReadBack, false), drivesim::kStatusRefused);
}

TEST(RawMessage, BelowLevelTwentySevenTheRequestIsNotSent)
{
    Connected rig(26);
    ASSERT_EQ(rig.SetupCode(), 0);
    ASSERT_TRUE(rig.Connect());
    rig.WithStore([](CDriveParameterStore& s) {
        s.transmitMessage.SetMessageBytes({drivesim::kDefaultDriveAddress, drivesim::kOperationRead,
                                           drivesim::DriveProfile::kOperationalModeIndex, 0, 3});
        s.transmitMessage.expectedReplyLength = 11;
    });
    // The journal is compared by size because it still holds the connection's traffic.
    const std::size_t before = rig.Sim().Journal().size();
    // An address of 0 marks an id with no request at this level.
    EXPECT_EQ(rig.Store().GetRequestDescriptor(1, 0x610000).address, 0u) << rig.Store().GetDriveVersionText();
    EXPECT_EQ(rig.Verified(0x610000, true), ticket_status::kNotSent);
    EXPECT_EQ(rig.Sim().Journal().size(), before);
}

TEST(StoredUserParameters, AProjectWriteKeepsTheProjectsNameAndTakesTheDrivesFirmwareName)
{
    Connected rig(54);
    ASSERT_EQ(rig.SetupCode(), 0);
    ASSERT_TRUE(rig.Connect());
    rig.Sim().SetBlockImage(kUserIndex, UserImage("Drive side", "QVX300 2304.0 0"));
    rig.WithStore([](CDriveParameterStore& s) {
        s.storedUserParameters.driveName = "Project name";
        s.storedUserParameters.firmwareName = "older";
    });
    rig.Session().WriteProjectToDrive();
    EXPECT_EQ(rig.Store().storedUserParameters.GetDriveName(), "Project name");
    // Nothing waits after the call, so the drive's firmware name has to be in the store by the
    // time it returns.
    EXPECT_EQ(rig.Store().storedUserParameters.GetFirmwareName(), "QVX300 2304.0 0");
}
