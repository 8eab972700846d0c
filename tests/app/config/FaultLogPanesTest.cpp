// The fault log panes of the main window on the fake server, offscreen: the
// counters listed and sorted, the counter export's header, lines and file
// name, and an export that cannot be written, which reports and leaves no
// file behind; the help topic of the panes.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "app/config/FaultLogActivityForm.h"
#include "app/config/FaultLogCounterForm.h"
#include "platform/ui/FileDialogService.h"
#include "platform/ui/ScriptedFileDialog.h"

namespace shell_test {
namespace {

constexpr int64_t kRunTimeCode = 0x38003C;

class FaultLogPanesTest : public ServicesTest {
protected:
    std::unique_ptr<TestApp> StartWithCounters()
    {
        auto app = StartWithServer();
        FakePellix* fake = Fake();
        EXPECT_NE(fake, nullptr);
        // User Positive Limit 3, User Negative Limit 12, Motor Over Speed 7.
        fake->SetAnswer("GetParameterValueInt", 0x380014, ValueAnswer(3));
        fake->SetAnswer("GetParameterValueInt", 0x380015, ValueAnswer(12));
        fake->SetAnswer("GetParameterValueInt", 0x380022, ValueAnswer(7));
        fake->SetAnswer("GetParameterValueLongLong", kRunTimeCode, ValueAnswer(90'061'000));
        return app;
    }
    static std::string Read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll().toStdString();
    }
    ScriptedFileDialog& Files() { return dynamic_cast<ScriptedFileDialog&>(GetFileDialogService()); }
    QTemporaryDir folder;
};

struct Directions {
    Directions() { Reset(); }
    ~Directions() { Reset(); }
    static void Reset()
    {
        for (int column : {0, 1}) {
            CFaultLogCounterForm::SetDescending(column, false);
            CFaultLogActivityForm::SetDescending(column, false);
        }
    }
};

std::vector<std::pair<std::string, int>> Shown(CFaultLogCounterForm& pane)
{
    std::vector<std::pair<std::string, int>> rows;
    CListCtrl& list = pane.GetList();
    for (int i = 0; i < list.GetItemCount(); ++i)
        rows.emplace_back(list.GetItemText(i, 0), std::stoi(list.GetItemText(i, 1)));
    return rows;
}

TEST_F(FaultLogPanesTest, CountersAreListedSortedAndExportedInEventOrder)
{
    Directions directions;
    auto app = StartWithCounters();
    CFaultLogCounterForm& pane = app->Frame()->GetEventCountersPane();
    pane.ReadCounters();
    CListCtrl& list = pane.GetList();
    // Every counted event, by name.
    EXPECT_EQ(list.GetItemCount(), 48);
    EXPECT_EQ(list.GetItemText(0, 0), "At Command");
    const auto byName = Shown(pane);
    EXPECT_TRUE(std::is_sorted(byName.begin(), byName.end()));

    // The first click on "Count" puts the highest first, the second the lowest.
    pane.ClickColumn(1);
    auto rows = Shown(pane);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::pair<std::string, int>{"User Negative Limit", 12}));
    EXPECT_EQ(rows[1], (std::pair<std::string, int>{"Motor Over Speed", 7}));
    EXPECT_EQ(rows[2], (std::pair<std::string, int>{"User Positive Limit", 3}));
    pane.ClickColumn(1);
    rows = Shown(pane);
    EXPECT_EQ(rows.back(), (std::pair<std::string, int>{"User Negative Limit", 12}));
    EXPECT_EQ(rows.front().second, 0);
    EXPECT_EQ(static_cast<int>(list.GetItemData(list.GetItemCount() - 1)), 4);

    // "log" is written as "log.txt"; the lines follow the event numbers.
    ASSERT_TRUE(folder.isValid());
    Files().Answer(folder.filePath("log").toStdString());
    pane.Export();
    ASSERT_EQ(Files().FileRequests().size(), 1u);
    const FileDialogRequest& request = Files().FileRequests()[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.defaultExt, "txt");
    EXPECT_EQ(request.filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(request.flags & (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    const std::string text = Read(folder.filePath("log.txt"));
    const std::string header = "Total Run Time: 1 Days, 1 Hours, 1 Minutes, 1 Seconds\n\n";
    ASSERT_NE(text.find(header), std::string::npos) << text;
    const std::string body = text.substr(text.find(header) + header.size());
    EXPECT_EQ(body.find("Software Disable = 0\nUser Disable = 0\nUser Positive Limit = 3\nUser Negative Limit = 12\n"),
              0u);
    EXPECT_NE(body.find("Motor Over Speed = 7\n"), std::string::npos);
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 48);
    EXPECT_EQ(text[2], '/');
    EXPECT_EQ(text[5], '/');
    EXPECT_EQ(text[11], ':');

    // A run time that is not answered in time leaves its text empty;
    // "log.csv" keeps its name.
    Fake()->SetAnswer("MessageVerifiedSentStatus", ResultAnswer(0, 0));
    Files().Answer(folder.filePath("log.csv").toStdString());
    pane.Export();
    const std::string late = Read(folder.filePath("log.csv"));
    ASSERT_GE(late.size(), 20u);
    EXPECT_EQ(late.substr(17, 3), " \n\n");
    EXPECT_EQ(late.find("Total Run Time"), std::string::npos);

    // Cancelled: nothing written, nothing said.
    Files().Answer(std::nullopt);
    pane.Export();
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

TEST_F(FaultLogPanesTest, AnExportThatCannotBeWrittenReportsWhyAndLeavesNoFile)
{
    const std::string kKept = "A file already there under its name was kept as it was.";
    auto app = StartWithCounters();
    CFaultLogCounterForm& counters = app->Frame()->GetEventCountersPane();
    CFaultLogActivityForm& activity = app->Frame()->GetCriticalEventsPane();
    counters.ReadCounters();
    ASSERT_TRUE(folder.isValid());
    // "log.txt" is a folder: the text cannot take its place.
    ASSERT_TRUE(QDir(folder.path()).mkdir("log.txt"));
    const struct {
        const char* name;
        std::function<void()> exportList;
        const char* message;
    } rows[] = {
        {"counters", [&] { counters.Export(); }, "Failed to open event counter export file."},
        {"activity", [&] { activity.Export(); }, "Failed to open event activity export file."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = boxes->ShownBoxes().size();
        Files().Answer(folder.filePath("log").toStdString());
        row.exportList();
        ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
        // What failed, why (the system's words), and that nothing was lost.
        const std::string text = boxes->ShownBoxes().back().text;
        EXPECT_EQ(text.rfind(row.message, 0), 0u) << text;
        EXPECT_NE(text.find(std::strerror(EISDIR)), std::string::npos) << text;
        EXPECT_NE(text.find(kKept), std::string::npos) << text;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"log.txt"});
        EXPECT_TRUE(QFileInfo(folder.filePath("log.txt")).isDir());
    }
    // A folder that does not exist.
    Files().Answer(folder.filePath("missing/log").toStdString());
    counters.Export();
    const std::string text = boxes->ShownBoxes().back().text;
    EXPECT_EQ(text.rfind("Failed to open event counter export file.", 0), 0u) << text;
    EXPECT_NE(text.find(std::strerror(ENOENT)), std::string::npos) << text;
    app->ExitInstance();
}

// The drive does not take the first page's selection: no page is read (the
// words the server holds would be another page's) and the user is told.
TEST_F(FaultLogPanesTest, APageTheDriveDidNotSelectIsNeverRead)
{
    auto app = StartWithServer();
    CFaultLogActivityForm& pane = app->Frame()->GetCriticalEventsPane();
    pane.ShowPane(TRUE, FALSE, TRUE);
    pane.SuspendDriveData();
    Fake()->SetAnswer("WriteParameterVerifiedToDrive", 0x390000, ResultAnswer(0));
    Fake()->ClearCalls();
    const std::size_t before = boxes->ShownBoxes().size();
    // Resuming online reads the log.
    pane.ResumeDriveData(true);
    ASSERT_TRUE(pane.IsOnline());
    EXPECT_TRUE(Fake()->CallTexts({"ReadParameterVerifiedFromDrive"}).empty());
    ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
    EXPECT_EQ(boxes->ShownBoxes().back().text, "The drive did not answer the read of the event activity log.");
    app->ExitInstance();
}

TEST_F(FaultLogPanesTest, TheActivityPaneReadsNothingWhileSuspended)
{
    auto app = StartWithServer();
    CFaultLogActivityForm& pane = app->Frame()->GetCriticalEventsPane();
    pane.SuspendDriveData();
    Fake()->ClearCalls();
    pane.ReadLog();
    EXPECT_TRUE(Fake()->Calls().empty());
    EXPECT_FALSE(pane.IsOnline());
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
