// One command to the serial encoder attached to the drive: the command
// block goes out whole, the status word is polled until the encoder has
// done or the polls run out, and the answer words come back to the caller.

#include <algorithm>
#include <mutex>

#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"

namespace {

constexpr uint32_t kCommandBlockDataWord = CSerialEncoderAccessWrite::kDataWordId;
constexpr uint32_t kStatusId = CSerialEncoderAccessRead::kStatusId;
constexpr uint32_t kFirstDataWordId = CSerialEncoderAccessRead::kFirstDataWordId;
constexpr uint32_t kAnswerBlock = CSerialEncoderAccessRead::kBlockId;

constexpr uint32_t kFormatMemory = SerialEncoderCommandFormatMemory;
constexpr uint32_t kReadMemorySize = SerialEncoderCommandReadMemorySize;
constexpr uint32_t kReadMemory = SerialEncoderCommandReadMemory;
constexpr uint32_t kWriteMemory = SerialEncoderCommandWriteMemory;

// The limit is a number of status reads, not a time: there is no pause between them, so the link's
// own speed sets how long 20 or 2000 polls last.
constexpr int32_t kPolls = 20;
constexpr int32_t kFormatPolls = 2000;
constexpr uint32_t kDone = 1;
constexpr uint32_t kEncoderError = 0x8000;

}  // namespace

// Returns 1 when the encoder has done the command, 2 when it reports an error, and 0 for an
// unknown command, too little room, a failed transfer or polls that ran out.
uint32_t CDriveSession::SerialEncoderAccess(uint32_t command, uint32_t memoryAddress, uint16_t* words, uint32_t* size)
{
    const bool memoryWord = command == kReadMemory || command == kWriteMemory;
    int32_t polls = 0;
    if ((command >= SerialEncoderCommandReadModel && command <= SerialEncoderCommandReadAbsoluteNumberOfTurns) ||
        command == kReadMemorySize || memoryWord)
        polls = kPolls;
    else if (command == kFormatMemory)
        polls = kFormatPolls;
    else
        return 0;
    // The caller's size is the room its array has: a memory command needs
    // one word.
    if (memoryWord && *size < 1)
        return 0;

    // Held for the whole exchange, since the command and answer blocks are shared. The store lock
    // is taken for the short copies alone and never while waiting for the drive.
    std::lock_guard storage(storageLock_);
    {
        std::lock_guard guard(store_->StoreLock());
        CSerialEncoderAccessWrite& block = store_->serialEncoderAccessWrite;
        block.commandCode = command;
        // Other commands leave the address and data fields as they were. words[0] is copied for a
        // memory read too, so it must be readable then.
        if (memoryWord) {
            block.memoryAddress = memoryAddress;
            block.wordCount = 1;
            block.dataWord = words[0];
        }
    }
    if (!WriteConfirmed(kCommandBlockDataWord))
        return 0;

    uint32_t status = 0;
    // A status of 0 means the encoder is still busy; the first other value ends the loop.
    do {
        if (!ReadConfirmed(kStatusId))
            return 0;
        --polls;
        std::lock_guard guard(store_->StoreLock());
        status = store_->serialEncoderAccessRead.status;
    } while (status == 0 && polls > 0);

    // 0x8001 gives 2; a status still at 0, or another value without bit 15, gives 0.
    if (status != kDone)
        return (status & kEncoderError) != 0 ? 2 : 0;
    switch (command) {
    case kWriteMemory:
    case kFormatMemory:
        return 1;
    case kReadMemory: {
        if (!ReadConfirmed(kFirstDataWordId))
            return 0;
        std::lock_guard guard(store_->StoreLock());
        words[0] = static_cast<uint16_t>(store_->serialEncoderAccessRead.dataWords[0] & 0xFFFF);
        *size = 1;
        return 1;
    }
    default: {
        if (!ReadConfirmed(kAnswerBlock))
            return 0;
        std::lock_guard guard(store_->StoreLock());
        const CSerialEncoderAccessRead& answer = store_->serialEncoderAccessRead;
        // *size goes in as room and comes out as the answer's length, which can be larger: with
        // room for 4 and an answer of 6, at most 4 words are copied and *size becomes 6.
        answer.GetReadWords(words, std::min<std::size_t>(*size, answer.wordCount));
        *size = answer.wordCount;
        return 1;
    }
    }
}
