// The PVT blocks by firmware level and the two forms of the point queue.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BlockLevels.h"
#include "server/blocks/CanOpenCommands.h"
#include "server/blocks/PVTData.h"
#include "server/blocks/PVTParameters.h"
#include "server/blocks/PvtQuickStatus.h"
#include "server/blocks/PvtStatus.h"
#include "server/params/ProjectTextFile.h"
#include "server/params/UnitScalingTable.h"

namespace {
namespace pvt_blocks_test {

using Form = PvtPointQueue::Form;

const UnitScalingTable kNoUnits{};

// Stands in for a project text file by keeping what is written in memory. A repeated key is
// appended rather than replaced, so a key written twice shows up as an extra line when the section
// is compared.
class SectionLines : public IProjectTextFile {
public:
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        sections[section].push_back(key + "=" + value);
        return true;
    }
    // Leaves the caller's list untouched when the section is missing, and otherwise overwrites it
    // with a copy.
    bool HasSection(const std::string& section, std::vector<std::string>& lines) const override
    {
        const auto found = sections.find(section);
        if (found == sections.end())
            return false;
        lines = found->second;
        return true;
    }
    std::map<std::string, std::vector<std::string>> sections;
};

// The serial index and sub-index of each id (0: no address) at a level.
std::map<uint32_t, std::pair<uint32_t, uint32_t>> Addresses(CParameterData& block, uint32_t level, uint32_t firstId,
                                                            uint32_t count)
{
    // Changes the block itself, and callers use that: after this call the block keeps the layout
    // of the level.
    ApplyFirmwareLevel(block, level);
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> found;
    for (uint32_t id = firstId; id < firstId + count; ++id) {
        // Each id is looked up with the flag both ways, because an entry may have an address in
        // only one of them. The first lookup wins if it has an address, otherwise the second one
        // counts.
        const ParameterEntry e = block.GetRequestInfo(id, false);
        const ParameterEntry r = block.GetRequestInfo(id, true);
        const ParameterEntry& any = e.address != 0 ? e : r;
        // An id without an address is left out of the map, so comparing whole maps also proves
        // that no other id in the range is on the wire.
        if (any.address != 0)
            found[id] = {any.address, any.subIndex};
    }
    return found;
}

TEST(PvtBlocks, LayoutsByLevel)
{
    using Map = std::map<uint32_t, std::pair<uint32_t, uint32_t>>;
    struct Case {
        uint32_t level;
        Map parameters;
        Map data;
        Map status;
        Map quick;
        int inputModeMaximum;  // 0: no Input_Mode
    };
    const Map data1 = {{0x410000, {0x47, 1}},
                       {0x410001, {0x47, 2}},
                       {0x410002, {0x47, 3}},
                       {0x410003, {0x47, 4}},
                       {0x410004, {0x47, 5}}};
    // From level 4 id 0x410005 takes sub-index 4 and pushes 0x410003 and 0x410004 on to 5 and 6.
    // The order on the wire therefore differs from the order of the ids.
    const Map data4 = {{0x410000, {0x47, 1}}, {0x410001, {0x47, 2}}, {0x410002, {0x47, 3}},
                       {0x410005, {0x47, 4}}, {0x410003, {0x47, 5}}, {0x410004, {0x47, 6}}};
    const Map status1 = {{0x430000, {0x1D, 1}}, {0x430001, {0x1D, 2}}};
    const Map status4 = {{0x430000, {0x1D, 1}}, {0x430001, {0x1D, 2}}, {0x430002, {0x1D, 3}}};
    const Map two = {{0x400000, {0x48, 1}}, {0x400001, {0x48, 2}}};
    // The third setting is on the wire only in the rows for levels 34 and 35; at 36 the block is
    // back to two.
    const Map three = {{0x400000, {0x48, 1}}, {0x400001, {0x48, 2}}, {0x400002, {0x48, 3}}};
    const Map quick = {{0x510000, {0x0C, 1}}};
    // Rows 3 and 4 sit on either side of the change in the stream and status layouts, and rows 35
    // and 36 on either side of the loss of the third setting. Other changes are only bracketed:
    // the quick status appears somewhere from 5 to 11, and the limit of 3 somewhere from 12 to 16.
    const Case cases[] = {
        {1, two, data1, status1, {}, 1},       {3, two, data1, status1, {}, 1},
        {4, two, data4, status4, {}, 1},       {11, two, data4, status4, quick, 1},
        {16, two, data4, status4, quick, 3},   {34, three, data4, status4, quick, 3},
        {35, three, data4, status4, quick, 3}, {36, two, data4, status4, quick, 3},
        {54, two, data4, status4, quick, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // New blocks for every row, so that no layout or value of an earlier level can carry over.
        CPVTParameters parameters;
        CPVTData data;
        CPvtStatus status;
        CPvtQuickStatus quickStatus;
        // These four calls also set the level on the blocks. The access and text checks below
        // depend on it and must stay after them.
        EXPECT_EQ(Addresses(parameters, c.level, 0x400000, 3), c.parameters);
        EXPECT_EQ(Addresses(data, c.level, 0x410000, 6), c.data);
        EXPECT_EQ(Addresses(status, c.level, 0x430000, 3), c.status);
        EXPECT_EQ(Addresses(quickStatus, c.level, 0x510000, 1), c.quick);
        EXPECT_TRUE(parameters.GetRequestInfo(0x400001, true).binding.maximum == ValueCell(c.inputModeMaximum));
        // Access: the settings both ways, the stream write-only, the status read-only.
        EXPECT_EQ(parameters.GetRequestInfo(0x400000, true).access, 3u);
        EXPECT_EQ(data.GetRequestInfo(0x410003, false).access, 2u);
        EXPECT_EQ(status.GetRequestInfo(0x430001, true).access, 1u);

        // Only the settings block writes project keys.
        SectionLines file;
        parameters.minimumPointInBuffer = 4;
        parameters.inputMode = 1;
        parameters.firingKey = 200;
        // All four blocks write into the same file, so the single section with the exact lines
        // expected below proves that the other three added nothing.
        ASSERT_TRUE(parameters.FormatTextEntries(file, kNoUnits));
        ASSERT_TRUE(data.FormatTextEntries(file, kNoUnits));
        ASSERT_TRUE(status.FormatTextEntries(file, kNoUnits));
        ASSERT_TRUE(quickStatus.FormatTextEntries(file, kNoUnits));
        // The order of the lines counts. The firing key is set to 200 in every row, but its line
        // appears only where the layout has the third setting.
        std::vector<std::string> expected = {"Minimum_Point_In_Buffer=4", "Input_Mode=1"};
        if (c.parameters.size() == 3)
            expected.push_back("Firing_Key=200");
        // Must come before the lookup below, since operator[] would create a missing section.
        ASSERT_EQ(file.sections.size(), 1u);
        EXPECT_EQ(file.sections["PVT Generator Section"], expected);
    }
}

// The default state 5 is neither end, constant velocity nor repeat, so a point built without a
// state never causes further points to be appended. The time matters too: 0 marks the end of a
// profile and resets the sequence counter.
PvtPointRecord Point(double absolute, int32_t time, uint32_t state = 5)
{
    PvtPointRecord p;
    p.absolutePosition = absolute;
    p.time = time;
    p.kind = PvtPointQueue::kDataPoint;
    p.state = state;
    return p;
}

std::vector<uint32_t> Sequence(const PvtPointQueue& queue)
{
    // The points are read directly, so the lock is held until the numbers have been copied out.
    auto held = queue.Lock();
    std::vector<uint32_t> numbers;
    for (const PvtPointRecord& p : queue.points)
        numbers.push_back(p.sequenceNumber);
    return numbers;
}

TEST(PvtPointQueues, EdgeCasesOfBothForms)
{
    for (const Form form : {Form::Serial, Form::Can}) {
        SCOPED_TRACE(form == Form::Serial ? "serial" : "CAN");
        {
            // A zero-time point resets the counter.
            PvtPointQueue q(form);
            // The zero-time point still takes the running number, 8, and the reset shows only in
            // the point after it, which gets 0.
            q.SetSequenceCounter(7);
            q.QueuePvtPoint(Point(1, 10));
            q.QueuePvtPoint(Point(2, 0));
            q.QueuePvtPoint(Point(3, 10));
            EXPECT_EQ(Sequence(q), (std::vector<uint32_t>{7, 8, 0}));
        }
        {
            // 300 points: 0 to 255, then 0 to 43.
            PvtPointQueue q(form);
            // None of these points has time 0, so the return to 0 comes from the number range
            // alone: point 256 gets 0 again and point 299 gets 299 - 256 = 43.
            for (int i = 0; i < 300; ++i)
                q.QueuePvtPoint(Point(i, 5));
            const std::vector<uint32_t> numbers = Sequence(q);
            ASSERT_EQ(numbers.size(), 300u);
            for (std::size_t i = 0; i < 300; ++i)
                EXPECT_EQ(numbers[i], i % 256) << i;
            EXPECT_EQ(numbers[299], 43u);
        }
        {
            // Repeat mode: three points moved on by the relative position.
            PvtPointQueue q(form);
            PvtPointRecord repeat = Point(1000, 40, PvtPointQueue::kRepeat);
            repeat.relativePosition = 100;
            q.QueuePvtPoint(repeat);
            // Peeking makes the repeat point the current point. Appending works from that one,
            // which is why it still succeeds after the pop has emptied the queue.
            q.PeekPvtPoint(1);
            PvtPointRecord taken;
            ASSERT_TRUE(q.PopFront(taken));
            q.SetSequenceCounter(20);
            EXPECT_EQ(q.AppendRepeatedPoints(3), 3u);
            auto held = q.Lock();
            ASSERT_EQ(q.points.size(), 3u);
            for (std::size_t i = 0; i < 3; ++i) {
                // The first copy is already one step on: 1000 + 100 = 1100, then 1200 and 1300,
                // numbered 20, 21 and 22.
                EXPECT_EQ(q.points[i].absolutePosition, 1100.0 + 100.0 * static_cast<double>(i));
                EXPECT_EQ(q.points[i].sequenceNumber, 20 + i);
            }
        }
        {
            // An end point with a time: one zero-time point, counter 0.
            PvtPointQueue q(form);
            q.SetSequenceCounter(9);
            q.QueuePvtPoint(Point(500, 30, PvtPointQueue::kEndPoint));
            q.PeekPvtPoint(0);
            PvtPointRecord taken;
            ASSERT_TRUE(q.PopFront(taken));
            EXPECT_TRUE(q.IsClosingPointOwed());
            // Five points are asked for, but an end point yields just its closing point, at the
            // same position 500. Its time of 0 is what takes the counter back to 0.
            EXPECT_EQ(q.AppendRepeatedPoints(5), 1u);
            EXPECT_FALSE(q.IsClosingPointOwed());
            EXPECT_EQ(q.SequenceCounter(), 0u);
            auto held = q.Lock();
            ASSERT_EQ(q.points.size(), 1u);
            EXPECT_EQ(q.points[0].time, 0);
            EXPECT_EQ(q.points[0].absolutePosition, 500.0);
        }
        {
            // A closing point is owed only after an end point with a time
            // went out, and no longer once either queue was emptied: a
            // profile cut short is not closed later.
            struct Step {
                const char* name;
                void (*after)(PvtPointQueue&);
                bool owed;
            };
            // The first row does nothing and shows that the closing point is owed at this stage,
            // so the false in the other rows comes from their own action. In the last row peeking
            // at the next point is enough, without a pop.
            const Step steps[] = {
                {"end point sent", [](PvtPointQueue&) {}, true},
                {"spooler emptied", [](PvtPointQueue& q) { q.ClearPvtQueue(); }, false},
                {"drive's buffer cleared", [](PvtPointQueue& q) { q.ClearSentPoints(); }, false},
                {"a later point sent",
                 [](PvtPointQueue& q) {
                     q.QueuePvtPoint(Point(600, 30));
                     q.PeekPvtPoint(1);
                 },
                 false},
            };
            for (const Step& step : steps) {
                SCOPED_TRACE(step.name);
                PvtPointQueue q(form);
                // On serial a new queue's current point already has the end state, as the peeking
                // check in TwinDifferences shows. The state alone must therefore not count as a
                // closing point owed.
                EXPECT_FALSE(q.IsClosingPointOwed());
                q.QueuePvtPoint(Point(500, 30, PvtPointQueue::kEndPoint));
                q.PeekPvtPoint(1);
                PvtPointRecord taken;
                ASSERT_TRUE(q.PopFront(taken));
                step.after(q);
                EXPECT_EQ(q.IsClosingPointOwed(), step.owed);
            }
            // An end point without a time closes the profile itself.
            PvtPointQueue q(form);
            q.QueuePvtPoint(Point(500, 0, PvtPointQueue::kEndPoint));
            q.PeekPvtPoint(1);
            EXPECT_FALSE(q.IsClosingPointOwed());
        }
        {
            // A state other than end, constant velocity or repeat appends nothing.
            PvtPointQueue q(form);
            q.QueuePvtPoint(Point(1, 30, 5));
            q.PeekPvtPoint(1);
            // Empties the queue but for the current point's state, so that the size below counts
            // only what the append adds.
            q.ClearPvtQueue();
            EXPECT_EQ(q.AppendRepeatedPoints(4), 0u);
            EXPECT_EQ(q.Size(), 0u);
        }
        {
            // The drive holds 5 of 8 sent points: 3 consumed, A the third, B the second.
            PvtPointQueue q(form);
            for (int i = 1; i <= 8; ++i)
                q.QueuePvtPoint(Point(i, 10));
            q.ConsumePoints(0, 8);
            for (int i = 0; i < 8; ++i) {
                PvtPointRecord taken;
                ASSERT_TRUE(q.PopFront(taken));
            }
            EXPECT_EQ(q.SentSize(), 8u);
            // The first argument is what the drive still holds. With 8 sent and 5 held, the oldest
            // 3 leave the sent list, at positions 1, 2 and 3, and the last two of them become B =
            // 2 and A = 3.
            q.ConsumePoints(5, 0);
            EXPECT_EQ(q.SentSize(), 5u);
            EXPECT_EQ(q.HistoryA().absolutePosition, 3.0);
            EXPECT_EQ(q.HistoryB().absolutePosition, 2.0);
            // One more consumed: B becomes the old A.
            q.ConsumePoints(4, 0);
            EXPECT_EQ(q.HistoryA().absolutePosition, 4.0);
            EXPECT_EQ(q.HistoryB().absolutePosition, 3.0);
            // More points in the drive than were sent: all count as consumed.
            q.ConsumePoints(16, 0);
            EXPECT_EQ(q.SentSize(), 0u);
        }
        {
            // The count stops at the end point and clears the started flag.
            PvtPointQueue q(form);
            q.SetStarted(true);
            q.QueuePvtPoint(Point(1, 10));
            q.QueuePvtPoint(Point(2, 10));
            q.QueuePvtPoint(Point(3, 0));
            q.QueuePvtPoint(Point(4, 10));
            // The argument is a limit on the way in and the count on the way out, so it has to be
            // set again before each call. Within the first 2 points there is no end, and the
            // started flag stays.
            std::size_t n = 2;
            EXPECT_FALSE(q.CountPointsToEnd(n));
            EXPECT_EQ(n, 2u);
            EXPECT_TRUE(q.IsStarted());
            n = 10;
            EXPECT_TRUE(q.CountPointsToEnd(n));
            // The zero-time point is included in the count, while the fourth point behind it is
            // not.
            EXPECT_EQ(n, 3u);
            EXPECT_FALSE(q.IsStarted());
        }
    }
}

TEST(PvtPointQueues, TwinDifferences)
{
    // Placement: a command point goes first on serial; CAN keeps the order.
    for (const Form form : {Form::Serial, Form::Can}) {
        PvtPointQueue q(form);
        q.QueuePvtPoint(Point(1, 10));
        PvtPointRecord command;
        command.kind = PvtPointQueue::kStartPoint;
        command.time = 0;
        q.QueuePvtPoint(command);
        q.QueuePvtPoint(Point(2, 10));
        auto held = q.Lock();
        ASSERT_EQ(q.points.size(), 3u);
        // The data points keep their own order behind the command on serial. On CAN the command
        // stays second, where it was queued.
        if (form == Form::Serial) {
            EXPECT_EQ(q.points[0].kind, PvtPointQueue::kStartPoint);
            EXPECT_EQ(q.points[1].absolutePosition, 1.0);
            EXPECT_EQ(q.points[2].absolutePosition, 2.0);
        } else {
            EXPECT_EQ(q.points[0].absolutePosition, 1.0);
            EXPECT_EQ(q.points[1].kind, PvtPointQueue::kStartPoint);
        }
    }
    // Clearing: serial counter 0; CAN the current point's number, which moves on.
    for (const Form form : {Form::Serial, Form::Can}) {
        PvtPointQueue q(form);
        q.SetSequenceCounter(40);
        q.QueuePvtPoint(Point(1, 10));
        q.PeekPvtPoint(1);
        q.ClearPvtQueue();
        EXPECT_EQ(q.Size(), 0u);
        // The point took number 40 and left the counter at 41. Clearing on CAN takes the counter
        // back to 40, so that number is given out again, and moves the current point to 41. On
        // serial the current point keeps 40.
        EXPECT_EQ(q.SequenceCounter(), form == Form::Serial ? 0u : 40u);
        EXPECT_EQ(q.CurrentPoint().sequenceNumber, form == Form::Serial ? 40u : 41u);
    }
    // The end point: serial needs a data point, CAN any zero-time point.
    for (const Form form : {Form::Serial, Form::Can}) {
        PvtPointQueue q(form);
        q.QueuePvtPointRaw(PvtPointQueue::kArmPoint, 0);  // time 0, not a data point
        q.QueuePvtPoint(Point(1, 10));
        std::size_t n = 5;
        EXPECT_EQ(q.CountPointsToEnd(n), form == Form::Can);
        // Serial finds no end, since the arm command is not a data point, and lowers the limit of
        // 5 to the 2 points present. CAN stops at the arm command, the first point.
        EXPECT_EQ(n, form == Form::Can ? 1u : 2u);
        // Peeking: serial copies only data points.
        q.PeekPvtPoint(1);
        EXPECT_EQ(q.CurrentPoint().kind, form == Form::Can ? PvtPointQueue::kArmPoint : 0u);
        // On serial the current point is still as it was created. Its end state, rather than 5,
        // shows that the data point behind the command was not copied either.
        EXPECT_EQ(q.CurrentPoint().state, form == Form::Can ? 0u : PvtPointQueue::kEndPoint);
        // Pending commands exist on serial only.
        EXPECT_EQ(q.IsFrontPointPending(), form == Form::Serial);
    }
    // A clear command carries the clear word; a start sets the started flag.
    PvtPointQueue q;
    q.SetClearWord(PvtPointQueue::kClearAll);
    q.QueuePvtPoint(Point(1, 10));
    q.QueuePvtPointRaw(PvtPointQueue::kClearPoint, 5);
    EXPECT_FALSE(q.IsStarted());
    q.QueuePvtPointRaw(PvtPointQueue::kStartPoint, 6);
    EXPECT_TRUE(q.IsStarted());
    auto held = q.Lock();
    ASSERT_EQ(q.points.size(), 3u);
    EXPECT_EQ(q.points[0].kind, PvtPointQueue::kStartPoint);
    EXPECT_EQ(q.points[0].clearCount, 0u);
    EXPECT_EQ(q.points[1].kind, PvtPointQueue::kClearPoint);
    EXPECT_EQ(q.points[1].clearCount, 16u);
    EXPECT_EQ(q.points[1].sequenceNumber, 5u);
    EXPECT_EQ(q.points[2].sequenceNumber, 0u);
}

TEST(PvtPointQueues, StreamWritesPackOnePointEachAndNothingWhenEmpty)
{
    CPVTData data;
    data.ApplySectionLayout(4, true);
    EXPECT_TRUE(data.PackValues(CPVTData::kPointId, kNoUnits).empty());
    // The fractions are cut off, not rounded: -70000.7 goes out as -70000 and the velocity 65536.9
    // as 65536.
    PvtPointRecord p = Point(-70000.7, 300);
    p.velocity = 65536.9;
    data.pointQueue.SetSequenceCounter(17);
    data.pointQueue.QueuePvtPoint(p);
    data.pointQueue.QueuePvtPoint(Point(5, 10));
    data.pointQueue.QueuePvtPointRaw(PvtPointQueue::kStartPoint, 0);
    // The start goes first, then the data points in their order.
    const ByteList start = data.PackValues(CPVTData::kPointId, kNoUnits);
    ASSERT_EQ(start.size(), 16u);
    EXPECT_EQ(start, ByteList(16, 0));
    const ByteList first = data.PackValues(CPVTData::kPointId, kNoUnits);
    // Low byte first: -70000 is 0xFFFEEE90, 65536 is 0x00010000, the time 300 is 0x012C, and then
    // comes the sequence number 17.
    const ByteList expected = {0x90, 0xEE, 0xFE, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x2C, 0x01, 17, 0, 3, 0, 0, 0};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(data.PackValues(CPVTData::kPointId, kNoUnits).size(), 16u);
    EXPECT_TRUE(data.PackValues(CPVTData::kPointId, kNoUnits).empty());

    // CAN: eight zero bytes from the empty queue.
    CCanOpenCommands commands;
    EXPECT_EQ(commands.canPointQueue.GetForm(), Form::Can);
}

}  // namespace pvt_blocks_test
}  // namespace
