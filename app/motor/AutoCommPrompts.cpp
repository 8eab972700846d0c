#include "app/motor/AutoCommPrompts.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <chrono>

#include "app/connection/DriveResetDialog.h"
#include "app/resources/DriveInfoResources.h"
#include "platform/ui/MessageBoxService.h"

namespace qvx_motor {

// What the worker and the user-interface thread share; it outlives a
// posted call that runs after the prompts went.
struct AutoCommPrompts::Shared {
    std::function<CDialog&()> prompt;
    std::mutex lock;
    std::condition_variable changed;
    bool answered = false;
    bool open = false;        // user-interface thread only
    QTimer* watch = nullptr;  // user-interface thread only
    bool gone = false;

    void Answer()
    {
        {
            std::lock_guard guard(lock);
            answered = true;
        }
        changed.notify_all();
    }
    // User-interface thread.
    void EndWatch()
    {
        if (watch != nullptr) {
            watch->stop();
            watch->deleteLater();
            watch = nullptr;
        }
        open = false;
    }
};

AutoCommPrompts::AutoCommPrompts(const AutoCommStopToken& stop, std::function<CDialog&()> prompt)
    : stop_(stop),
      shared_(std::make_shared<Shared>())
{
    shared_->prompt = prompt ? std::move(prompt) : []() -> CDialog& { return OkToContinueDialog(); };
}

AutoCommPrompts::~AutoCommPrompts()
{
    std::lock_guard guard(shared_->lock);
    shared_->gone = true;
}

void AutoCommPrompts::AskAtRest()
{
    {
        std::lock_guard guard(shared_->lock);
        shared_->answered = false;
    }
    std::shared_ptr<Shared> shared = shared_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [shared] {
            {
                std::lock_guard guard(shared->lock);
                if (shared->gone || shared->answered)
                    return;
            }
            CDialog& dialog = shared->prompt();
            if (dialog.GetSafeHwnd() == nullptr)
                dialog.Create(kv_resources::IDD_OK_TO_CONTINUE, nullptr);
            dialog.ShowWindow(SW_SHOW);
            shared->open = true;
            // The prompt is answered when the user's OK hides it.
            shared->watch = new QTimer();
            QObject::connect(shared->watch, &QTimer::timeout, [shared] {
                if (shared->open && !shared->prompt().IsWindowVisible()) {
                    shared->EndWatch();
                    shared->Answer();
                }
            });
            shared->watch->start(50);
        },
        Qt::QueuedConnection);
    std::unique_lock guard(shared_->lock);
    while (!shared_->answered && !stop_.Stopped())
        shared_->changed.wait_for(guard, std::chrono::milliseconds(10));
}

void AutoCommPrompts::ShowError(const std::string& text)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text] { AfxMessageBox(text, MB_OK); }, Qt::QueuedConnection);
}

void AutoCommPrompts::Close()
{
    if (shared_->open) {
        CDialog& dialog = shared_->prompt();
        if (dialog.IsWindowVisible())
            dialog.EndDialog(0);
    }
    shared_->EndWatch();
    shared_->Answer();
}

bool AutoCommPrompts::IsOpen() const
{
    return shared_->open;
}

}  // namespace qvx_motor
