// The simulator program's refusals: a wrong option prints the usage and ends
// with status 2; a service that cannot start ends it with status 1 and one
// line naming the cause; a link is replaced only when it is the simulator's.
// Its drive has storage areas a program of sequences fits in.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/SimFrame.h"

namespace {
namespace drivesim_program_test {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DrivesimProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("drivesim-program-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The program with `arguments`, ended by a hang-up at once when it
    // starts its pty.
    Outcome Run(const std::string& arguments)
    {
        const fs::path out = folder / "out", err = folder / "err";
        const std::string command = std::string(QVX_DRIVESIM) + " " + arguments + " --disconnect-after 0 >" +
                                    out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = Read(out);
        outcome.err = Read(err);
        return outcome;
    }

    fs::path folder;
};

// One line, starting with the program's name, naming `cause`.
void ExpectOneLine(const Outcome& outcome, const std::string& cause)
{
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.rfind("drivesim: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(cause), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
}

TEST_F(DrivesimProgram, WrongOptionsPrintTheUsageAndEndWithStatusTwo)
{
    for (const char* arguments : {"--bogus", "--level 55", "--address", "--udp 127.0.0.1:0", "--drives 0",
                                  "--udp host:4168", "--motor-type x"}) {
        SCOPED_TRACE(arguments);
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err.rfind("usage: drivesim", 0), 0u) << outcome.err;
    }
}

TEST_F(DrivesimProgram, AServiceThatCannotStartEndsWithOneLineNamingTheCause)
{
    // A UDP port in use.
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F000001u);
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    socklen_t length = sizeof at;
    ASSERT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&at), &length), 0);
    const std::string port = std::to_string(ntohs(at.sin_port));
    ExpectOneLine(Run("--udp 127.0.0.1:" + port), "UDP 127.0.0.1:" + port + ": Address already in use");
    ::close(socket);

    // A CAN folder that cannot be made: a file stands where its parent would.
    std::ofstream(folder / "file") << "x";
    ExpectOneLine(Run("--can " + (folder / "file" / "can").string()), "cannot make the CAN folder");
}

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

TEST_F(DrivesimProgram, ItsDriveHasStorageAreasASequenceProgramFitsIn)
{
    // The control board block read through the gateway: the profile's image
    // with storage areas of 8192 bytes (a program's header alone is 150).
    drivesim::DriveProfile profile;
    profile.fileStorageAreaSize = 8192;
    profile.motionEngineStorageAreaSize = 8192;
    const std::vector<std::uint8_t> expected = profile.ControlBoardImage();
    ASSERT_LT(expected.size(), 2u * 255u);
    const std::vector<std::uint8_t> request =
        drivesim::FrameMessage({0x3F, 0x01 | 0x04, drivesim::DriveProfile::kControlBoardIndex, 0x00,
                                static_cast<std::uint8_t>((expected.size() + 1) / 2)},
                               {});
    const fs::path in = folder / "in", out = folder / "out";
    std::ofstream(in) << Hex(request) << "\n";
    const std::string command =
        std::string(QVX_DRIVESIM) + " --gateway <" + in.string() + " >" + out.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string answer = Read(out);
    answer.erase(std::remove_if(answer.begin(), answer.end(), [](char c) { return c == ' ' || c == '\n'; }),
                 answer.end());
    // Eight bytes of header, the data, two bytes of check.
    ASSERT_GT(answer.size(), 2u * 10u) << answer;
    EXPECT_EQ(answer.substr(16, answer.size() - 16 - 4), Hex(expected));
}

TEST_F(DrivesimProgram, ALinkIsReplacedOnlyWhenItIsTheSimulatorsOwn)
{
    // Someone's file, and a link to a file that is there: left alone.
    const fs::path file = folder / "file";
    std::ofstream(file) << "mine";
    ExpectOneLine(Run("--link " + file.string()), "is not a link of the simulator's");
    EXPECT_EQ(Read(file), "mine");
    const fs::path live = folder / "live";
    fs::create_symlink(file, live);
    ExpectOneLine(Run("--link " + live.string()), "already leads to " + file.string());
    EXPECT_EQ(fs::read_symlink(live), file);

    // A link whose simulator has gone: replaced, and removed at the end.
    const fs::path gone = folder / "gone";
    fs::create_symlink(folder / "no-such-pty", gone);
    const Outcome outcome = Run("--link " + gone.string());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("PTY /dev/", 0), 0u) << outcome.out;
    EXPECT_FALSE(fs::exists(fs::symlink_status(gone)));
}

}  // namespace drivesim_program_test
}  // namespace
