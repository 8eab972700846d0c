#include "tools/drivesim/DriveStorage.h"

#include <algorithm>

#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

namespace {

constexpr std::uint16_t kPointersIndex = 0xDF;
constexpr std::uint16_t kUserWindowIndex = 0xE0;
constexpr std::uint16_t kMotionAddressIndex = 0xDD;
constexpr std::uint16_t kMotionWindowIndex = 0xDE;
constexpr std::uint16_t kEncoderCommandIndex = 0xD9;
constexpr std::uint16_t kEncoderAnswerIndex = 0xDA;

constexpr std::size_t kUserWindow = 64;
constexpr std::size_t kMotionWindow = 256;
constexpr std::size_t kEncoderWords = 0x10000;
constexpr std::size_t kDataWords = 9;

constexpr std::uint16_t kFormatMemory = 0xFFFC;
constexpr std::uint16_t kReadMemory = 0xFFFE;
constexpr std::uint16_t kWriteMemory = 0xFFFF;

std::uint32_t Le32(const std::vector<std::uint8_t>& data, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && at + i < data.size(); ++i)
        value |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
    return value;
}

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
    const std::size_t asked = 2 * static_cast<std::size_t>(request.words);
    if (asked < image.size())
        image.resize(asked);
    answer.data = std::move(image);
    return answer;
}

}  // namespace

DriveStorage::DriveStorage(DriveSimulator& drive, std::uint32_t userMemoryBytes, std::uint32_t motionEngineBytes,
                           std::uint32_t level)
    : drive_(drive), answerFields_(level == 44 || level >= 52 ? 11 : 5), user_(userMemoryBytes, 0),
      motion_(motionEngineBytes, 0), encoderMemory_(kEncoderWords, 0)
{
    drive_.SetCommandHandler(kPointersIndex, [this](const std::vector<std::uint8_t>& data) {
        std::lock_guard guard(lock_);
        // The read pointer first; the write pointer when the message
        // carries both.
        if (data.size() >= 4)
            readPointer_ = Le32(data, 0);
        if (data.size() >= 8)
            writePointer_ = Le32(data, 4);
        return kStatusSuccess;
    });
    drive_.SetReadHandler(kPointersIndex, [this](const Request& request) {
        std::vector<std::uint8_t> image;
        {
            std::lock_guard guard(lock_);
            Put(image, readPointer_, 4);
            Put(image, writePointer_, 4);
        }
        return Leading(std::move(image), request);
    });
    drive_.SetCommandHandler(kUserWindowIndex, [this](const std::vector<std::uint8_t>& data) {
        WriteUserWindow(data);
        return kStatusSuccess;
    });
    drive_.SetReadHandler(kUserWindowIndex, [this](const Request&) {
        Answer answer;
        answer.data = ReadUserWindow();
        return answer;
    });
    drive_.SetCommandHandler(kMotionAddressIndex, [this](const std::vector<std::uint8_t>& data) {
        std::lock_guard guard(lock_);
        if (static_cast<std::int64_t>(Le32(data, 0)) == refusedAddress_)
            return kStatusRefused;
        motionAddress_ = Le32(data, 0);
        return kStatusSuccess;
    });
    drive_.SetReadHandler(kMotionAddressIndex, [this](const Request& request) {
        std::vector<std::uint8_t> image;
        {
            std::lock_guard guard(lock_);
            Put(image, motionAddress_, 4);
        }
        return Leading(std::move(image), request);
    });
    drive_.SetCommandHandler(kMotionWindowIndex, [this](const std::vector<std::uint8_t>& data) {
        std::lock_guard guard(lock_);
        // A window that passes the area's end is refused whole.
        if (data.size() > kMotionWindow || motionAddress_ > motion_.size())
            return kStatusRefused;
        for (std::size_t i = 0; i < data.size() && motionAddress_ + i < motion_.size(); ++i)
            motion_[motionAddress_ + i] = data[i];
        return kStatusSuccess;
    });
    drive_.SetReadHandler(kMotionWindowIndex, [this](const Request&) {
        Answer answer;
        std::lock_guard guard(lock_);
        answer.data.assign(kMotionWindow, 0);
        for (std::size_t i = 0; i < kMotionWindow && motionAddress_ + i < motion_.size(); ++i)
            answer.data[i] = motion_[motionAddress_ + i];
        return answer;
    });
    drive_.SetCommandHandler(kEncoderCommandIndex, [this](const std::vector<std::uint8_t>& data) {
        std::vector<std::uint16_t> command(4, 0);
        for (std::size_t i = 0; i < 4 && 2 * i + 1 < data.size(); ++i)
            command[i] = static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
        RunEncoderCommand(command);
        return kStatusSuccess;
    });
    drive_.SetReadHandler(kEncoderCommandIndex, [this](const Request& request) {
        std::vector<std::uint8_t> image;
        {
            std::lock_guard guard(lock_);
            const std::vector<std::uint16_t> last =
                commands_.empty() ? std::vector<std::uint16_t>{0, 0, 1, 0} : commands_.back();
            for (const std::uint16_t word : last)
                Put(image, word, 2);
        }
        return Leading(std::move(image), request);
    });
    drive_.SetReadHandler(kEncoderAnswerIndex, [this](const Request& request) {
        return Leading(EncoderAnswerImage(), request);
    });
}

DriveStorage::~DriveStorage()
{
    for (const std::uint16_t index : {kPointersIndex, kUserWindowIndex, kMotionAddressIndex, kMotionWindowIndex,
                                      kEncoderCommandIndex, kEncoderAnswerIndex}) {
        drive_.SetCommandHandler(index, {});
        drive_.SetReadHandler(index, {});
    }
}

void DriveStorage::WriteUserWindow(const std::vector<std::uint8_t>& data)
{
    std::lock_guard guard(lock_);
    for (std::size_t i = 0; i < data.size() && i < kUserWindow; ++i)
        if (writePointer_ + i < user_.size())
            user_[writePointer_ + i] = data[i];
    writePointer_ += kUserWindow;
}

std::vector<std::uint8_t> DriveStorage::ReadUserWindow()
{
    std::lock_guard guard(lock_);
    std::vector<std::uint8_t> window(kUserWindow, 0);
    for (std::size_t i = 0; i < kUserWindow; ++i)
        if (readPointer_ + i < user_.size())
            window[i] = user_[readPointer_ + i];
    readPointer_ += kUserWindow;
    return window;
}

void DriveStorage::RunEncoderCommand(const std::vector<std::uint16_t>& command)
{
    std::lock_guard guard(lock_);
    commands_.push_back(command);
    statusPolls_ = 0;
    busyLeft_ = busyPolls_;
    status_ = finalStatus_;
    answerCount_ = 0;
    answerWords_.clear();
    const std::uint16_t code = command[0];
    const std::uint16_t address = command[1];
    if (code == kWriteMemory) {
        encoderMemory_[address] = command[3];
    } else if (code == kReadMemory) {
        answerCount_ = 1;
        answerWords_ = {encoderMemory_[address]};
    } else if (code == kFormatMemory) {
        std::fill(encoderMemory_.begin(), encoderMemory_.end(), 0);
    } else if (const auto it = encoderAnswers_.find(code); it != encoderAnswers_.end()) {
        answerCount_ = it->second.first;
        answerWords_ = it->second.second;
    }
}

std::vector<std::uint8_t> DriveStorage::EncoderAnswerImage()
{
    std::lock_guard guard(lock_);
    ++statusPolls_;
    std::uint16_t status = status_;
    if (busyLeft_ > 0) {
        --busyLeft_;
        status = 0;
    }
    std::vector<std::uint8_t> image;
    Put(image, status, 2);
    Put(image, answerCount_, 2);
    for (std::size_t k = 0; k + 2 < answerFields_ && k < kDataWords; ++k)
        Put(image, k < answerWords_.size() ? answerWords_[k] : 0, 2);
    return image;
}

std::vector<std::uint8_t> DriveStorage::UserMemory() const
{
    std::lock_guard guard(lock_);
    return user_;
}

void DriveStorage::SetUserMemory(std::vector<std::uint8_t> bytes)
{
    std::lock_guard guard(lock_);
    bytes.resize(user_.size(), 0);
    user_ = std::move(bytes);
}

std::vector<std::uint8_t> DriveStorage::MotionEngineArea() const
{
    std::lock_guard guard(lock_);
    return motion_;
}

void DriveStorage::SetMotionEngineArea(std::vector<std::uint8_t> bytes)
{
    std::lock_guard guard(lock_);
    bytes.resize(motion_.size(), 0);
    motion_ = std::move(bytes);
}

void DriveStorage::RefuseMotionAddress(std::int64_t address)
{
    std::lock_guard guard(lock_);
    refusedAddress_ = address;
}

void DriveStorage::SetEncoderAnswer(std::uint16_t command, std::uint16_t wordCount, std::vector<std::uint16_t> words)
{
    std::lock_guard guard(lock_);
    encoderAnswers_[command] = {wordCount, std::move(words)};
}

void DriveStorage::SetEncoderBusyPolls(std::uint32_t polls)
{
    std::lock_guard guard(lock_);
    busyPolls_ = polls;
}

void DriveStorage::SetEncoderFinalStatus(std::uint16_t status)
{
    std::lock_guard guard(lock_);
    finalStatus_ = status;
}

std::uint16_t DriveStorage::EncoderWord(std::uint16_t address) const
{
    std::lock_guard guard(lock_);
    return encoderMemory_[address];
}

void DriveStorage::SetEncoderWord(std::uint16_t address, std::uint16_t word)
{
    std::lock_guard guard(lock_);
    encoderMemory_[address] = word;
}

std::vector<std::vector<std::uint16_t>> DriveStorage::EncoderCommands() const
{
    std::lock_guard guard(lock_);
    return commands_;
}

std::uint32_t DriveStorage::StatusPollsSinceCommand() const
{
    std::lock_guard guard(lock_);
    return statusPolls_;
}

}  // namespace drivesim
