// The data editor root: the modified flag and what it tells, the notice and
// error texts, the choice helpers and the connection query.

#include <gtest/gtest.h>

#include <climits>

#include "EditingFixture.h"
#include "FakePellix.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/editing/QVXDataEditor.h"

namespace editing_test {
namespace {

// An editor with one enumerated field (1) whose value is `current`.
class ChoiceEditor : public QVXDataEditor {
public:
    // Refuses every field but 1 and then leaves value untouched, so a caller has to look at the
    // result before using it.
    bool GetEnum(int field, int& value) override
    {
        if (field != 1) {
            return false;
        }
        value = current;
        return true;
    }
    // Unlike GetEnum, a refused field still writes its output: out is emptied and false is
    // returned.
    bool GetEnumEntries(int field, EnumEntries& out) override
    {
        out = field == 1 ? entries : EnumEntries{};
        return field == 1;
    }
    void OnModified() override { ++modifiedHooks; }
    int current = 0;
    // Value 2 stands in the list twice, so a lookup by value has two candidates and the test can
    // tell the first from the last.
    EnumEntries entries{{1, "One"}, {2, "Two"}, {2, "Second two"}};
    int modifiedHooks = 0;
};

// One row of the table: the first four flags set the editor up, modified is the argument of the
// call under test, and the rest is what that call has to leave behind.
struct ModifiedCase {
    const char* name;
    bool suspended;
    bool detached;
    bool window;
    bool startModified;
    bool modified;
    std::vector<RecordingWindow::Message> sent;
    int projectMarks;
    int hooks;
    bool isModified;
};

TEST(DataEditor, SetModifiedTellsTheWindowAndTheProjectAsTheFlagsSay)
{
    const RecordingWindow::Message changed{WM_DATA_CHANGED, 1, 0};
    // Suspended rows expect nothing to change, not even the flag. Detached still tells the window
    // but marks no project and runs no hook. A bound window hears nothing when the flag is
    // cleared, and a missing window does not stop the project mark.
    const ModifiedCase cases[] = {
        {"suspended", true, false, true, false, true, {}, 0, 0, false},
        {"suspended keeps a set flag", true, false, true, true, false, {}, 0, 0, true},
        {"detached", false, true, true, false, true, {changed}, 0, 0, true},
        {"clear", false, false, true, true, false, {}, 0, 0, false},
        {"no window", false, false, false, false, true, {}, 1, 1, true},
        {"bound", false, false, true, false, true, {changed}, 1, 1, true},
    };
    for (const ModifiedCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingServices services;
        RecordingWindow window;
        ChoiceEditor editor;
        // The flag is preset before a window is bound or the editor suspended, because a suspended
        // editor would not take it. That first call marks the project and runs the hook, as the
        // "no window" row shows, so both counters go back to 0 and only the second call is
        // measured.
        if (c.startModified) {
            editor.SetModified(true);
            services.projectMarks = 0;
            editor.modifiedHooks = 0;
        }
        if (c.window) {
            editor.SetWindow(&window);
        }
        if (c.detached) {
            editor.SetDetached();
        }
        editor.SetSuspended(c.suspended);
        editor.SetModified(c.modified);
        EXPECT_EQ(window.messages, c.sent);
        EXPECT_EQ(services.projectMarks, c.projectMarks);
        EXPECT_EQ(editor.modifiedHooks, c.hooks);
        EXPECT_EQ(editor.IsModified(), c.isModified);
    }
}

// The message carries 0 where a set flag sends 1, and it is expected although nothing was modified
// beforehand. Revert itself answers false.
TEST(DataEditor, RevertByDefaultDropsTheWindowsPendingMark)
{
    RecordingWindow window;
    QVXDataEditor editor;
    editor.SetWindow(&window);
    EXPECT_FALSE(editor.Revert());
    EXPECT_EQ(window.messages, (std::vector<RecordingWindow::Message>{{WM_DATA_CHANGED, 0, 0}}));
}

TEST(DataEditor, NoticeAndErrorAreEmptiedWhenTaken)
{
    QVXDataEditor editor;
    // Starting from "old" proves that taking an absent notice overwrites the caller's string
    // instead of leaving it alone.
    std::string text = "old";
    editor.TakeNotice(text);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(editor.HasNotice());
    editor.SetNotice("Inactive Temperature was adjusted.");
    EXPECT_TRUE(editor.HasNotice());
    editor.TakeNotice(text);
    EXPECT_EQ(text, "Inactive Temperature was adjusted.");
    EXPECT_FALSE(editor.HasNotice());
    editor.SetError("Scaling cannot be zero.");
    editor.TakeError(text);
    EXPECT_EQ(text, "Scaling cannot be zero.");
    // Reading again after TakeError shows that the take emptied the stored error.
    editor.GetError(text);
    EXPECT_EQ(text, "");
}

TEST(DataEditor, EnumTextIsTheFirstEntryCarryingTheValue)
{
    ChoiceEditor editor;
    std::string text = "unchanged";
    // No entry carries 3, so the lookup fails and the text keeps its old content. Field 5 fails
    // later because GetEnum refuses it.
    editor.current = 3;
    EXPECT_FALSE(editor.GetEnumText(1, text));
    EXPECT_EQ(text, "unchanged");
    editor.current = 2;
    EXPECT_TRUE(editor.GetEnumText(1, text));
    EXPECT_EQ(text, "Two");
    EXPECT_FALSE(editor.GetEnumText(5, text));
}

TEST(DataEditor, ChoiceHelpers)
{
    // Sorting returns the values alone, ascending and with duplicates kept: 5 is given twice and
    // comes back twice.
    EXPECT_TRUE(SortEnumValues({}).empty());
    EXPECT_EQ(SortEnumValues({{5, "a"}, {-1, "b"}, {INT_MAX, "c"}, {5, "d"}, {0, "e"}}),
              (std::vector<int>{-1, 0, 5, 5, INT_MAX}));
    // The match is exact in case: "ramp" finds 7 and skips 4. "Ramp" fits both 4 and 9, and the
    // earlier entry wins.
    const QVXDataEditor::EnumEntries entries{{4, "Ramp"}, {7, "ramp"}, {9, "Ramp"}};
    int value = -1;
    EXPECT_TRUE(FindEnumValueByText(entries, "ramp", value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(FindEnumValueByText(entries, "Ramp", value));
    EXPECT_EQ(value, 4);
    // Set back to -1 so that a failed search is seen to leave value as it was.
    value = -1;
    EXPECT_FALSE(FindEnumValueByText(entries, "RAMP", value));
    EXPECT_EQ(value, -1);
}

TEST(DataEditor, OnlyStatusOneIsConnected)
{
    QVXDataEditor editor;
    {
        // No services, then services without a server: not connected.
        EXPECT_FALSE(editor.IsDriveConnected());
        RecordingServices services;
        EXPECT_FALSE(editor.IsDriveConnected());
    }
    struct Case {
        int64_t status;
        HRESULT hr;
        bool connected;
    };
    // The last row pairs the connected status with a failing HRESULT, so the status counts only
    // when the call itself succeeded.
    for (const Case c : {Case{0, S_OK, false}, Case{1, S_OK, true}, Case{2, S_OK, false}, Case{1, E_FAIL, false}}) {
        SCOPED_TRACE(c.status);
        RecordingServices services;
        // Each round puts a fresh fake into services.pellix, which is what makes the downcast
        // below valid.
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&services.pellix)));
        FakePellix::Answer answer;
        answer.result = c.status;
        answer.hr = c.hr;
        static_cast<FakePellix*>(services.pellix.p)->SetAnswer("GetConnectionStatus", answer);
        EXPECT_EQ(editor.IsDriveConnected(), c.connected);
    }
}

}  // namespace
}  // namespace editing_test
