/*
 * Backs six blocks of a simulated drive with byte and word memories held in one mutex-guarded
 * State. The constructor installs serial handlers for those blocks, and ServeCan puts the same
 * State behind a node's objects, so both ways in see the same pointers, memories and encoder
 * exchange. Some reads change state: a user window read moves its pointer and an encoder status
 * read uses up a busy poll. The remaining public methods prepare or inspect that State under the
 * same lock. The destructor replaces the serial handlers with empty ones.
 */
#include "tools/drivesim/DriveStorage.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

namespace {
namespace drive_storage {

constexpr std::uint16_t kPointersIndex = 0xDF;
constexpr std::uint16_t kUserWindowIndex = 0xE0;
constexpr std::uint16_t kMotionAddressIndex = 0xDD;
constexpr std::uint16_t kMotionWindowIndex = 0xDE;
constexpr std::uint16_t kEncoderCommandIndex = 0xD9;
constexpr std::uint16_t kEncoderAnswerIndex = 0xDA;
// The script area's objects on a CANopen node, each one field at sub-index
// 1 (the window travels whole).
constexpr std::uint16_t kMotionAddressObject = 0x2000 + kMotionAddressIndex;
constexpr std::uint16_t kMotionWindowObject = 0x2000 + kMotionWindowIndex;
// The user memory's: the read pointer at sub-index 1 and the write pointer
// at 2, the window one field at 1.
constexpr std::uint16_t kPointersObject = 0x2000 + kPointersIndex;
constexpr std::uint16_t kUserWindowObject = 0x2000 + kUserWindowIndex;
constexpr std::uint8_t kReadPointerSub = 1;
constexpr std::uint8_t kWritePointerSub = 2;
// The serial encoder's: the command block travels whole at sub-index 1;
// the answer is read a field (one word) at a time, the status at 1.
constexpr std::uint16_t kEncoderCommandObject = 0x2000 + kEncoderCommandIndex;
constexpr std::uint16_t kEncoderAnswerObject = 0x2000 + kEncoderAnswerIndex;
constexpr std::uint8_t kEncoderStatusSub = 1;

constexpr std::size_t kUserWindow = 64;
constexpr std::size_t kMotionWindow = 256;
constexpr std::size_t kEncoderWords = 0x10000;
constexpr std::size_t kDataWords = 9;

constexpr std::uint16_t kFormatMemory = 0xFFFC;
constexpr std::uint16_t kReadMemory = 0xFFFE;
constexpr std::uint16_t kWriteMemory = 0xFFFF;

// Reads four bytes, low byte first, starting at `at`. Bytes past the end count as zero, so a short
// message is no error: {0x34, 0x12} gives 0x1234 and an empty one gives 0.
std::uint32_t Le32(const std::vector<std::uint8_t>& data, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && at + i < data.size(); ++i)
        value |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
    return value;
}

// Appends the low `bytes` bytes of the value, low byte first: 0x0102 in two bytes goes out as 02
// 01. `bytes` must not exceed 4, the width of the value being shifted.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A read names its length in words: fewer than the block holds read the
// leading fields.
Answer Leading(std::vector<std::uint8_t> image, const Request& request)
{
    Answer answer;
    // Words become bytes here: a request for 2 words of the 8-byte pointer image gets 4 bytes, the
    // read pointer alone. A longer request is not padded, and a request for 0 words gets empty
    // data.
    const std::size_t asked = 2 * static_cast<std::size_t>(request.words);
    if (asked < image.size())
        image.resize(asked);
    answer.data = std::move(image);
    return answer;
}

}  // namespace drive_storage
}  // namespace

// The methods here take the lock themselves, and std::mutex is not recursive, so none of them may
// call another. Outside code that reaches into the fields must hold the lock too.
struct DriveStorage::State {
    // answerFields counts the status, the word count and the data words: 11 is 2 + 9 and 5 is 2 +
    // 3. Level 44 gives 11, level 50 gives 5 and level 52 gives 11 again.
    State(std::uint32_t userBytes, std::uint32_t motionBytes, std::uint32_t level)
        : answerFields(level == 44 || level >= 52 ? 11 : 5),
          user(userBytes, 0),
          motion(motionBytes, 0),
          encoderMemory(drive_storage::kEncoderWords, 0)
    {
    }

    // A message of 4 to 7 bytes moves the read pointer alone. One shorter than 4 bytes changes
    // nothing and still reports success.
    std::uint8_t WritePointers(const std::vector<std::uint8_t>& data)
    {
        std::lock_guard guard(lock);
        // The read pointer first; the write pointer when the message
        // carries both.
        if (data.size() >= 4)
            readPointer = drive_storage::Le32(data, 0);
        if (data.size() >= 8)
            writePointer = drive_storage::Le32(data, 4);
        return kStatusSuccess;
    }

    // Puts the read pointer in bytes 0 to 3 and the write pointer in bytes 4 to 7, the order
    // WritePointers takes, so that what was written reads back the same.
    std::vector<std::uint8_t> Pointers()
    {
        std::lock_guard guard(lock);
        std::vector<std::uint8_t> image;
        drive_storage::Put(image, readPointer, 4);
        drive_storage::Put(image, writePointer, 4);
        return image;
    }

    // One pointer alone, as a CANopen node writes it.
    void SetPointer(std::uint8_t subIndex, const std::vector<std::uint8_t>& data)
    {
        std::lock_guard guard(lock);
        (subIndex == drive_storage::kWritePointerSub ? writePointer : readPointer) = drive_storage::Le32(data, 0);
    }

    // A sub-index other than kWritePointerSub selects the read pointer, as in SetPointer.
    std::vector<std::uint8_t> Pointer(std::uint8_t subIndex)
    {
        std::lock_guard guard(lock);
        std::vector<std::uint8_t> image;
        drive_storage::Put(image, subIndex == drive_storage::kWritePointerSub ? writePointer : readPointer, 4);
        return image;
    }

    // Stores at most 64 bytes at the write pointer. Bytes that would land past the end of the
    // memory are dropped without an error.
    std::uint8_t WriteUserWindow(const std::vector<std::uint8_t>& data)
    {
        std::lock_guard guard(lock);
        for (std::size_t i = 0; i < data.size() && i < drive_storage::kUserWindow; ++i)
            if (writePointer + i < user.size())
                user[writePointer + i] = data[i];
        // The step is a full window even for a short message: 10 bytes written at 0 leave the
        // pointer at 64, and bytes 10 to 63 keep their old content.
        writePointer += drive_storage::kUserWindow;
        return kStatusSuccess;
    }

    // Places past the end of the memory read as zero. With 100 bytes of memory and the pointer at
    // 64, the window carries 36 stored bytes and then 28 zeros.
    std::vector<std::uint8_t> ReadUserWindow()
    {
        std::lock_guard guard(lock);
        std::vector<std::uint8_t> window(drive_storage::kUserWindow, 0);
        for (std::size_t i = 0; i < drive_storage::kUserWindow; ++i)
            if (readPointer + i < user.size())
                window[i] = user[readPointer + i];
        // Reading has this side effect, so two reads in a row return neighbouring windows. To see
        // the same bytes again the read pointer must be written back first.
        readPointer += drive_storage::kUserWindow;
        return window;
    }

    std::uint8_t WriteMotionAddress(const std::vector<std::uint8_t>& data)
    {
        std::lock_guard guard(lock);
        // The comparison is made in 64 bits so that -1 matches no address: 0xFFFFFFFF widens to
        // 4294967295, not to -1. A refused write leaves the previous address in force.
        if (static_cast<std::int64_t>(drive_storage::Le32(data, 0)) == refusedAddress)
            return kStatusRefused;
        motionAddress = drive_storage::Le32(data, 0);
        return kStatusSuccess;
    }

    std::vector<std::uint8_t> MotionAddress()
    {
        std::lock_guard guard(lock);
        std::vector<std::uint8_t> image;
        drive_storage::Put(image, motionAddress, 4);
        return image;
    }

    // Writes at the address last taken and does not move it, so the next window needs a new
    // address first.
    std::uint8_t WriteMotionWindow(const std::vector<std::uint8_t>& data)
    {
        std::lock_guard guard(lock);
        // An address equal to the area's size passes this check and then stores nothing; one
        // beyond it is refused. A window that starts inside the area and runs over its end is
        // accepted, with the excess dropped.
        if (data.size() > drive_storage::kMotionWindow || motionAddress > motion.size())
            return kStatusRefused;
        for (std::size_t i = 0; i < data.size() && motionAddress + i < motion.size(); ++i)
            motion[motionAddress + i] = data[i];
        return kStatusSuccess;
    }

    // Hands out 256 bytes whatever the address is, with zeros where the area has ended. Unlike the
    // user window, a repeated read gives the same place.
    std::vector<std::uint8_t> ReadMotionWindow()
    {
        std::lock_guard guard(lock);
        std::vector<std::uint8_t> window(drive_storage::kMotionWindow, 0);
        for (std::size_t i = 0; i < drive_storage::kMotionWindow && motionAddress + i < motion.size(); ++i)
            window[i] = motion[motionAddress + i];
        return window;
    }

    // Executes the command at once and keeps its answer. The busy time is only played out
    // afterwards, in the status that EncoderAnswer shows.
    std::uint8_t RunEncoderCommand(const std::vector<std::uint8_t>& data)
    {
        std::vector<std::uint16_t> command(4, 0);
        // Words arrive low byte first. A word needs both its bytes, so a 5-byte message fills two
        // words and the others stay 0.
        for (std::size_t i = 0; i < 4 && 2 * i + 1 < data.size(); ++i)
            command[i] = static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
        std::lock_guard guard(lock);
        commands.push_back(command);
        statusPolls = 0;
        // The busy count and the final status are copied for this command, so changing the
        // settings later affects the next command and not the one under way.
        busyLeft = busyPolls;
        status = finalStatus;
        // Starts from an empty answer, so a write, a format or a code with no prepared answer
        // reports a word count of 0 and not the data of the command before.
        answerCount = 0;
        answerWords.clear();
        const std::uint16_t code = command[0];
        const std::uint16_t address = command[1];
        if (code == drive_storage::kWriteMemory) {
            // Word 1 is the address and word 3 the value. A 16-bit address cannot leave the
            // memory, which has 0x10000 words.
            encoderMemory[address] = command[3];
        } else if (code == drive_storage::kReadMemory) {
            // One word is answered whatever word 2 of the command holds.
            answerCount = 1;
            answerWords = {encoderMemory[address]};
        } else if (code == drive_storage::kFormatMemory) {
            std::fill(encoderMemory.begin(), encoderMemory.end(), 0);
        } else if (const auto it = encoderAnswers.find(code); it != encoderAnswers.end()) {
            // Prepared answers are looked up last, so one set for the write, read or format code
            // is not used.
            answerCount = it->second.first;
            answerWords = it->second.second;
        }
        return kStatusSuccess;
    }

    // Before the first command the block reads as the words 0, 0, 1, 0, which is 00 00 00 00 01 00
    // 00 00 in bytes.
    std::vector<std::uint8_t> LastCommand()
    {
        std::lock_guard guard(lock);
        const std::vector<std::uint16_t> last =
            commands.empty() ? std::vector<std::uint16_t>{0, 0, 1, 0} : commands.back();
        std::vector<std::uint8_t> image;
        for (const std::uint16_t word : last)
            drive_storage::Put(image, word, 2);
        return image;
    }

    // Every read of the answer block is a poll: status 0 while the encoder
    // is busy. A read of the answer's other fields alone (over CAN, after
    // the status) is none.
    enum class Poll { Yes, No };
    // Builds the whole answer block: status, word count, then data words. With two busy polls set,
    // the first two polls show 0 and the third shows the final status. The count and the data are
    // filled in even while the status shows 0.
    std::vector<std::uint8_t> EncoderAnswer(Poll poll = Poll::Yes)
    {
        std::lock_guard guard(lock);
        std::uint16_t shown = status;
        if (poll == Poll::Yes) {
            ++statusPolls;
            if (busyLeft > 0) {
                --busyLeft;
                shown = 0;
            }
        } else if (busyLeft > 0) {
            // Shows the busy status without using up a poll, so reading the other fields over CAN
            // does not shorten the busy time.
            shown = 0;
        }
        std::vector<std::uint8_t> image;
        drive_storage::Put(image, shown, 2);
        drive_storage::Put(image, answerCount, 2);
        // k + 2 skips the status and count fields: 11 fields give k from 0 to 8, and 5 fields give
        // 0 to 2. Missing words go out as 0 and surplus ones are cut, while the count is still
        // sent as it was set.
        for (std::size_t k = 0; k + 2 < answerFields && k < drive_storage::kDataWords; ++k)
            drive_storage::Put(image, k < answerWords.size() ? answerWords[k] : 0, 2);
        return image;
    }

    const std::uint32_t answerFields;
    std::mutex lock;
    std::vector<std::uint8_t> user;
    std::uint32_t readPointer = 0;
    std::uint32_t writePointer = 0;
    std::vector<std::uint8_t> motion;
    std::uint32_t motionAddress = 0;
    // Wider than an address so that -1 can stand for no refused address.
    std::int64_t refusedAddress = -1;

    std::vector<std::uint16_t> encoderMemory;
    // Keyed by command code: the word count to report, then the words. The two are stored apart,
    // so a count may differ from the number of words.
    std::map<std::uint16_t, std::pair<std::uint16_t, std::vector<std::uint16_t>>> encoderAnswers;
    // The setting for coming commands; busyLeft is what remains of it for the present one.
    std::uint32_t busyPolls = 0;
    std::uint16_t finalStatus = 1;
    std::uint32_t busyLeft = 0;
    std::uint32_t statusPolls = 0;
    std::uint16_t status = 0;
    std::uint16_t answerCount = 0;
    std::vector<std::uint16_t> answerWords;
    // Grows by one entry with each command and is not trimmed.
    std::vector<std::vector<std::uint16_t>> commands;
};

DriveStorage::DriveStorage(DriveSimulator& drive, std::uint32_t userMemoryBytes, std::uint32_t motionEngineBytes,
                           std::uint32_t level)
    : drive_(drive),
      level_(level),
      state_(std::make_shared<State>(userMemoryBytes, motionEngineBytes, level))
{
    // The handlers capture this local copy and not the object itself, so State lives on for as
    // long as a handler still holds it.
    const std::shared_ptr<State> s = state_;
    drive_.SetCommandHandler(drive_storage::kPointersIndex,
                             [s](const std::vector<std::uint8_t>& d) { return s->WritePointers(d); });
    drive_.SetReadHandler(drive_storage::kPointersIndex,
                          [s](const Request& r) { return drive_storage::Leading(s->Pointers(), r); });
    drive_.SetCommandHandler(drive_storage::kUserWindowIndex,
                             [s](const std::vector<std::uint8_t>& d) { return s->WriteUserWindow(d); });
    // The requested length is ignored here: the pointer moves on by 64 bytes, so a shortened
    // answer would lose the rest of the window.
    drive_.SetReadHandler(drive_storage::kUserWindowIndex, [s](const Request&) {
        Answer answer;
        answer.data = s->ReadUserWindow();
        return answer;
    });
    drive_.SetCommandHandler(drive_storage::kMotionAddressIndex,
                             [s](const std::vector<std::uint8_t>& d) { return s->WriteMotionAddress(d); });
    drive_.SetReadHandler(drive_storage::kMotionAddressIndex,
                          [s](const Request& r) { return drive_storage::Leading(s->MotionAddress(), r); });
    drive_.SetCommandHandler(drive_storage::kMotionWindowIndex,
                             [s](const std::vector<std::uint8_t>& d) { return s->WriteMotionWindow(d); });
    drive_.SetReadHandler(drive_storage::kMotionWindowIndex, [s](const Request&) {
        Answer answer;
        answer.data = s->ReadMotionWindow();
        return answer;
    });
    drive_.SetCommandHandler(drive_storage::kEncoderCommandIndex,
                             [s](const std::vector<std::uint8_t>& d) { return s->RunEncoderCommand(d); });
    drive_.SetReadHandler(drive_storage::kEncoderCommandIndex,
                          [s](const Request& r) { return drive_storage::Leading(s->LastCommand(), r); });
    // A serial read counts as a poll even if it asks for only part of the block, since the block
    // is built before it is shortened.
    drive_.SetReadHandler(drive_storage::kEncoderAnswerIndex,
                          [s](const Request& r) { return drive_storage::Leading(s->EncoderAnswer(), r); });
}

DriveStorage::~DriveStorage()
{
    // This list must match the indices the constructor takes over. A block left out would keep its
    // handlers, and through them State, after this object is gone.
    for (const std::uint16_t index :
         {drive_storage::kPointersIndex, drive_storage::kUserWindowIndex, drive_storage::kMotionAddressIndex,
          drive_storage::kMotionWindowIndex, drive_storage::kEncoderCommandIndex, drive_storage::kEncoderAnswerIndex}) {
        drive_.SetCommandHandler(index, {});
        drive_.SetReadHandler(index, {});
    }
}

// Leaves out the objects the drive's level lacks. Call it after construction; the functions it
// registers hold State just as the serial handlers do.
void DriveStorage::ServeCan(CanOpenNode& node)
{
    // An object counts as present when the catalog knows it and has a layout for it at this level.
    const auto has = [this](std::uint16_t object) {
        const std::optional<CatalogBlock> block = FindCatalogObject(object);
        return block && block->LayoutAt(level_) != nullptr;
    };
    const std::shared_ptr<State> s = state_;
    // The user memory's pointers are the drive's: each is read and written
    // alone (a serial write carries the read pointer first, so the node's
    // way to the command handler would take a write pointer as the read
    // pointer). A read of the window hands out the bytes at the read
    // pointer and moves it on, as a serial read does; its write takes the
    // node's way to the command handler, which writes at the write pointer.
    if (has(drive_storage::kPointersObject))
        for (const std::uint8_t sub : {drive_storage::kReadPointerSub, drive_storage::kWritePointerSub})
            served_.Serve(
                node, drive_storage::kPointersObject, sub,
                [s, sub](std::vector<std::uint8_t>* value) -> std::uint32_t {
                    *value = s->Pointer(sub);
                    return 0;
                },
                [s, sub](const std::vector<std::uint8_t>& value) -> std::uint32_t {
                    // A value shorter than four bytes is completed with zeros here, whereas
                    // WritePointers leaves the pointer alone in that case.
                    s->SetPointer(sub, value);
                    return 0;
                });
    if (has(drive_storage::kUserWindowObject))
        served_.Serve(node, drive_storage::kUserWindowObject, 1,
                      [s](std::vector<std::uint8_t>* value) -> std::uint32_t {
                          *value = s->ReadUserWindow();
                          return 0;
                      },
                      {});
    if (has(drive_storage::kEncoderCommandObject) && has(drive_storage::kEncoderAnswerObject)) {
        // The command block reads back as the encoder last took it; its write
        // (the whole block) takes the node's way to the command handler.
        served_.Serve(node, drive_storage::kEncoderCommandObject, 1,
                      [s](std::vector<std::uint8_t>* value) -> std::uint32_t {
                          *value = s->LastCommand();
                          return 0;
                      },
                      {});
        // The answer's fields, each one word: a read of the status polls, the
        // others read the answer the poll found.
        for (std::uint8_t sub = 1; sub <= s->answerFields; ++sub) {
            served_.Serve(node, drive_storage::kEncoderAnswerObject, sub,
                          [s, sub](std::vector<std::uint8_t>* value) -> std::uint32_t {
                              const std::vector<std::uint8_t> answer = s->EncoderAnswer(
                                  sub == drive_storage::kEncoderStatusSub ? State::Poll::Yes : State::Poll::No);
                              // Sub-index 3 starts at byte 4, the first data word. The block is 2
                              // * answerFields bytes long, so the last sub-index still finds its
                              // two bytes.
                              const std::size_t at = 2 * static_cast<std::size_t>(sub - 1);
                              value->assign(answer.begin() + static_cast<std::ptrdiff_t>(at),
                                            answer.begin() + static_cast<std::ptrdiff_t>(at + 2));
                              return 0;
                          },
                          {});
        }
    }
    // The address object alone decides for both script objects. Anything added below this return
    // is skipped on levels without it.
    if (!has(drive_storage::kMotionAddressObject))
        return;
    // The address and the window are the drive's, not a stored image: a
    // write of the address moves the window and reads back as written.
    // Only the reads go to the memories here; the writes take the node's
    // way to the command handlers above, as a serial write does.
    served_.Serve(node, drive_storage::kMotionAddressObject, 1,
                  [s](std::vector<std::uint8_t>* value) -> std::uint32_t {
                      *value = s->MotionAddress();
                      return 0;
                  },
                  {});
    served_.Serve(node, drive_storage::kMotionWindowObject, 1,
                  [s](std::vector<std::uint8_t>* value) -> std::uint32_t {
                      *value = s->ReadMotionWindow();
                      return 0;
                  },
                  {});
}

// Returns a copy made under the lock, so the caller's bytes do not change with later writes.
std::vector<std::uint8_t> DriveStorage::UserMemory() const
{
    std::lock_guard guard(state_->lock);
    return state_->user;
}

// The memory keeps its size: a longer image is cut and a shorter one is filled up with zeros. The
// read and write pointers stay where they are.
void DriveStorage::SetUserMemory(std::vector<std::uint8_t> bytes)
{
    std::lock_guard guard(state_->lock);
    bytes.resize(state_->user.size(), 0);
    state_->user = std::move(bytes);
}

std::vector<std::uint8_t> DriveStorage::MotionEngineArea() const
{
    std::lock_guard guard(state_->lock);
    return state_->motion;
}

// Keeps the area's size as SetUserMemory does, and leaves the download address alone.
void DriveStorage::SetMotionEngineArea(std::vector<std::uint8_t> bytes)
{
    std::lock_guard guard(state_->lock);
    bytes.resize(state_->motion.size(), 0);
    state_->motion = std::move(bytes);
}

// Acts on later writes only; an address already taken stays in force.
void DriveStorage::RefuseMotionAddress(std::int64_t address)
{
    std::lock_guard guard(state_->lock);
    state_->refusedAddress = address;
}

// Replaces an earlier answer for the same code. An answer already fetched by a command is a copy
// and does not change.
void DriveStorage::SetEncoderAnswer(std::uint16_t command, std::uint16_t wordCount, std::vector<std::uint16_t> words)
{
    std::lock_guard guard(state_->lock);
    state_->encoderAnswers[command] = {wordCount, std::move(words)};
}

void DriveStorage::SetEncoderBusyPolls(std::uint32_t polls)
{
    std::lock_guard guard(state_->lock);
    state_->busyPolls = polls;
}

void DriveStorage::SetEncoderFinalStatus(std::uint16_t status)
{
    std::lock_guard guard(state_->lock);
    state_->finalStatus = status;
}

// The index needs no check, since each 16-bit address has its word.
std::uint16_t DriveStorage::EncoderWord(std::uint16_t address) const
{
    std::lock_guard guard(state_->lock);
    return state_->encoderMemory[address];
}

// Changes the memory but not an answer already taken from it; the new word shows after the next
// read command.
void DriveStorage::SetEncoderWord(std::uint16_t address, std::uint16_t word)
{
    std::lock_guard guard(state_->lock);
    state_->encoderMemory[address] = word;
}

std::vector<std::vector<std::uint16_t>> DriveStorage::EncoderCommands() const
{
    std::lock_guard guard(state_->lock);
    return state_->commands;
}

// Goes back to 0 with each command and also counts polls made after the busy time has run out.
std::uint32_t DriveStorage::StatusPollsSinceCommand() const
{
    std::lock_guard guard(state_->lock);
    return state_->statusPolls;
}

}  // namespace drivesim
