#pragma once
// The memories behind the simulated drive's storage blocks: the user memory
// (its file storage area) behind the read and write pointers (serial index
// 0xDF) and the 64-byte window (0xE0), each pointer moving on by 64 bytes
// with every window; the motion-engine script area behind the download
// address (0xDD) and the 256-byte window (0xDE); and a serial encoder with
// a memory of 65536 words, whose command (0xD9) and answer (0xDA) blocks
// carry the exchange. The status of a command reads 0 for a chosen number
// of polls, then 1 (or the status the test chose).
//
// Attach one to a simulator whose profile has been applied; it takes over
// those blocks' reads and writes on the serial frame until it is destroyed.
// Every member function may be called from any thread.

#include <cstdint>
#include <memory>
#include <vector>

namespace drivesim {

class DriveSimulator;

class DriveStorage {
public:
    // `level` decides the answer block's layout (nine data words on levels
    // 44 and 52 on, else three).
    DriveStorage(DriveSimulator& drive, std::uint32_t userMemoryBytes, std::uint32_t motionEngineBytes,
                 std::uint32_t level);
    DriveStorage(const DriveStorage&) = delete;
    DriveStorage& operator=(const DriveStorage&) = delete;
    ~DriveStorage();

    std::vector<std::uint8_t> UserMemory() const;
    void SetUserMemory(std::vector<std::uint8_t> bytes);
    std::vector<std::uint8_t> MotionEngineArea() const;
    void SetMotionEngineArea(std::vector<std::uint8_t> bytes);

    // A write of this download address is refused (kStatusRefused), as a
    // drive that fails it; none while the value is -1.
    void RefuseMotionAddress(std::int64_t address);

    // The encoder. Its answers to the read commands (1 to 5 and the memory
    // size, 0xFFFD): the word count it reports and its words.
    void SetEncoderAnswer(std::uint16_t command, std::uint16_t wordCount, std::vector<std::uint16_t> words);
    // Polls that read status 0 after each command, and the status after
    // them.
    void SetEncoderBusyPolls(std::uint32_t polls);
    void SetEncoderFinalStatus(std::uint16_t status);
    std::uint16_t EncoderWord(std::uint16_t address) const;
    void SetEncoderWord(std::uint16_t address, std::uint16_t word);
    // The four words of every command received, oldest first, and how many
    // status reads there were since the last command.
    std::vector<std::vector<std::uint16_t>> EncoderCommands() const;
    std::uint32_t StatusPollsSinceCommand() const;

private:
    // Shared with the handlers, so that a request the drive is serving
    // while this object goes still finds its memories.
    struct State;
    DriveSimulator& drive_;
    std::shared_ptr<State> state_;
};

}  // namespace drivesim
