#include "server/blocks/AmplifierEnableData.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "CanLinkLevels.h"
#include "server/blocks/ControlWordRequests.h"
#include "server/link/CommunicationManager.h"

namespace {
namespace amplifier_enable_data_test {

constexpr uint32_t kIdMask = CCommunicationManager::kIdMask;

// The request queue of a session, reduced to what the block relies on:
// write requests in order, the front-placement bit honoured. Its consumer
// packs each request the way the communication thread does, once per message.
class FakeRequestQueue : public IControlWordRequests {
public:
    enum class Form { Serial, Can };

    explicit FakeRequestQueue(CAmplifierEnableData& block, Form form = Form::Serial) : block_(block), form_(form) {}

    uint32_t QueueControlWordWrite(uint32_t code, bool verified) override
    {
        std::lock_guard guard(lock_);
        if (refuse)
            return 0;
        if (code & CCommunicationManager::kFrontOfQueue)
            codes_.push_front(code);
        else
            codes_.push_back(code);
        queuedCodes.push_back(code);
        changed_.notify_all();
        return verified ? ++ticket_ : 1;
    }

    // Adds a write that no block operation asked for (a caller's own write).
    void AddPlainWrite(uint32_t id)
    {
        std::lock_guard guard(lock_);
        codes_.push_back(id);
    }

    // Takes the front request and builds its message; the first word it
    // carries. Nothing when no request waits.
    std::optional<uint32_t> SendOne()
    {
        uint32_t code = 0;
        {
            std::lock_guard guard(lock_);
            if (codes_.empty())
                return std::nullopt;
            code = codes_.front();
            codes_.pop_front();
        }
        ByteList bytes = form_ == Form::Serial ? block_.PackValues(code & kIdMask, UnitScalingTable{})
                                               : block_.PackBlockParts(code & kIdMask, UnitScalingTable{});
        lastMessage = bytes;
        messages.push_back(bytes);
        EXPECT_GE(bytes.size(), 2u);
        const uint32_t word = bytes.size() >= 2 ? static_cast<uint32_t>(bytes[0] | bytes[1] << 8) : 0xFFFFFFFF;
        sent.push_back(word);
        return word;
    }

    void SendAll()
    {
        while (SendOne()) {
        }
    }

    // Consumer loop of the threaded test: sends until `done` and empty.
    void Consume(const bool& done)
    {
        for (;;) {
            {
                std::unique_lock guard(lock_);
                changed_.wait(guard, [&] { return done || !codes_.empty(); });
                if (codes_.empty() && done)
                    return;
            }
            SendOne();
        }
    }

    void Finish(bool& done)
    {
        std::lock_guard guard(lock_);
        done = true;
        changed_.notify_all();
    }

    std::size_t Waiting()
    {
        std::lock_guard guard(lock_);
        return codes_.size();
    }

    bool refuse = false;
    std::vector<uint32_t> queuedCodes;
    std::vector<uint32_t> sent;
    ByteList lastMessage;
    std::vector<ByteList> messages;

private:
    CAmplifierEnableData& block_;
    Form form_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<uint32_t> codes_;
    uint32_t ticket_ = 1;
};

using Op = std::function<void(CAmplifierEnableData&)>;

struct WireCase {
    const char* name;
    uint32_t level;
    Op before;              // runs first; its messages are sent
    Op operation;           // the operation under test
    uint32_t expectedCode;  // the request it queues
    uint32_t expectedWord;  // what its message carries
};

const WireCase kWireCases[] = {
    {"disable with the default option", 13, nullptr, [](auto& b) { b.QueueBridgeDisable(); }, 0x12130000, 0x0001},
    {"disable with dynamic braking", 13, [](auto& b) { b.SetDisableBridgeOption(2); },
     [](auto& b) { b.QueueBridgeDisable(); }, 0x12130000, 0x0002},
    {"enable under the user inhibit keeps the option", 13,
     [](auto& b) {
         b.QueueBridgeDisable();
         b.SetUserInhibit(true);
     },
     [](auto& b) { b.QueueBridgeEnable(); }, 0x10130000, 0x0001},
    {"user inhibit off clears bits 0, 1 and 6", 13,
     [](auto& b) {
         b.SetDisableBridgeOption(0x43);
         b.SetUserInhibit(true);
     },
     [](auto& b) { b.SetUserInhibit(false); }, 0x10130000, 0x0000},
    {"bridge state all off on word 0", 13, nullptr, [](auto& b) { b.QueueBridgeState(false, false, false); }, 0x130017,
     0x0C01},
    {"bridge state power on, negative direction only", 13, nullptr,
     [](auto& b) { b.QueueBridgeState(true, false, true); }, 0x130017, 0x0400},
    {"bridge state power on keeps the user inhibit", 13,
     [](auto& b) {
         b.QueueBridgeState(false, false, false);
         b.SetUserInhibit(true);
     },
     [](auto& b) { b.QueueBridgeState(true, true, true); }, 0x130017, 0x0001},
    {"quick stop", 13, nullptr, [](auto& b) { b.QueueQuickStop(true); }, 0x130006, 0x0040},
    {"homing request", 13, [](auto& b) { b.QueueQuickStop(true); }, [](auto& b) { b.QueueHomingRequest(true); },
     0x10130005, 0x0060},
    {"disable clears homing and quick stop", 13,
     [](auto& b) {
         b.QueueQuickStop(true);
         b.QueueHomingRequest(true);
     },
     [](auto& b) { b.QueueBridgeDisable(); }, 0x12130000, 0x0001},
    {"enable clears bits 8 and 9 from level 11", 13,
     [](auto& b) { b.SetRawValue(0x130017, 0x0301, UnitScalingTable{}); }, [](auto& b) { b.QueueBridgeEnable(); },
     0x10130000, 0x0000},
    {"enable below level 11 leaves bits 8 and 9", 6,
     [](auto& b) { b.SetRawValue(0x130017, 0x0301, UnitScalingTable{}); }, [](auto& b) { b.QueueBridgeEnable(); },
     0x10130000, 0x0300},
};

void RunWireCase(const WireCase& c, FakeRequestQueue::Form form)
{
    SCOPED_TRACE(c.name);
    CAmplifierEnableData block;
    form == FakeRequestQueue::Form::Can ? ApplyFirmwareLevelOverCan(block, c.level)
                                        : ApplyFirmwareLevel(block, c.level);
    FakeRequestQueue queue(block, form);
    block.SetControlWordRequests(&queue);
    if (c.before) {
        c.before(block);
        queue.SendAll();
    }
    queue.queuedCodes.clear();
    c.operation(block);
    ASSERT_EQ(queue.queuedCodes.size(), 1u);
    EXPECT_EQ(queue.queuedCodes[0], c.expectedCode);
    ASSERT_EQ(queue.SendOne(), c.expectedWord);
    EXPECT_EQ(queue.lastMessage,
              (ByteList{static_cast<uint8_t>(c.expectedWord), static_cast<uint8_t>(c.expectedWord >> 8)}));
    EXPECT_EQ(block.GetControlWord(), c.expectedWord);
    EXPECT_EQ(block.GetPendingWordCount(), 0u);
}

TEST(AmplifierEnableData, OperationsReachTheWireAsTheirWordsOverSerial)
{
    for (const WireCase& c : kWireCases)
        RunWireCase(c, FakeRequestQueue::Form::Serial);
}

TEST(AmplifierEnableData, OperationsReachTheWireAsTheirWordsOverCan)
{
    for (const WireCase& c : kWireCases)
        RunWireCase(c, FakeRequestQueue::Form::Can);
}

TEST(AmplifierEnableData, WordsLeaveInOrderAndAnExtraWriteSendsTheCurrentWord)
{
    CAmplifierEnableData block;
    ApplyFirmwareLevel(block, 13);
    FakeRequestQueue queue(block);
    block.SetControlWordRequests(&queue);

    block.QueueBridgeState(false, false, false);  // 0x0C01
    block.QueueBridgeState(true, false, true);    // 0x0400
    queue.AddPlainWrite(0x130017);
    queue.SendAll();
    EXPECT_EQ(queue.sent, (std::vector<uint32_t>{0x0C01, 0x0400, 0x0400}));
}

TEST(AmplifierEnableData, DisableAtTheFrontCarriesItsOwnWordAndDropsOlderWords)
{
    CAmplifierEnableData block;
    ApplyFirmwareLevel(block, 13);
    FakeRequestQueue queue(block);
    block.SetControlWordRequests(&queue);

    block.QueueBridgeState(true, true, true);  // an enable waiting in the queue
    block.QueueBridgeDisable();                // goes before it
    EXPECT_EQ(block.GetPendingWordCount(), 1u);
    queue.SendAll();
    // The disable's message disables; the older request then carries the
    // current word, never the stale enable.
    EXPECT_EQ(queue.sent, (std::vector<uint32_t>{0x0001, 0x0001}));
}

TEST(AmplifierEnableData, WordsWithoutAMessageAreNotQueued)
{
    CAmplifierEnableData block;
    ApplyFirmwareLevel(block, 13);
    const UnitScalingTable units;

    // Without a request queue, and with one that refuses, a command changes
    // the current word only.
    block.QueueQuickStop(true);
    EXPECT_EQ(block.GetPendingWordCount(), 0u);
    FakeRequestQueue queue(block);
    block.SetControlWordRequests(&queue);
    queue.refuse = true;
    EXPECT_EQ(block.QueueBridgeDisable(), 0u);
    EXPECT_EQ(block.SetUserInhibit(true), 0u);
    EXPECT_EQ(block.GetPendingWordCount(), 0u);
    EXPECT_EQ(block.GetControlWord(), 0x0001u);

    // Value changes and the migration's enable bit go out with the next write.
    block.SetRawValue(0x130002, 1, units);
    block.QueueEnableBit(false);
    EXPECT_EQ(block.GetPendingWordCount(), 0u);
    queue.refuse = false;
    queue.AddPlainWrite(0x130000);
    EXPECT_EQ(queue.SendOne(), 0x0004u);
}

TEST(AmplifierEnableData, EveryWordGoesOutOnceFromConcurrentProducers)
{
    CAmplifierEnableData block;
    ApplyFirmwareLevel(block, 13);
    FakeRequestQueue queue(block);
    block.SetControlWordRequests(&queue);

    constexpr int kRounds = 400;
    bool done = false;
    std::thread consumer([&] { queue.Consume(done); });
    // Each producer owns bits of the word: directions (bits 10, 11), quick
    // stop (bit 6), homing (bit 5).
    std::thread directions([&] {
        for (int i = 0; i < kRounds; ++i)
            block.QueueBridgeState(false, (i & 1) == 0, (i & 2) == 0);
    });
    std::thread quickStop([&] {
        for (int i = 0; i < kRounds; ++i)
            block.QueueQuickStop(i % 2 == 0);
    });
    std::thread homing([&] {
        for (int i = 0; i < kRounds; ++i)
            block.QueueHomingRequest(i % 2 == 0);
    });
    directions.join();
    quickStop.join();
    homing.join();
    queue.Finish(done);
    consumer.join();

    ASSERT_EQ(queue.sent.size(), 3u * kRounds);
    EXPECT_EQ(queue.sent.back(), block.GetControlWord());
    EXPECT_EQ(block.GetPendingWordCount(), 0u);

    // Seen through each producer's bits, the messages show that producer's
    // changes in its own order, none lost (runs of equal values merged).
    auto collapse = [](std::vector<uint32_t> values) {
        std::vector<uint32_t> runs;
        for (uint32_t v : values)
            if (runs.empty() || runs.back() != v)
                runs.push_back(v);
        return runs;
    };
    auto project = [&](int shift, uint32_t mask) {
        std::vector<uint32_t> values{0};
        for (uint32_t word : queue.sent)
            values.push_back((word >> shift) & mask);
        return collapse(values);
    };
    std::vector<uint32_t> directionValues{0}, quickStopValues{0}, homingValues{0};
    for (int i = 0; i < kRounds; ++i) {
        directionValues.push_back(static_cast<uint32_t>(i & 3));
        quickStopValues.push_back(i % 2 == 0 ? 1 : 0);
        homingValues.push_back(i % 2 == 0 ? 1 : 0);
    }
    EXPECT_EQ(project(10, 3), collapse(directionValues));
    EXPECT_EQ(project(6, 1), collapse(quickStopValues));
    EXPECT_EQ(project(5, 1), collapse(homingValues));
}

TEST(AmplifierEnableData, BothWordsFromConcurrentProducersLeaveInEachProducersOrder)
{
    CAmplifierEnableData block;
    ApplyFirmwareLevel(block, 52);
    FakeRequestQueue queue(block);
    block.SetControlWordRequests(&queue);

    constexpr int kRounds = 300;
    bool done = false;
    std::thread consumer([&] { queue.Consume(done); });
    // Jog plus (bit 3) and the gain set (bit 0) of the second word, the
    // motion-engine bit (4) of the first.
    std::thread jog([&] {
        for (int i = 0; i < kRounds; ++i)
            block.QueueSecondControlWordBits(0x08, i % 2 == 0 ? 0x08 : 0);
    });
    std::thread gain([&] {
        for (int i = 0; i < kRounds; ++i)
            block.QueueSecondControlWordBits(0x01, i % 2 == 0 ? 0x01 : 0, true);
    });
    std::thread engine([&] {
        for (int i = 0; i < kRounds; ++i)
            block.QueueControlWordBits(0x10, i % 2 == 0 ? 0x10 : 0, 0x130017);
    });
    jog.join();
    gain.join();
    engine.join();
    queue.Finish(done);
    consumer.join();

    EXPECT_EQ(block.GetPendingWordCount(), 0u);
    EXPECT_EQ(block.GetPendingSecondWordCount(), 0u);
    std::vector<uint32_t> second;
    for (const ByteList& m : queue.messages)
        if (m.size() >= 4)
            second.push_back(static_cast<uint32_t>(m[2] | m[3] << 8));
    ASSERT_EQ(second.size(), 2u * kRounds);
    EXPECT_EQ(second.back(), block.GetSecondControlWord());

    auto runs = [](const std::vector<uint32_t>& words, uint32_t bit) {
        std::vector<uint32_t> values{0};
        for (uint32_t w : words)
            if (((w & bit) != 0 ? 1u : 0u) != values.back())
                values.push_back((w & bit) != 0 ? 1u : 0u);
        return values;
    };
    std::vector<uint32_t> alternating{0};
    for (int i = 0; i < kRounds; ++i)
        alternating.push_back(i % 2 == 0 ? 1 : 0);
    EXPECT_EQ(runs(second, 0x08), alternating);
    EXPECT_EQ(runs(second, 0x01), alternating);
    EXPECT_EQ(runs(queue.sent, 0x10), alternating);
}

TEST(AmplifierEnableData, DisablesFromManyThreadsLeaveTheCurrentWordOnTheDrive)
{
    CAmplifierEnableData block;
    ApplyFirmwareLevel(block, 48);
    FakeRequestQueue queue(block);
    block.SetControlWordRequests(&queue);

    bool done = false;
    std::thread consumer([&] { queue.Consume(done); });
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                switch ((i + t) % 4) {
                case 0:
                    block.QueueBridgeDisable();
                    break;
                case 1:
                    block.QueueBridgeEnable();
                    break;
                case 2:
                    block.QueueBridgeState(i % 3 != 0, i % 5 != 0, true);
                    break;
                default:
                    block.SetUserInhibit(i % 7 == 0);
                    break;
                }
            }
        });
    for (std::thread& p : producers)
        p.join();
    queue.Finish(done);
    consumer.join();

    EXPECT_EQ(queue.Waiting(), 0u);
    EXPECT_EQ(block.GetPendingWordCount(), 0u);
    ASSERT_FALSE(queue.sent.empty());
    EXPECT_EQ(queue.sent.back(), block.GetControlWord());
}

// The second control word follows the control word's rule: each change
// leaves with its own write of 0x130028, in order, also when several wait;
// a write of the whole block takes a pending second word too, and the
// request that then finds none sends the current word.
TEST(AmplifierEnableData, SecondWordChangesLeaveInOrderWithTheirOwnWrites)
{
    for (const auto form : {FakeRequestQueue::Form::Serial, FakeRequestQueue::Form::Can}) {
        SCOPED_TRACE(form == FakeRequestQueue::Form::Serial ? "serial" : "CAN");
        CAmplifierEnableData block;
        form == FakeRequestQueue::Form::Can ? ApplyFirmwareLevelOverCan(block, 52) : ApplyFirmwareLevel(block, 52);
        FakeRequestQueue queue(block, form);
        block.SetControlWordRequests(&queue);
        const UnitScalingTable units;

        // The second word of a message: after the control word over serial,
        // the one word of the object over CAN.
        auto secondWordOf = [&](const ByteList& m) -> uint32_t {
            const std::size_t at = form == FakeRequestQueue::Form::Serial ? 2 : 0;
            return m.size() >= at + 2 ? static_cast<uint32_t>(m[at] | m[at + 1] << 8) : 0xFFFFFFFF;
        };

        EXPECT_EQ(block.QueueSecondControlWordBits(0x08, 0x08), 1u);        // jog plus
        EXPECT_EQ(block.QueueSecondControlWordBits(0x78, 0x30, true), 2u);  // minus, selection 1; verified
        EXPECT_EQ(block.QueueSecondControlWordBits(0x01, 0xFF), 1u);        // gain set: only its bit
        EXPECT_EQ(block.QueueControlWordBits(0x10, 0x10, 0x130017), 1u);    // motion engine, first word
        EXPECT_EQ(queue.queuedCodes, (std::vector<uint32_t>{0x130028, 0x130028, 0x130028, 0x130017}));
        EXPECT_EQ(block.GetPendingSecondWordCount(), 3u);
        EXPECT_EQ(block.GetSecondControlWord(), 0x31u);

        std::vector<uint32_t> secondWords;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(queue.SendOne());
            secondWords.push_back(secondWordOf(queue.lastMessage));
        }
        EXPECT_EQ(secondWords, (std::vector<uint32_t>{0x08, 0x30, 0x31}));
        EXPECT_EQ(block.GetPendingSecondWordCount(), 0u);
        ASSERT_EQ(queue.SendOne(), 0x10u);
        EXPECT_EQ(block.GetPendingWordCount(), 0u);

        // A bit view changes the current word only; it leaves with the next
        // write that carries the word.
        EXPECT_EQ(block.SetRawValue(0x130025, 1, units), kBlockOk);
        EXPECT_EQ(block.GetPendingSecondWordCount(), 0u);
        EXPECT_EQ(block.GetSecondControlWord(), 0x33u);

        // Refused requests leave no pending word behind; a connect empties
        // the second queue and keeps the second word.
        queue.refuse = true;
        EXPECT_EQ(block.QueueSecondControlWordBits(0x01, 0x00), 0u);
        EXPECT_EQ(block.GetPendingSecondWordCount(), 0u);
        EXPECT_EQ(block.GetSecondControlWord(), 0x32u);
        queue.refuse = false;
        block.QueueSecondControlWordBits(0x01, 0x01);
        block.ClearQueuedControlWords();
        EXPECT_EQ(block.GetPendingSecondWordCount(), 0u);
        EXPECT_EQ(block.GetSecondControlWord(), 0x33u);
        queue.SendAll();

        // Over serial a whole-block write carries the second word as well:
        // it takes the oldest pending word, and the second word's own
        // request then carries the current one.
        if (form == FakeRequestQueue::Form::Serial) {
            block.QueueSecondControlWordBits(0x60, 0x00);  // 0x13
            block.QueueSecondControlWordBits(0x01, 0x00);  // 0x12
            EXPECT_EQ(secondWordOf(block.PackValues(0x130018, units)), 0x13u);
            queue.SendAll();
            EXPECT_EQ(secondWordOf(queue.lastMessage), 0x12u);
            EXPECT_EQ(block.GetPendingSecondWordCount(), 0u);
        }
    }
}

TEST(AmplifierEnableData, BitViewsAndRefusedIds)
{
    CAmplifierEnableData block;
    const UnitScalingTable units;
    uint32_t value = 99;

    ApplyFirmwareLevel(block, 45);
    // 0x130001 (dynamic braking up to level 44) has no address at level 45:
    // refused, and the bridge disable bit stays as it was.
    EXPECT_EQ(block.SetRawValue(0x130001, 1, units), kBlockUnsuitable);
    EXPECT_EQ(block.GetControlWord(), 0u);
    EXPECT_EQ(block.SetRawValue(0x130022, 3, units), kBlockOk);  // one bit: the value's low bit
    EXPECT_EQ(block.GetControlWord(), 0x0002u);
    EXPECT_EQ(block.SetRawValue(0x130022, 2, units), kBlockOk);
    EXPECT_EQ(block.GetControlWord(), 0u);
    EXPECT_EQ(block.SetRawValue(0x13002C, 1, units), kBlockUnsuitable);

    ApplyFirmwareLevel(block, 52);
    EXPECT_EQ(block.SetRawValue(0x13002B, 3, units), kBlockOk);  // bits 5 and 6 of the second word
    EXPECT_EQ(block.GetRawValue(0x13002B, value), kBlockOk);
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(block.GetRawValue(0x130028, value), kBlockOk);
    EXPECT_EQ(value, 0x60u);
    EXPECT_EQ(block.GetPendingWordCount(), 0u);

    // A read of one bit fills its whole word; the id keeps its one bit.
    EXPECT_EQ(block.UnpackValues({0x41, 0x0C}, 0x130000, 0, units), kBlockOk);
    EXPECT_EQ(block.GetControlWord(), 0x0C41u);
    EXPECT_EQ(block.GetRawValue(0x130000, value), kBlockOk);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(block.SetRawValue(0x130000, 0, units), kBlockOk);
    EXPECT_EQ(block.GetControlWord(), 0x0C40u);
}

TEST(AmplifierEnableData, ImagesByLevel)
{
    CAmplifierEnableData block;
    const UnitScalingTable units;
    FakeRequestQueue queue(block);
    block.SetControlWordRequests(&queue);

    struct Expect {
        uint32_t level;
        uint32_t writeEntry;
        std::size_t imageBytes;
    };
    for (const Expect& e : {Expect{1, 0x130017, 2}, Expect{6, 0x130018, 4}, Expect{47, 0x130018, 4},
                            Expect{48, 0x130018, 6}, Expect{53, 0x130018, 6}}) {
        SCOPED_TRACE(e.level);
        ApplyFirmwareLevel(block, e.level);
        EXPECT_EQ(block.WriteEntryId(), e.writeEntry);
        EXPECT_EQ(block.ReadEntryId(), e.writeEntry);
        EXPECT_EQ(block.PackValues(CAmplifierEnableData::kBlockId, units).size(), e.imageBytes);
    }

    // Three words (from level 48 on): a read of the whole block fills them and leaves
    // the queue alone; a write of a virtual output carries all three
    // and takes one queued control word.
    block.QueueQuickStop(true);
    block.QueueHomingRequest(true);
    EXPECT_EQ(block.UnpackValues({0x01, 0x00, 0x05, 0x01, 0xFF, 0x7F}, CAmplifierEnableData::kBlockId, 0, units),
              kBlockOk);
    uint32_t value = 0;
    block.GetRawValue(0x130028, value);
    EXPECT_EQ(value, 0x0105u);
    block.GetRawValue(0x130018, value);
    EXPECT_EQ(value, 0x7FFFu);
    EXPECT_EQ(block.GetPendingWordCount(), 2u);
    EXPECT_EQ(block.PackValues(0x130007, units), (ByteList{0x40, 0x00, 0x05, 0x01, 0xFF, 0x7F}));
    EXPECT_EQ(block.GetPendingWordCount(), 1u);
    // Writing a virtual output bit queues nothing.
    EXPECT_EQ(block.SetRawValue(0x130007, 0, units), kBlockOk);
    EXPECT_EQ(block.GetPendingWordCount(), 1u);
    // Over CAN a virtual outputs write carries its own word only.
    ApplyFirmwareLevelOverCan(block, 48);
    EXPECT_EQ(block.PackBlockParts(0x130007, units), (ByteList{0xFE, 0x7F}));
    EXPECT_EQ(block.GetPendingWordCount(), 1u);
}

TEST(AmplifierEnableData, OptionConnectResetAndIdsOutsideTheLayout)
{
    CAmplifierEnableData block;
    const UnitScalingTable units;
    FakeRequestQueue queue(block);
    block.SetControlWordRequests(&queue);

    EXPECT_EQ(block.GetDisableOption(), 1u);
    EXPECT_TRUE(block.SetDisableBridgeOption(64));
    EXPECT_TRUE(block.SetDisableBridgeOption(0x0142));  // bit 8 is no inhibit bit
    EXPECT_EQ(block.GetDisableOption(), 0x42u);
    EXPECT_FALSE(block.SetDisableBridgeOption(4));
    EXPECT_FALSE(block.SetDisableBridgeOption(0));
    EXPECT_EQ(block.GetDisableOption(), 0x42u);

    // Before a layout is applied nothing of the block has an address.
    EXPECT_TRUE(block.PackValues(0x130017, units).empty());
    EXPECT_EQ(block.SetRawValue(0x130017, 5, units), kBlockUnsuitable);

    ApplyFirmwareLevel(block, 13);
    block.SetUserInhibit(true);
    block.QueueBridgeDisable();
    EXPECT_EQ(block.GetControlWord(), 0x42u);
    block.ClearQueuedControlWords();
    EXPECT_EQ(block.GetPendingWordCount(), 0u);
    EXPECT_EQ(block.GetControlWord(), 0u);
    EXPECT_FALSE(block.GetUserInhibit());
    EXPECT_EQ(block.GetDisableOption(), 0x42u);

    // The migration's enable bit: bits 8 and 9 cleared from level 11 on.
    block.SetRawValue(0x130017, 0x0303, units);
    block.QueueEnableBit(true);
    EXPECT_EQ(block.GetControlWord(), 0x0001u);
}

}  // namespace amplifier_enable_data_test
}  // namespace
