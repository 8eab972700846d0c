/*
 * Exercises the table-driven transfer through a small subclass, which binds a drive record and an
 * edited record to four field rows and adds its own scales. The fake parameter server holds cached
 * values and logs each call, so the tests can check what was sent, in which order, and what both
 * records hold afterwards. SetUp brings server, drive record and edited record into agreement and
 * clears the log; a test then edits a record or redefines a server value and calls WriteToDrive or
 * ReadIntoModel. The last test runs the same transfer through TransferManager with a temporary
 * factory.
 */
#include "fakes/FakeParamTransfer.h"

#include "app/model/transfer/ITransferSubscriber.h"
#include "app/model/transfer/TableTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferFactory.h"
#include "app/model/transfer/TransferManager.h"
#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace qvx_drive;
using qvx_test::FakeParamTransfer;

namespace {

constexpr int kMode = 0x1F0001;    // integer
constexpr int kGain = 0x1F0002;    // scale 0.5, signed 16-bit with 8 fraction bits
constexpr int kFilter = 0x1F0003;  // scale 2, divisor 4, no format
constexpr int kLimit = 0x1F0004;   // scale 1, no format
constexpr int kSingle = 0x200005;  // a code of another class moved with the block
// Works out to 0x401F0000: the class number 0x1F in bits 16 and up, the index left at zero, and
// the 0x40000000 bit that sets a block code apart from a parameter code.
constexpr int kBlock = 0x40000000 | (0x1F << 16);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The plain record behind the table. Field rows reach it through getter and setter pairs, and the
// transfer compares and copies whole records with Equals and CopyFrom.
class GainRecord {
public:
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    double GetGain() const { return m_gain; }
    void SetGain(double gain) { m_gain = gain; }
    double GetFilter() const { return m_filter; }
    void SetFilter(double filter) { m_filter = filter; }
    double GetLimit() const { return m_limit; }
    void SetLimit(double limit) { m_limit = limit; }
    // Compares exactly, without tolerance. A NaN field therefore makes a record unequal even to
    // itself, which two of the tests below rely on.
    bool Equals(const GainRecord& o) const
    {
        return m_mode == o.m_mode && m_gain == o.m_gain && m_filter == o.m_filter && m_limit == o.m_limit;
    }
    void CopyFrom(const GainRecord& o) { *this = o; }

private:
    int32_t m_mode = 0;
    double m_gain = 0.0;
    double m_filter = 0.0;
    double m_limit = 0.0;
};

// The row order is the order in which a per-parameter write visits the fields. A row without a
// Format is sent unquantised, and GetFormat answers null for it.
const std::array<TransferField<GainRecord>, 4> kGainFields = {
    MakeField<&GainRecord::GetMode, &GainRecord::SetMode>(kMode, FieldType::kInt),
    MakeField<&GainRecord::GetGain, &GainRecord::SetGain>(kGain, FieldType::kDouble, Format(true, 16, 8)),
    MakeField<&GainRecord::GetFilter, &GainRecord::SetFilter>(kFilter, FieldType::kDouble),
    MakeField<&GainRecord::GetLimit, &GainRecord::SetLimit>(kLimit, FieldType::kDouble),
};

// A transfer that is only its table, its classes and its scales.
class GainTransfer : public TableTransfer {
public:
    // The base gets null models because the records are handed over directly by Bind. Class 0x1F
    // yields the block code kBlock, and kSingle is added as a code that is requested and written
    // after the block.
    GainTransfer(IParamTransfer* params, GainRecord* drive, GainRecord* edited)
        : TableTransfer(params, nullptr, nullptr)
    {
        Bind(drive, edited, kGainFields);
        SetParameterClasses({0x1F});
        SetSingleCodes({kSingle});
    }
    // Looks the code up with count first, since operator[] on an absent code would insert 0.0 and
    // turn an unscaled field into one that cannot be scaled.
    double GetScale(int code) override { return scales.count(code) ? scales[code] : 1.0; }
    double GetScaleDivisor(int code) override { return divisors.count(code) ? divisors[code] : 1.0; }
    using TableTransfer::SetReadResult;

    // Public so that a test can put in zero, infinite or NaN factors. A server value becomes
    // engineering units as value * scale / divisor, so the filter's 12.0 reads as 12 * 2 / 4 =
    // 6.0.
    std::map<int, double> scales = {{kGain, 0.5}, {kFilter, 2.0}};
    std::map<int, double> divisors = {{kFilter, 4.0}};
};

class TableTransferTest : public ::testing::Test {
protected:
    // The order matters: the first read differs from the zeroed edits, the revert copies the drive
    // record over, and the second read proves the two agree. Clearing the log last leaves each
    // test with its own calls.
    void SetUp() override
    {
        // The server's cache holds what the drive holds; both records agree.
        params.Define(kMode, 3);
        params.Define(kGain, 8.0);     // 4.0 in engineering units
        params.Define(kFilter, 12.0);  // 6.0
        params.Define(kLimit, 10.0);
        params.Define(kSingle, 0);
        // The drive now differs from the untouched edits; after the revert
        // it no longer does.
        ASSERT_TRUE(transfer.ReadIntoModel(0));
        transfer.RevertEdits();
        ASSERT_FALSE(transfer.ReadIntoModel(0));
        params.ClearLog();
    }

    // Reduces the log to operation and code in call order, leaving out values and the verified
    // flag, so that whole sequences can be compared at once.
    std::vector<std::pair<FakeParamTransfer::Operation, int>> Trace() const
    {
        std::vector<std::pair<FakeParamTransfer::Operation, int>> trace;
        for (const auto& call : params.Log())
            trace.emplace_back(call.operation, call.code);
        return trace;
    }

    FakeParamTransfer params;
    GainRecord drive;
    GainRecord edited;
    // Declared last because it takes the addresses of the three members above; it is then built
    // after them and destroyed before them.
    GainTransfer transfer{&params, &drive, &edited};
};

using Op = FakeParamTransfer::Operation;

TEST_F(TableTransferTest, TheInitialReadTakesEngineeringUnits)
{
    EXPECT_EQ(drive.GetMode(), 3);
    EXPECT_EQ(drive.GetGain(), 4.0);
    EXPECT_EQ(drive.GetFilter(), 6.0);
    EXPECT_EQ(drive.GetLimit(), 10.0);
    EXPECT_TRUE(edited.Equals(drive));
}

// The two write modes treat equal records differently. Per parameter, equal fields are skipped and
// the write succeeds without a call; as blocks, the block and the single code go out regardless.
TEST_F(TableTransferTest, NothingDifferentSendsNothingPerParameterButStillTheBlocks)
{
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    EXPECT_TRUE(params.Log().empty());

    EXPECT_TRUE(transfer.WriteToDrive(false, true));
    const std::vector<std::pair<Op, int>> blocks = {{Op::kWrite, kBlock}, {Op::kWrite, kSingle}};
    EXPECT_EQ(Trace(), blocks);
    for (const auto& call : params.Log())
        EXPECT_TRUE(call.verified);

    params.ClearLog();
    // The block is first in line, so failing it shows that kSingle is still written and that the
    // failure is kept for the result.
    params.Fail(kBlock, Op::kWrite);
    EXPECT_FALSE(transfer.WriteToDrive(false, false));
    EXPECT_EQ(Trace(), blocks);
}

// Each changed field goes through set, write and read back before the next one starts. The failed
// gain write turns the result false but stops neither its own read back nor the filter and limit
// after it.
TEST_F(TableTransferTest, AFailedVerifiedWriteStillWritesEveryLaterField)
{
    edited.SetMode(5);
    edited.SetGain(1.0);
    edited.SetFilter(3.0);
    edited.SetLimit(2.0);
    params.Fail(kGain, Op::kWrite);
    EXPECT_FALSE(transfer.WriteToDrive(true, true));
    const std::vector<std::pair<Op, int>> expected = {
        {Op::kSetInt, kMode},      {Op::kWrite, kMode},      {Op::kGetInt, kMode},      {Op::kSetDouble, kGain},
        {Op::kWrite, kGain},       {Op::kGetDouble, kGain},  {Op::kSetDouble, kFilter}, {Op::kWrite, kFilter},
        {Op::kGetDouble, kFilter}, {Op::kSetDouble, kLimit}, {Op::kWrite, kLimit},      {Op::kGetDouble, kLimit},
    };
    EXPECT_EQ(Trace(), expected);
    // The models hold what the server holds, even for the field whose write failed.
    EXPECT_EQ(drive.GetMode(), 5);
    // The set had already put 1.0 / 0.5 = 2.0 into the server's cache, so the read back gives 2.0
    // * 0.5 = 1.0 despite the failed write.
    EXPECT_EQ(drive.GetGain(), 1.0);
    EXPECT_EQ(drive.GetFilter(), 3.0);
    EXPECT_EQ(drive.GetLimit(), 2.0);
    EXPECT_TRUE(edited.Equals(drive));
    EXPECT_EQ(transfer.GetSelectEdited(), 1);
}

// With no connection nothing is sent, yet the cache still takes the quantised value: (1 + 1/2048)
// / 0.5 is 512.25 steps of 1/256, rounded to 512, which reads back as 1.0 into both records.
TEST_F(TableTransferTest, WithoutADriveAWriteSucceedsAndBothModelsTakeTheValuesReadBack)
{
    params.SetConnected(false);
    edited.SetGain(1.0 + 1.0 / 2048);  // a quarter drive step: read back quantised
    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    EXPECT_TRUE(params.Sent().empty());
    EXPECT_EQ(drive.GetGain(), 1.0);
    EXPECT_EQ(edited.GetGain(), 1.0);
}

// The unavailable limit turns the result false and leaves both records as they were, the edit of
// 2.0 included, while the mode still goes out.
TEST_F(TableTransferTest, AnUnavailableParameterSendsNothingAndKeepsItsFields)
{
    params.SetAvailable(kLimit, false);
    edited.SetLimit(2.0);
    edited.SetMode(4);
    EXPECT_FALSE(transfer.WriteToDrive(true, false));
    EXPECT_EQ(params.Sent(), std::vector<int>{kMode});
    EXPECT_EQ(drive.GetLimit(), 10.0);
    EXPECT_EQ(edited.GetLimit(), 2.0);
    EXPECT_EQ(drive.GetMode(), 4);
}

TEST_F(TableTransferTest, ScalingBothWays)
{
    // Here edited and after are in engineering units and sent is in the server's units. The two
    // differ when the value is rounded or clamped on the way.
    struct Case {
        const char* name;
        int code;
        double edited;
        double sent;
        double after;
    };
    const double step = 1.0 / 256;  // one drive step of the gain, 0.5/256 in engineering units
    // The first gain case is 768.5 steps of 1/256 once divided by 0.5; it goes out as 769 steps, 3
    // + 1/256, and comes back halved. The clamped case wants 1000 / 0.5 = 2000 and gets 32767 /
    // 256, about 128.
    const std::vector<Case> cases = {
        {"between two steps rounds half away from zero", kGain, (3 + step / 2) * 0.5, 3 + step, (3 + step) * 0.5},
        {"negative half step", kGain, -(3 + step / 2) * 0.5, -(3 + step), -(3 + step) * 0.5},
        {"beyond the range goes out as the maximum", kGain, 1000.0, 32767.0 / 256, 32767.0 / 512},
        {"beyond the range goes out as the minimum", kGain, -1000.0, -128.0, -64.0},
        {"a divisor: divided by the scale, times the divisor", kFilter, 3.0, 6.0, 3.0},
        {"no format: not quantised", kLimit, 1.0 + 1e-9, 1.0 + 1e-9, 1.0 + 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params.ClearLog();
        if (c.code == kGain)
            edited.SetGain(c.edited);
        else if (c.code == kFilter)
            edited.SetFilter(c.edited);
        else
            edited.SetLimit(c.edited);
        EXPECT_TRUE(transfer.WriteToDrive(true, false));
        const auto sets = params.Calls(Op::kSetDouble);
        // One set is enough because the previous case ended with both records equal, leaving the
        // field edited here as the sole difference.
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].code, c.code);
        EXPECT_DOUBLE_EQ(sets[0].value, c.sent);
        const double after = c.code == kGain     ? drive.GetGain()
                             : c.code == kFilter ? drive.GetFilter()
                                                 : drive.GetLimit();
        EXPECT_DOUBLE_EQ(after, c.after);
        EXPECT_TRUE(edited.Equals(drive));
    }
    // The read: cached value times scale over divisor.
    params.Define(kGain, 10.0);
    // Both fields come to 5.0 by different routes: the gain as 10 * 0.5, the filter as 10 * 2 / 4.
    params.Define(kFilter, 10.0);
    transfer.ReadIntoModel(0);
    EXPECT_EQ(drive.GetGain(), 5.0);
    EXPECT_EQ(drive.GetFilter(), 5.0);
}

// A field whose scale or divisor is zero or not finite is left out entirely: no set, write or get
// carries its code, and both records keep their values.
TEST_F(TableTransferTest, AFieldThatCannotBeScaledIsNotSent)
{
    struct Case {
        const char* name;
        int code;
        double scale;
        double divisor;
    };
    // Checking the result alone would not catch these cases: 7 divided by an infinite scale, or 7
    // / 2 times a divisor of 0, gives a finite 0 that could be sent as if it were meant.
    const std::vector<Case> cases = {
        {"a rating not read yet: scale 0", kGain, 0.0, 1.0},
        {"an infinite scale", kGain, kInf, 1.0},
        {"an undefined scale", kGain, kNaN, 1.0},
        {"scale 0 without a format", kLimit, 0.0, 1.0},
        {"a divisor of 0", kFilter, 2.0, 0.0},
        {"an infinite divisor", kFilter, 2.0, kInf},
    };
    for (const Case& c : cases) {
        for (bool perParameter : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (perParameter ? " per parameter" : " as blocks"));
            // Fresh copies for each run, so that d starts from 4, 6 and 10 whatever the previous
            // run wrote.
            GainRecord d, e;
            d.CopyFrom(drive);
            e.CopyFrom(drive);
            GainTransfer t(&params, &d, &e);
            t.scales[c.code] = c.scale;
            t.divisors[c.code] = c.divisor;
            e.SetGain(7.0);
            e.SetFilter(7.0);
            e.SetLimit(7.0);
            params.ClearLog();
            // Taken anew in each run, because earlier runs have changed the cache: the first one
            // sends the filter as 7 / 2 * 4 = 14.
            const double before = params.CachedNumber(c.code);
            // Per parameter the write reports the field; as blocks the
            // blocks' result stands.
            EXPECT_EQ(t.WriteToDrive(perParameter, false), !perParameter);
            for (const auto& call : params.Log())
                EXPECT_NE(call.code, c.code) << "operation " << call.operation;
            EXPECT_EQ(params.CachedNumber(c.code), before);
            const double dValue = c.code == kGain ? d.GetGain() : c.code == kFilter ? d.GetFilter() : d.GetLimit();
            const double eValue = c.code == kGain ? e.GetGain() : c.code == kFilter ? e.GetFilter() : e.GetLimit();
            EXPECT_EQ(dValue, c.code == kGain ? 4.0 : c.code == kFilter ? 6.0 : 10.0);
            EXPECT_EQ(eValue, 7.0);
            // The other fields went out.
            EXPECT_EQ(params.Calls(Op::kSetDouble).size(), 2u);
        }
    }
}

// The NaN stays in the edited record and the drive keeps 4.0. The result is false although no call
// was made, so the caller learns that an edit was not carried over.
TEST_F(TableTransferTest, AnEditedNaNIsNeverSent)
{
    edited.SetGain(kNaN);
    EXPECT_FALSE(transfer.WriteToDrive(true, false));
    EXPECT_TRUE(params.Log().empty());
    EXPECT_EQ(drive.GetGain(), 4.0);
    EXPECT_TRUE(std::isnan(edited.GetGain()));
    // It still counts as different.
    EXPECT_FALSE(edited.Equals(drive));
}

TEST_F(TableTransferTest, AReadStoresNothingThroughAScaleThatIsNotFinite)
{
    transfer.divisors[kFilter] = 0.0;
    // A changed server value makes the skipped store visible: with the usual divisor of 4, the 1.0
    // would have read as 0.5 instead of leaving 6.0 in place.
    params.Define(kFilter, 1.0);
    transfer.ReadIntoModel(0);
    EXPECT_EQ(drive.GetFilter(), 6.0);
    transfer.scales[kGain] = kInf;
    params.Define(kGain, 1.0);
    transfer.ReadIntoModel(0);
    EXPECT_EQ(drive.GetGain(), 4.0);
}

// The argument picks the record that is filled, and the result tells whether the two records
// differ afterwards. Reading 11.0 into the drive alone gives true; reading it into the edits as
// well gives false.
TEST_F(TableTransferTest, TheReadAnswersWhetherTheDriveNowDiffersFromTheEdits)
{
    EXPECT_FALSE(transfer.ReadIntoModel(0));
    params.Define(kLimit, 11.0);
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    EXPECT_EQ(edited.GetLimit(), 10.0);
    // Into the edited model: the records agree again.
    EXPECT_FALSE(transfer.ReadIntoModel(1));
    EXPECT_EQ(edited.GetLimit(), 11.0);
    EXPECT_EQ(transfer.GetSelectEdited(), 1);
    // From here the result is true even though the records agree.
    transfer.SetReadResult(TableTransfer::ReadResult::kAlways);
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    // A failed get keeps the field.
    params.Fail(kLimit, Op::kGetDouble);
    params.Define(kLimit, 99.0);
    params.Fail(kLimit, Op::kGetDouble);
    transfer.ReadIntoModel(0);
    EXPECT_EQ(drive.GetLimit(), 11.0);
}

TEST_F(TableTransferTest, TheRequestAsksForTheBlocks)
{
    EXPECT_TRUE(transfer.ReadFromDrive(true));
    const std::vector<std::pair<Op, int>> expected = {{Op::kRead, kBlock}, {Op::kRead, kSingle}};
    EXPECT_EQ(Trace(), expected);
    params.ClearLog();
    // The single code is requested last, so its failure has to reach the result after a block
    // request that succeeded.
    params.Fail(kSingle, Op::kRead);
    EXPECT_FALSE(transfer.ReadFromDrive(false));
    EXPECT_EQ(Trace(), expected);
}

// Range limits are the format's limits times the scale: -128 * 0.5 = -64, and a step of 0.5 / 256.
// Without a format the range comes back as zeros.
TEST_F(TableTransferTest, RangeValueAndRevert)
{
    double resolution = 0, minimum = 0, maximum = 0;
    transfer.GetRange(kGain, &resolution, &minimum, &maximum);
    EXPECT_EQ(resolution, 0.5 / 256);
    EXPECT_EQ(minimum, -64.0);
    EXPECT_EQ(maximum, 32767.0 / 512);
    transfer.GetRange(kLimit, &resolution, &minimum, &maximum);
    EXPECT_EQ(resolution, 0.0);
    EXPECT_EQ(maximum, 0.0);

    const FixedPointFormat* format = GetFixedPointFormat(true, 16, 8);
    EXPECT_EQ(transfer.GetFormat(kGain), format);
    EXPECT_EQ(transfer.GetFormat(kLimit), nullptr);
    edited.SetGain(1.2345);
    // The shown value comes from the edited record, 1.2345, and not from the 4.0 in the drive
    // record.
    EXPECT_EQ(transfer.GetValue(kGain, 10.0), format->QuantizeScaled(1.2345, 0.5, 10.0));
    // Guards the line above, which would also hold if both sides were 0.
    EXPECT_NE(transfer.GetValue(kGain, 10.0), 0.0);
    EXPECT_EQ(transfer.GetValue(kLimit, 1.0), 0.0);

    transfer.RevertEdits();
    EXPECT_EQ(edited.GetGain(), 4.0);
}

// The NaN makes the shared record unequal to itself, so comparing values would report a
// difference. The write succeeds without a call in both modes, even as blocks, where equal records
// would still be sent.
TEST_F(TableTransferTest, ATransferWhoseModelsShareTheirRecordsWritesNothing)
{
    GainRecord shared;
    shared.SetGain(kNaN);
    GainTransfer same(&params, &shared, &shared);
    EXPECT_TRUE(same.WriteToDrive(true, true));
    EXPECT_TRUE(same.WriteToDrive(false, true));
    EXPECT_TRUE(params.Log().empty());
}

// Fields are finished one at a time, so an exception on the gain's set leaves the mode updated and
// the gain and limit at their old drive values.
TEST_F(TableTransferTest, AComErrorPassesThroughAndLeavesTheModelsAsFarAsUpdated)
{
    edited.SetMode(6);
    edited.SetGain(1.0);
    edited.SetLimit(2.0);
    params.Throw(kGain, Op::kSetDouble, static_cast<long>(0x80004005L));
    EXPECT_THROW(transfer.WriteToDrive(true, false), qvx::com::_com_error);
    EXPECT_EQ(drive.GetMode(), 6);
    EXPECT_EQ(drive.GetGain(), 4.0);
    EXPECT_EQ(drive.GetLimit(), 10.0);
}

TEST_F(TableTransferTest, ThroughTheManager)
{
    // A table transfer made by the factory of its class; the classes it
    // depends on have no factory here.
    GainRecord d, e;
    TransferFactory factory;
    // The records are captured by reference, so d and e must outlive the transfers this makes; the
    // manager's inner scope sees to that.
    factory.create = [&](IParamTransfer* p, DriveModel*, DriveModel*) -> ClassTransfer* {
        return new GainTransfer(p, &d, &e);
    };
    // The factory for class 47 is registered outside the test, so the previous one is kept and put
    // back at the end.
    TransferFactory saved = SetTransferFactory(47, std::move(factory));
    // Counts the notifications and answers true to each question, so that the test can tell a
    // silent read from an announced one.
    struct Reads : ITransferSubscriber {
        bool ApproveChange(int) override { return true; }
        bool TransferWritten(int) override
        {
            ++written;
            return true;
        }
        bool TransferRead(int) override
        {
            ++read;
            return true;
        }
        int written = 0;
        int read = 0;
    } reads;
    {
        // Lives in its own block so that it is gone before the factory is restored and before the
        // subscriber and records are destroyed.
        TransferManager manager(&params, nullptr, nullptr);
        manager.Subscribe(&reads, {47});
        // Made, read and reverted; read again: nothing differs, nobody told.
        EXPECT_FALSE(manager.ReadTransfer(47, 0));
        // A read with argument 0 fills d, so the 4.0 in e shows that the manager reverted the
        // edits after the first read.
        EXPECT_EQ(e.GetGain(), 4.0);
        EXPECT_EQ(reads.read, 0);
        params.Define(kLimit, 12.0);
        EXPECT_TRUE(manager.ReadTransfer(47, 0));
        EXPECT_EQ(reads.read, 1);
        // Copies the new limit of 12.0 into the edits, so that the 3.0 set next is the one
        // difference and kLimit the one code sent.
        manager.RevertTransfer(47);
        e.SetLimit(3.0);
        params.ClearLog();
        EXPECT_TRUE(manager.WriteTransfer(47, true, true));
        EXPECT_EQ(params.Sent(), std::vector<int>{kLimit});
        EXPECT_EQ(reads.written, 1);
        EXPECT_EQ(manager.GetScale(47, kGain), 0.5);
        manager.Unsubscribe(&reads, nullptr);
    }
    SetTransferFactory(47, std::move(saved));
}

}  // namespace
