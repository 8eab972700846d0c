#include "app/motor/AutoCommPrompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include "app/connection/DriveResetDialog.h"
#include "app/resources/DriveInfoResources.h"
#include "platform/ui/MessageBoxService.h"

namespace qvx_motor {

namespace {

// Gives the prompt back its own place among the windows (the parent it had),
// keeping it shown when it was.
void ReturnPrompt(QWidget* prompt, QWidget* host, QWidget* home)
{
    if (prompt == nullptr || host == nullptr || prompt->parentWidget() != host)
        return;
    const bool shown = prompt->isVisible();
    prompt->setParent(home, prompt->windowFlags());
    if (shown)
        prompt->show();
}

// Whether `window` is `host` or one of its windows (at any depth).
bool IsWindowOf(const QWidget* host, const QWidget* window)
{
    for (const QWidget* w = window; w != nullptr; w = w->parentWidget()) {
        if (w == host)
            return true;
    }
    return false;
}

// While the run's progress dialog runs modally it takes the input of every
// window but its own: the prompt shows as a window of that dialog, so that
// the user can answer it, and goes back to where it was before the dialog
// hides (a dialog's windows go with it).
class PromptHost : public QObject {
public:
    PromptHost(QWidget* host, QWidget* prompt, QWidget* home) : QObject(host), m_prompt(prompt), m_home(home)
    {
        host->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Hide)
            ReturnPrompt(m_prompt, static_cast<QWidget*>(parent()), m_home);
        return false;
    }

private:
    QPointer<QWidget> m_prompt;
    QPointer<QWidget> m_home;
};

}  // namespace

// What the worker and the user-interface thread share; it outlives a
// posted call that runs after the prompts went.
struct AutoCommPrompts::Shared {
    std::function<CDialog&()> prompt;
    std::mutex lock;
    std::condition_variable changed;
    bool answered = false;
    bool open = false;        // user-interface thread only
    QTimer* watch = nullptr;  // user-interface thread only
    // The modal dialog the open prompt is a window of, and the prompt's own
    // parent before (user-interface thread only).
    QPointer<QWidget> host;
    QPointer<QWidget> home;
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
        if (host != nullptr) {
            ReturnPrompt(prompt().GetWidget(), host, home);
            host = nullptr;
        }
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
            QWidget* widget = dialog.GetWidget();
            QWidget* modal = QApplication::activeModalWidget();
            if (widget != nullptr && modal != nullptr && !IsWindowOf(modal, widget)) {
                shared->home = widget->parentWidget();
                shared->host = modal;
                widget->setParent(modal, widget->windowFlags());
                new PromptHost(modal, widget, shared->home);
            }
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
