// The communication log against the drive simulator: traces chosen by
// "LogData.txt", the failure records, the ring of recent messages, and
// guard values kept out of the log.

#include <gtest/gtest.h>

#include <sstream>

#include "interfaces/PellixTypes.h"
#include "tests/e2e/engine/EngineRig.h"

namespace {

using drivesim::Fault;
using drivesim::FaultKind;
using namespace enginerig;
namespace ts = ticket_status;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines that start with `prefix`, without it.
std::vector<std::string> After(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

std::size_t Index(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

std::size_t Words(const std::string& text)
{
    std::istringstream in(text);
    std::size_t n = 0;
    for (std::string w; in >> w;)
        ++n;
    return n;
}

TEST(EngineLog, TracesChosenMessagesInHexAndMasksGuardValues)
{
    // Ring of 4, hexadecimal, trace the data block (48) and the guard block (69).
    EngineRig rig("circular buffer size =      4\nhex\n48\n69\n");
    ASSERT_TRUE(rig.Connect());
    CCommunicationManager& m = rig.Manager();

    rig.Store().SetImage(kGuardBlock, {0x5A, 0x00});
    EXPECT_EQ(rig.Status(m.QueueVerifiedWrite(Id(kGuardBlock))), ts::kSuccess);
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kDataBlock))), ts::kSuccess);
    rig.Sim().QueueFault(Fault{FaultKind::BadDataCrc});
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kDataBlock))), ts::kSuccess);
    // The guard block's read-back fails on the drive's side: the mismatch
    // record must not show the value either.
    rig.Sim().QueueFault(Fault{FaultKind::IgnoreWrite});
    rig.Store().SetImage(kGuardBlock, {0x5B, 0x00});
    EXPECT_EQ(rig.Status(m.QueueVerifiedWrite(Id(kGuardBlock))), ts::kSuccess);
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kModeBlock))), ts::kSuccess);  // after the read-back

    const std::vector<std::string> lines = Lines(rig.Log());
    const std::vector<std::string> traces = After(lines, "Log Message -> ");
    ASSERT_GE(traces.size(), 6u);
    std::vector<std::string> bytes;
    for (const std::string& t : traces)
        bytes.push_back(t.substr(0, t.find("Time = ")));
    // The guard write and its read-back with their answers: headers in
    // hexadecimal, the guard bytes masked.
    EXPECT_EQ(bytes[0], "3f 2 45 0 1 * * ");
    EXPECT_EQ(Words(bytes[1]), 5u);
    EXPECT_EQ(bytes[2], "3f 1 45 0 1 ");
    EXPECT_EQ(bytes[3].substr(bytes[3].size() - 12), " 1 45 1 * * ");
    // The data block read, its answer's data in hexadecimal; the time with
    // four decimals.
    EXPECT_EQ(bytes[4], "3f 1 30 0 5 ");
    EXPECT_EQ(bytes[5].substr(bytes[5].size() - 31), " 11 18 1f 26 2d 34 3b 42 49 50 ");
    const std::string time = traces[4].substr(traces[4].find("Time = ") + 7);
    EXPECT_EQ(time.size() - time.find('.'), 5u);
    // Neither guard value appears after the guard block's header.
    for (const char* shown : {"45 0 1 5a", "45 0 1 5b", "45 1 5a", "45 1 5b"})
        EXPECT_EQ(rig.Log().find(shown), std::string::npos) << shown;

    // The frame checksum failure: the ring (at most four messages), then the
    // received frame, exactly as long as it arrived (20 bytes).
    const std::size_t ring = Index(lines, "Circular Buffer ");
    const std::size_t crc = Index(lines, "CRC error");
    ASSERT_LT(ring, crc);
    EXPECT_EQ(crc - ring - 1, 4u);
    const std::vector<std::string> received = After(lines, "Message -- ");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Words(received[0]), 20u);
    EXPECT_EQ(received[0].substr(0, 6), "a5 ff ");

    const std::size_t mismatch = Index(lines, "Byte List info");
    ASSERT_LT(mismatch + 3, lines.size());
    EXPECT_EQ(lines[mismatch + 1], "3f 1 45 ");  // the read-back's body up to its first zero byte
    EXPECT_EQ(lines[mismatch + 2], "Written Byte Read Byte");
    EXPECT_EQ(lines[mismatch + 3], "*  * ");
}

TEST(EngineLog, WritesFailureRecordsInDecimalWithoutARing)
{
    EngineRig rig;
    ASSERT_TRUE(rig.Connect());
    CCommunicationManager& m = rig.Manager();

    rig.Sim().QueueFault(Fault{FaultKind::NoReply});
    rig.Sim().QueueFault(Fault{FaultKind::BadDataCrc});
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kReadOnlyBlock))), ts::kSuccess);
    rig.Sim().QueueFault(Fault{FaultKind::Status, 5});
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kReadOnlyBlock))), ts::kSuccess);
    rig.Sim().QueueFault(Fault{FaultKind::IgnoreWrite});
    rig.Store().SetImage(kOddBlock, {1, 2, 3, 0, 5, 6, 7});
    EXPECT_EQ(rig.Status(m.QueueVerifiedWrite(Id(kOddBlock))), ts::kSuccess);
    EXPECT_EQ(rig.Status(m.QueueVerifiedRead(Id(kModeBlock))), ts::kSuccess);

    const std::string log = rig.Log();
    const std::vector<std::string> lines = Lines(log);
    const std::vector<std::string> expected = {
        "Message Sent = 63 1 49 0 2 ",
        "Message size wrong expected = 9 received = 0",
        "Message received = ",
        "CRC error",
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected);
    EXPECT_EQ(Words(After(lines, "Message -- ").at(0)), 14u);  // 4 data bytes in a 14-byte frame
    EXPECT_EQ(After(lines, "MessageSent = "), std::vector<std::string>{"63 1 49 0 2 "});
    // The drive's status, then the data of its answer.
    EXPECT_EQ(After(lines, "comm error = "), std::vector<std::string>{"5 33 40 47 54 "});
    EXPECT_EQ(log.find("Circular Buffer"), std::string::npos);
    EXPECT_EQ(log.find("Log Message"), std::string::npos);

    // The read-back compare: the read-back's body up to its first zero,
    // then the differing bytes onward.
    const std::size_t mismatch = Index(lines, "Byte List info");
    ASSERT_LT(mismatch + 7, lines.size());
    EXPECT_EQ(lines[mismatch + 1], "63 1 55 ");
    EXPECT_EQ(lines[mismatch + 2], "Written Byte Read Byte");
    EXPECT_EQ(lines[mismatch + 3], "1  113 ");
    EXPECT_EQ(lines[mismatch + 7], "5  141 ");
    // Events reach the sink on the dispatcher's thread, after the log line.
    ASSERT_TRUE(rig.Events().WaitForEvents(1));
    EXPECT_EQ(rig.Events().Events(), (std::vector<Event>{{COMM_ERROR_DATA_MISMATCH_EVENT, 0}}));
}

// A drive that lacks a block answers its status alone, without the data
// asked for: the status is what the caller and the log hear, not a wrong
// size, and a probe the drive answers so finds it there.
TEST(EngineLog, AStatusAnsweredWithoutDataIsTheDrivesStatusAndTheProbeFindsTheDrive)
{
    EngineRig rig;
    ASSERT_TRUE(rig.Connect());
    auto images = rig.Sim().BlockImages();
    images.erase(kReadOnlyBlock);
    images.erase(kModeBlock);
    rig.Sim().SetBlockImages(images);

    EXPECT_EQ(rig.Status(rig.Manager().QueueVerifiedRead(Id(kReadOnlyBlock))), drivesim::kStatusUnknownIndex);
    const std::vector<std::string> lines = Lines(rig.Log());
    // Each of the three tries.
    EXPECT_EQ(After(lines, "Message size wrong expected = "),
              std::vector<std::string>(3, "9 received = 5 comm error = 3"));
    EXPECT_EQ(After(lines, "comm error = "), std::vector<std::string>(3, "3 "));

    // The probe reads the mode block, which the drive no longer has.
    EXPECT_TRUE(rig.Connect()) << "a drive that answers with its status was not found";
}

TEST(EngineLog, ABadSettingsFileIsReportedAndReadUpToTheFault)
{
    EngineRig rig("hex\n48\n" + std::string(200, '4') + "\n69\n");
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.Status(rig.Manager().QueueVerifiedRead(Id(kGuardBlock))), ts::kSuccess);
    EXPECT_EQ(rig.Status(rig.Manager().QueueVerifiedRead(Id(kDataBlock))), ts::kSuccess);

    const std::vector<std::string> lines = Lines(rig.Log());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "LogData.txt: line 3 is longer than 99 characters; the rest of the file is not read");
    // Hexadecimal and index 48 were read; 69 after the long line was not.
    const std::vector<std::string> traces = After(lines, "Log Message -> ");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].substr(0, 12), "3f 1 30 0 5 ");
}

}  // namespace
