/*
 * Exercises the typed getters and setters of CDriveParameterStore by numeric id, with no drive
 * link attached. An id leads to a block's field, a command queue, an image queue or the trace
 * packet, and the tests check both the returned code and what was left behind in the store or in
 * the caller's buffer. Setters have a second effect that is checked apart from their result: they
 * may set the two signature words to 1. Each test builds its own store on the heap, so starting
 * values are those of a new store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/store/DriveParameterStore.h"

namespace {
namespace store_accessors_test {

// Marking must hit both words together: a setter that touches just one fails the expectation here,
// even though the answer itself comes from the axis word alone. Marked means exactly 1, so the
// caller has to zero both words before the set.
bool SignaturesMarked(const CDriveParameterStore& store)
{
    const auto& s = store.driveSignatureParameters;
    EXPECT_EQ(s.nonAxisParametersSignature, s.axisParametersSignature);
    return s.axisParametersSignature == 1;
}

TEST(StoreAccessors, SettersMarkTheParameterSetsWhenAValueChanges)
{
    // The result and the mark are independent, which is why both are listed. A refused set can
    // still mark (text on a word returns 1 and marks), and an accepted one can leave the
    // signatures alone (an int on 0x450000 returns 0 and does not mark). A null prepare means the
    // row starts from the values of a new store.
    struct Case {
        const char* what;
        std::function<void(CDriveParameterStore&)> prepare;
        std::function<int32_t(CDriveParameterStore&)> set;
        int32_t result;
        bool marks;
    };
    // NaN never compares equal to itself, so storing NaN over NaN counts as a change and marks.
    const float nan = std::nanf("");
    // The "same value" rows without a prepare step rely on the starting values of a new store,
    // such as 1.0 at 0x1E0008. If such a default changes, the row's set becomes a real change and
    // the expected mark flips.
    const Case cases[] = {
        {"int, same value", nullptr, [](auto& s) { return s.SetParameterValueInt(0x120000, 0); }, 0, false},
        {"int, new value", nullptr, [](auto& s) { return s.SetParameterValueInt(0x120000, 6); }, 0, true},
        {"int on the store command block", nullptr, [](auto& s) { return s.SetParameterValueInt(0x0E0001, 9); }, 0,
         false},
        {"int on a block that does not mark", nullptr, [](auto& s) { return s.SetParameterValueInt(0x450000, 5); }, 0,
         false},
        {"int refused by a block that does not mark", nullptr,
         [](auto& s) { return s.SetParameterValueInt(0x6F00FF, 5); }, 1, false},
        {"int on the motion engine status, which does not mark", nullptr,
         [](auto& s) { return s.SetParameterValueInt(0x6F0000, 5); }, 0, false},
        {"double on a block that does not mark", nullptr,
         [](auto& s) { return s.SetParameterValueDouble(0x450000, 5.0); }, 1, true},
        {"double, same value", nullptr, [](auto& s) { return s.SetParameterValueDouble(0x440004, 0.499999); }, 0,
         false},
        {"float, same value", nullptr, [](auto& s) { return s.SetParameterValueFloat(0x1E0008, 1.0f); }, 0, false},
        {"float NaN over NaN", [nan](auto& s) { s.storedMotorData.motorMaximumSpeed = nan; },
         [nan](auto& s) { return s.SetParameterValueFloat(0x1E0008, nan); }, 0, true},
        {"64-bit, same value", nullptr, [](auto& s) { return s.SetParameterValueLongLong(0x660000, 1); }, 0, false},
        {"64-bit, new value", nullptr, [](auto& s) { return s.SetParameterValueLongLong(0x660000, 2); }, 0, true},
        {"text, same text", [](auto& s) { s.storedUserParameters.driveName = "Axis 3"; },
         [](auto& s) { return s.SetParameterString(0x250000, "Axis 3"); }, 0, false},
        {"text, other text", nullptr, [](auto& s) { return s.SetParameterString(0x250000, "Axis 4"); }, 0, true},
        {"text on a word", nullptr, [](auto& s) { return s.SetParameterString(0x120000, "x"); }, 1, true},
        {"empty text on a word", nullptr, [](auto& s) { return s.SetParameterString(0x120000, ""); }, 1, false},
        {"view, new value", nullptr, [](auto& s) { return s.SetParameterValueInt(0x80040000, 1); }, 0, true},
        {"view, same value", nullptr, [](auto& s) { return s.SetParameterValueInt(0x80040000, 0); }, 0, false},
        {"empty slot", nullptr, [](auto& s) { return s.SetParameterValueInt(0x290000, 5); }, OUT_OF_RANGE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto store = std::make_unique<CDriveParameterStore>();
        if (c.prepare)
            c.prepare(*store);
        // Zeroed after prepare and right before the set, so a 1 found afterwards can come from the
        // setter under test alone.
        store->driveSignatureParameters.nonAxisParametersSignature = 0;
        store->driveSignatureParameters.axisParametersSignature = 0;
        EXPECT_EQ(c.set(*store), c.result);
        EXPECT_EQ(SignaturesMarked(*store), c.marks);
    }
}

TEST(StoreAccessors, GettersAnswerTheBlockOrLeaveTheValue)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    // -1 differs from the value expected below, so it shows whether a getter wrote to the
    // variable. The refused read of a text must leave it at -1.
    int32_t word = -1;
    EXPECT_EQ(store->GetParameterValueInt(0x120012, word), PARAMETER_OK);
    EXPECT_EQ(word, 32768);
    word = -1;
    EXPECT_EQ(store->GetParameterValueInt(0x250000, word), 1);  // a text
    EXPECT_EQ(word, -1);
    float real = 0.0f;
    EXPECT_EQ(store->GetParameterValueFloat(0x240000, real), PARAMETER_OK);
    EXPECT_EQ(real, 350.5f);
    int64_t stamp = 0;
    EXPECT_EQ(store->GetParameterValueLongLong(0x660000, stamp), PARAMETER_OK);
    EXPECT_EQ(stamp, 1);

    std::string text = "before";
    EXPECT_EQ(store->GetParameterString(0x2D0002, text), PARAMETER_OK);
    EXPECT_EQ(text, "RPM");
    // Unlike the integer getter, the string getter does not leave the caller's value on failure:
    // "before" is emptied both for result 1 and for OUT_OF_RANGE.
    text = "before";
    EXPECT_EQ(store->GetParameterString(0x120000, text), 1);
    EXPECT_EQ(text, "");
    text = "before";
    EXPECT_EQ(store->GetParameterString(0x7C0000, text), OUT_OF_RANGE);
    EXPECT_EQ(text, "");
}

TEST(StoreAccessors, IntegerSetLeavesQueuedCommandWordsQueued)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    // Two different words go to each id, so a setter that overwrote the pending word would leave
    // one item instead of two. The queues hold the oldest word first: 0x11 before 0x22.
    EXPECT_EQ(store->SetParameterValueInt(0x0F0002, 0x11), PARAMETER_OK);
    EXPECT_EQ(store->SetParameterValueInt(0x0F0002, 0x22), PARAMETER_OK);
    EXPECT_EQ(store->SetParameterValueInt(0x0E0002, 0x33), PARAMETER_OK);
    EXPECT_EQ(store->SetParameterValueInt(0x0E0002, 0x44), PARAMETER_OK);
    EXPECT_EQ(store->restoreDriveParametersData.commandQueue.items, (std::deque<uint32_t>{0x11, 0x22}));
    EXPECT_EQ(store->storeDriveParametersData.commandQueue.items, (std::deque<uint32_t>{0x33, 0x44}));
    // A get answers the oldest word and leaves it queued: the command still
    // goes to the drive.
    int32_t value = 0;
    EXPECT_EQ(store->GetParameterValueInt(0x0F0002, value), PARAMETER_OK);
    EXPECT_EQ(value, 0x11);
    EXPECT_EQ(store->GetParameterValueInt(0x0F0002, value), PARAMETER_OK);
    EXPECT_EQ(value, 0x11);
    EXPECT_EQ(store->restoreDriveParametersData.commandQueue.items, (std::deque<uint32_t>{0x11, 0x22}));
}

TEST(StoreAccessors, ByteArraysQueueImageBlocksAndReadTraceBytes)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    const uint8_t image[] = {1, 2, 3};
    // The middle call passes a length of 0. Three calls end in two queued blocks, one per queue,
    // so the counts fail if every call queued a block.
    store->SetParameterValueByteArray(0x100000, 3, image);
    store->SetParameterValueByteArray(0x550000, 0, image);
    store->SetParameterValueByteArray(0x560000, 3, image);
    EXPECT_EQ(store->firmwareBurnData.QueuedBlockCount(), 1u);
    EXPECT_EQ(store->fpgaFirmwareBurnData.QueuedBlockCount(), 1u);
    EXPECT_TRUE(store->fpgaFirmwareBurnData.IsDataQueued());

    // The bytes run from 1 to 40 and so never equal the 0xEE fill, which makes copied and
    // untouched positions distinguishable.
    ByteList packet(40);
    for (std::size_t i = 0; i < packet.size(); ++i)
        packet[i] = static_cast<uint8_t>(i + 1);
    store->scopeTraceData.packetList = packet;
    // The second pass must read the same bytes again: reading the trace does not use the packet
    // up.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<uint8_t> buffer(100, 0xEE);
        // The caller asks for 100 bytes but the packet has 40, so bytes 0 to 39 are copied and 40
        // to 99 keep their fill.
        store->GetParameterValueByteArray(0x40085, 100, buffer.data());
        EXPECT_TRUE(std::equal(packet.begin(), packet.end(), buffer.begin()));
        EXPECT_TRUE(std::all_of(buffer.begin() + 40, buffer.end(), [](uint8_t b) { return b == 0xEE; }));
    }
    std::vector<uint8_t> small(10, 0xEE);
    // Here the request is the shorter side: four bytes are copied, small[3] is the packet's fourth
    // byte, 4, and small[4] stays 0xEE.
    store->GetParameterValueByteArray(0x40089, 4, small.data());
    EXPECT_EQ(small[3], 4);
    EXPECT_EQ(small[4], 0xEE);
    std::vector<uint8_t> untouched(10, 0xEE);
    // Neither id writes anything, although 0x4008A directly follows 0x40089, which does answer.
    store->GetParameterValueByteArray(0x40082, 10, untouched.data());
    store->GetParameterValueByteArray(0x4008A, 10, untouched.data());
    EXPECT_EQ(untouched, std::vector<uint8_t>(10, 0xEE));
}

TEST(StoreAccessors, ModeNamesAreCheckedAgainstTheirMinimumVersion)
{
    // The pairs close in on each mode's limit. For velocity, 1.99.0 fails and 2.0.1 passes, so a
    // high minor number does not make up for a low major one. A version that does not start with a
    // number fails, while a bare "6" without a dot is enough.
    const std::pair<const char*, bool> cases[] = {
        {"Torque Mode 5.21.0", true},
        {"Torque Mode 4.9.1", false},
        {"Velocity Mode 1.5.3", false},
        {"Velocity Mode 2.0.1", true},
        {"Velocity Mode 1.99.0", false},
        {"Position Mode 1.0.0", true},
        {"", true},
        {"Torque Mode x.1", false},
        {"Torque Mode 6", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CDriveParameterStore::IsModeName(text), expected) << text;
}

}  // namespace store_accessors_test
}  // namespace
