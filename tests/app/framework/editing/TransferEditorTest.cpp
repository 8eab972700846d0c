// The transfer editor on the real TransferManager: the range check and its
// message, and the shared steps of the commit protocol.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "EditingFixture.h"
#include "app/framework/editing/TransferEditor.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/transfer/ClassTransfer.h"
#include "app/model/transfer/ITransferSubscriber.h"
#include "app/model/transfer/TransferFactory.h"
#include "app/model/transfer/TransferManager.h"
#include "fakes/TestTransfers.h"

namespace editing_test {
namespace {

constexpr int kRangeClass = 7;
// A class for which the range check finds no transfer; its bounds then count as 0 and 0.
constexpr int kNoTransferClass = 20;

// The member order matters, because the cases fill it by position: {1, 0, 10} is resolution 1 and
// bounds 0 to 10.
struct Range {
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// A transfer whose one parameter (code 101) has the range the test sets.
class RangeTransfer : public qvx_drive::ClassTransfer {
public:
    // Keeps a pointer to the range and not a copy, so a test can change the range after the
    // transfer has been created.
    RangeTransfer(qvx_drive::IParamTransfer* p, qvx_drive::DriveModel* d, qvx_drive::DriveModel* e, const Range* range)
        : ClassTransfer(p, d, e),
          m_range(range)
    {
    }
    bool WriteToDrive(bool, bool) override { return true; }
    bool ReadIntoModel(int) override { return false; }
    bool ReadFromDrive(bool) override { return true; }
    void RevertEdits() override {}
    // Codes other than 101 get zeros in all three outputs, so no output is left unset.
    void GetRange(int code, double* resolution, double* minimum, double* maximum) override
    {
        *resolution = code == 101 ? m_range->resolution : 0.0;
        *minimum = code == 101 ? m_range->minimum : 0.0;
        *maximum = code == 101 ? m_range->maximum : 0.0;
    }

private:
    const Range* m_range;
};

// Field 1 is parameter 101 of `cls`, labelled Scale; field 2 is an integer
// field whose GetInt fails; other fields are unknown.
class ScaleEditor : public TransferEditor {
public:
    using TransferEditor::TransferEditor;
    int GetTransferId(int) override { return cls; }
    // Only field 1 is translated; other fields pass through as their own number, which has no
    // range here.
    int MapFieldToCode(int field) override { return field == 1 ? 101 : field; }
    bool GetFieldLabel(int, std::string& text) override
    {
        text = "Scale";
        return true;
    }
    bool GetFieldUnits(int, std::string& text) override
    {
        text = units;
        return true;
    }
    // Hands out the displayed form of the value, so a check that starts from the field has to
    // convert it back. For other fields the output stays untouched.
    bool GetDouble(int field, double& out) override
    {
        if (field != 1) {
            return false;
        }
        out = ToDisplay(field, value);
        return true;
    }
    bool GetInt(int, int&) override { return false; }
    // With negate set, both conversions flip the sign and so undo each other. This also turns the
    // lower bound into the larger displayed number.
    double ToDisplay(int field, double v) override { return negate ? -v : TransferEditor::ToDisplay(field, v); }
    double FromDisplay(int field, double v) override { return negate ? -v : TransferEditor::FromDisplay(field, v); }

    int cls = kRangeClass;
    std::string units = "mV";
    bool negate = false;
    // Held in engineering units, before conversion for display.
    double value = 0.0;
};

class TransferEditorTest : public ::testing::Test {
protected:
    // The factory table is shared beyond this fixture, so the previous entry is kept and put back
    // in TearDown.
    void SetUp() override
    {
        m_previous = qvx_drive::SetTransferFactory(
            kRangeClass, {[this](qvx_drive::IParamTransfer* p, qvx_drive::DriveModel* d, qvx_drive::DriveModel* e) {
                              return new RangeTransfer(p, d, e, &range);
                          },
                          {}});
    }
    void TearDown() override { qvx_drive::SetTransferFactory(kRangeClass, m_previous); }

    // Declared before the manager, so it is still there while the manager and the transfers
    // pointing at it are torn down.
    Range range;
    // Built before SetUp installs the factory, so the tests rely on the transfer being created
    // later, when a range is first asked for.
    qvx_drive::TransferManager manager{nullptr, qvx_drive::GetDriveModel(nullptr, 0),
                                       qvx_drive::GetDriveModel(nullptr, 1)};

private:
    qvx_drive::TransferFactory m_previous;
};

// Checks each range twice, once with a value passed in and once with the field's own value, and
// expects the same verdict and message both ways.
TEST_F(TransferEditorTest, RangeMessages)
{
    struct Case {
        const char* name;
        Range range;
        std::function<void(ScaleEditor&)> arrange;
        double value;  // engineering units
        bool accepted;
        const char* error;
    };
    // Bounds are printed with six digits. 1.0000005 prints as 1, which is itself not allowed, so
    // the sign becomes "<"; 2.9999995 prints as 3 likewise. 0.1234567 prints as 0.123457, which
    // lies inside the range, so "<=" stays. A NaN fails no comparison and passes.
    const Case cases[] = {
        {"upper bound allowed", {1, 0, 10}, {}, 10, true, ""},
        {"above", {1, 0, 10}, {}, 10.0001, false, "Allowed range is 0 <= Scale <= 10 mV."},
        {"below", {1, 0, 10}, {}, -0.5, false, "Allowed range is 0 <= Scale <= 10 mV."},
        {"not a number passes", {1, 0, 10}, {}, std::nan(""), true, ""},
        {"shortened low bound", {0.000001, 1.0000005, 2}, {}, 0.5, false, "Allowed range is 1 < Scale <= 2 mV."},
        {"six digits", {1, 0.1234567, 2}, {}, -1, false, "Allowed range is 0.123457 <= Scale <= 2 mV."},
        {"shortened high bound", {0.000001, 0, 2.9999995}, {}, 3, false, "Allowed range is 0 <= Scale < 3 mV."},
        {"large bounds", {1, -1e7, 1e7}, {}, 2e7, false, "Allowed range is -1e+7 <= Scale <= 1e+7 mV."},
        {"reversed by the display",
         {1, -5, 5},
         [](ScaleEditor& e) { e.negate = true; },
         6,
         false,
         "Allowed range is -5 <= Scale <= 5 mV."},
        {"no units",
         {1, 0, 10},
         [](ScaleEditor& e) { e.units.clear(); },
         11,
         false,
         "Allowed range is 0 <= Scale <= 10."},
        {"no transfer",
         {1, 0, 10},
         [](ScaleEditor& e) { e.cls = kNoTransferClass; },
         0.001,
         false,
         "Allowed range is 0 <= Scale <= 0 mV."},
        {"no transfer, zero", {1, 0, 10}, [](ScaleEditor& e) { e.cls = kNoTransferClass; }, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The transfer reads this member through its pointer, so the assignment must come before
        // the check.
        range = c.range;
        ScaleEditor editor(nullptr, &manager);
        // Calling an empty std::function throws, and most cases have none.
        if (c.arrange) {
            c.arrange(editor);
        }
        EXPECT_EQ(editor.CheckValueInRange(1, c.value), c.accepted);
        std::string error;
        editor.TakeError(error);
        EXPECT_EQ(error, c.error);
        // The same through the field's own value (shown, then converted back).
        editor.value = c.value;
        // Goes through GetDouble and FromDisplay; in the negated case 6 is shown as -6 and
        // converted back to 6.
        EXPECT_EQ(editor.CheckDoubleRange(1), c.accepted);
        editor.TakeError(error);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(TransferEditorTest, FieldRangeIsTheDisplayedBoundsAndFailsForUnknownFields)
{
    range = {1, -5, 5};
    ScaleEditor editor(nullptr, &manager);
    editor.negate = true;
    // 99 is a marker that neither bound can produce, so a later 99 proves that the output was not
    // written.
    double minimum = 99;
    double maximum = 99;
    ASSERT_TRUE(editor.GetFieldRange(1, minimum, maximum));
    EXPECT_EQ(minimum, 5);  // not reordered
    EXPECT_EQ(maximum, -5);
    minimum = maximum = 99;
    EXPECT_FALSE(editor.GetFieldRange(9, minimum, maximum));
    EXPECT_EQ(minimum, 99);

    std::string error;
    editor.SetError("kept");
    // The integer cannot be read, so the check fails without a message of its own and the earlier
    // error stays in place, as it does for unknown field 9 below.
    EXPECT_FALSE(editor.CheckIntRange(2));
    EXPECT_FALSE(editor.CheckDoubleRange(9));
    editor.TakeError(error);
    EXPECT_EQ(error, "kept");
    EXPECT_FALSE(editor.CheckIntRange(9));
    // Empty because the previous TakeError removed the text, and the failed check added none.
    editor.TakeError(error);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(editor.IsConnected());  // no adapter: no drive
}

// An editor of two classes that follows the commit protocol with the
// editor's shared steps.
class TwoClassEditor : public TransferEditor {
public:
    using TransferEditor::TransferEditor;
    // Makes sure that both classes have their transfers before the other steps use them.
    bool Open() override
    {
        EnsureTransfers({first, second});
        return true;
    }
    int GetTransferId(int field) override { return field == 1 ? first : second; }
    // Asks about the second class only, which is why the test's subscriber listens to 47.
    bool Validate() override { return transferManager->ApproveChange(second); }
    bool Apply() override { return WriteTransfers({first, second}); }
    void Cancel() override { RevertTransfers({first, second}); }
    // Reloads the first class only, so no read of 47 is expected.
    bool Reload() override { return ReloadTransfer(first); }
    int first = 11;
    int second = 47;
};

// A subscriber whose approval the test can switch; it accepts written and read notices regardless.
class Veto : public qvx_drive::ITransferSubscriber {
public:
    bool ApproveChange(int) override { return approve; }
    bool TransferWritten(int) override { return true; }
    bool TransferRead(int) override { return true; }
    bool approve = true;
};

// Walks one editor through the whole protocol and reads the recorded events after each step. The
// event list is cleared before a step, so each comparison covers that step alone.
TEST(TransferEditorProtocol, OpenValidateApplyCancelAndReloadByClass)
{
    using qvx_test::TransferEvent;
    // Declared before the manager, so the recording is in place when transfers are created and
    // lasts until the manager is gone.
    qvx_test::ScopedRecordingTransfers transfers;
    qvx_drive::TransferManager manager{nullptr, qvx_drive::GetDriveModel(nullptr, 0),
                                       qvx_drive::GetDriveModel(nullptr, 1)};
    TwoClassEditor editor(nullptr, &manager);
    EXPECT_TRUE(editor.Open());
    EXPECT_NE(manager.FindTransfer(11), nullptr);
    EXPECT_NE(manager.FindTransfer(47), nullptr);

    auto* veto = new Veto;  // the manager deletes its subscribers
    manager.Subscribe(veto, {47});
    EXPECT_TRUE(editor.Validate());
    // The pointer stays usable while the manager lives, so the answer can change after
    // subscribing.
    veto->approve = false;
    EXPECT_FALSE(editor.Validate());

    transfers.events.clear();
    EXPECT_TRUE(editor.Apply());
    EXPECT_EQ(transfers.Of('W'), (std::vector<TransferEvent>{{'W', 11, 0}, {'W', 47, 0}}));

    transfers.events.clear();
    // Class 11 is written first and fails, so the write stops there and 47 gets no event.
    transfers.answers[11].write = false;
    EXPECT_FALSE(editor.Apply());
    EXPECT_EQ(transfers.Of('W'), (std::vector<TransferEvent>{{'W', 11, 0}}));

    transfers.events.clear();
    // Reverting covers both classes, even though the last apply stopped at the first.
    editor.Cancel();
    EXPECT_EQ(transfers.Of('V'), (std::vector<TransferEvent>{{'V', 11, 0}, {'V', 47, 0}}));

    transfers.events.clear();
    transfers.answers[11].read = true;
    EXPECT_TRUE(editor.Reload());
    // One reload reads class 11 twice, with 0 and then 1, and makes one request. The two kinds of
    // event are compared separately, so their order relative to each other is not checked.
    EXPECT_EQ(transfers.Of('R'), (std::vector<TransferEvent>{{'R', 11, 0}, {'R', 11, 1}}));
    EXPECT_EQ(transfers.Of('Q'), (std::vector<TransferEvent>{{'Q', 11, 0}}));
    // A refused request is enough to fail the reload, although reading would still succeed.
    transfers.answers[11].request = false;
    EXPECT_FALSE(editor.Reload());
}

}  // namespace
}  // namespace editing_test
