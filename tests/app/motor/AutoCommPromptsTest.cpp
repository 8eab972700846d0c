// The worker's windows on the user-interface thread: the at-rest prompt the
// worker waits for (answered by OK, or ended by the run's stop and closed by
// the run), and the error message shown once, on the user-interface thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/connection/DriveResetDialog.h"
#include "app/motor/AutoCommPrompts.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedMessageBox.h"

namespace {

using namespace qvx_motor;

void EnsureQt()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_app_motor_autocomm_prompts";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Runs the user-interface thread's events until `done` holds (at most 10 s).
bool Pump(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

TEST(AutoCommPrompts, TheWorkerWaitsForOkOnTheUserInterfaceThread)
{
    EnsureQt();
    AutoCommStopToken stop;
    AutoCommPrompts prompts(stop);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        prompts.AskAtRest();
        returned = true;
    });
    ASSERT_TRUE(Pump([&] { return prompts.IsOpen(); }));
    CDialog& prompt = OkToContinueDialog();
    EXPECT_TRUE(prompt.IsWindowVisible());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(returned);  // still waiting for the answer
    prompt.EndDialog(IDOK);  // the user's OK
    EXPECT_TRUE(Pump([&] { return returned.load(); }));
    worker.join();
    EXPECT_FALSE(prompts.IsOpen());
}

TEST(AutoCommPrompts, AStopEndsTheWaitAndTheRunClosesThePrompt)
{
    EnsureQt();
    AutoCommStopToken stop;
    AutoCommPrompts prompts(stop);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        prompts.AskAtRest();
        returned = true;
    });
    ASSERT_TRUE(Pump([&] { return prompts.IsOpen(); }));
    stop.Stop();  // the progress dialog's Cancel, usable while the prompt is open
    EXPECT_TRUE(Pump([&] { return returned.load(); }));
    worker.join();
    prompts.Close();
    EXPECT_FALSE(OkToContinueDialog().IsWindowVisible());
    EXPECT_FALSE(prompts.IsOpen());
}

TEST(AutoCommPrompts, TheErrorIsShownOnceOnTheUserInterfaceThread)
{
    EnsureQt();
    auto boxes = std::make_shared<ScriptedMessageBox>();
    SetMessageBoxService(boxes);
    AutoCommStopToken stop;
    AutoCommPrompts prompts(stop);
    std::thread worker([&] { prompts.ShowError(kAutoCommErrorText); });
    worker.join();
    EXPECT_TRUE(boxes->ShownBoxes().empty());  // not on the worker's thread
    EXPECT_TRUE(Pump([&] { return !boxes->ShownBoxes().empty(); }));
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, kAutoCommErrorText);
    SetMessageBoxService(nullptr);
}

// The progress dialog runs application-modal while the prompt shows: the
// prompt must take the user's input, so it is a window of that dialog, and it
// outlives the dialog when the run's cancel ends the dialog first.
TEST(AutoCommPrompts, ThePromptAnswersWhileTheProgressDialogRunsModally)
{
    EnsureQt();
    AutoCommStopToken stop;
    AutoCommPrompts prompts(stop);
    auto* progress = new QDialog();
    progress->setWindowModality(Qt::ApplicationModal);
    progress->show();
    ASSERT_TRUE(Pump([&] { return QApplication::activeModalWidget() == progress; }));
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        prompts.AskAtRest();
        returned = true;
    });
    ASSERT_TRUE(Pump([&] { return prompts.IsOpen(); }));
    CDialog& prompt = OkToContinueDialog();
    QPointer<QWidget> window = prompt.GetWidget();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->parentWidget(), progress) << "an application-modal dialog blocks every other window";
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(prompt.IsWindowVisible());
    // The dialog ends first (the run's cancel): the prompt stays, on its own.
    progress->hide();
    delete progress;
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(prompt.IsWindowVisible());
    EXPECT_FALSE(returned);
    prompt.EndDialog(IDOK);
    EXPECT_TRUE(Pump([&] { return returned.load(); }));
    worker.join();
    EXPECT_FALSE(prompts.IsOpen());
}

}  // namespace
