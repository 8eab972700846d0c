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
// On a CANopen node (ServeCan) the user memory's pointers (object 0x20DF,
// the read pointer at sub-index 1, the write pointer at 2) are read and
// written one at a time, and a read of its window (0x20E0 sub-index 1)
// answers the bytes at the read pointer and moves it on; a read of the
// download address (0x20DD sub-index 1) answers the address last taken and
// a read of the script window (0x20DE sub-index 1) the area's bytes there,
// as the serial reads do. The windows' and the address's writes reach the
// same handlers through the node. The encoder's command (0x20D9) travels
// whole at sub-index 1 to the same handler and reads back as last taken;
// its answer (0x20DA) is read a word a field, and only a read of the status
// (sub-index 1) is a poll.
// Every member function may be called from any thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/drivesim/CanOpenNode.h"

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
    // Hands the blocks back to the drive's images (and the node's objects).
    ~DriveStorage();

    // Serves the user memory, the serial encoder and the motion-engine
    // script area on `node` too, each when the drive's level has it; `node` must outlive this
    // object.
    void ServeCan(CanOpenNode& node);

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
    const std::uint32_t level_;
    std::shared_ptr<State> state_;
    CanObjectDevices served_;
};

}  // namespace drivesim
