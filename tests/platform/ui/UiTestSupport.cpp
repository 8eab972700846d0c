/*
 * Gives window tests one Qt application and a fixture that swaps message boxes, timers and file
 * dialogs for scripted ones. SetUp installs the replacements and collects handler faults; TearDown
 * runs what is still queued and then removes them. The free helpers drive the event loop, count
 * pixels and activate windows.
 */
#include "UiTestSupport.h"

#include <QColor>
#include <QImage>
#include <cstdlib>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "platform/ui/AppName.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FileDialogService.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/TimerService.h"

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    // A platform chosen in the environment wins. This must precede the constructor, which reads
    // the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv, so they need static storage.
    static int argc = 1;
    static char name[] = "test_platform_ui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the process
}

void PumpEvents()
{
    // Handling one event can post another, hence several rounds. Deferred deletions are sent
    // explicitly because processEvents alone may leave them queued.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    return QTest::qWaitFor(pred, timeoutMs);
}

int PixelsOf(const QImage& image, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // The three channel differences are summed and alpha is ignored: 5 + 10 + 10 = 25
            // counts, 20 + 20 + 20 = 60 does not.
            n += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 60 ? 1
                                                                                                                    : 0;
        }
    }
    return n;
}

bool ActivateWindow(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 10000);
}

void UiTest::SetUp()
{
    EnsureApplication();
    AfxSetAppName("Kavelin Test");
    boxes = std::make_shared<ScriptedMessageBox>();
    clock = std::make_shared<ManualTimerService>();
    files = std::make_shared<ScriptedFileDialog>();
    SetMessageBoxService(boxes);
    SetTimerService(clock);
    SetFileDialogService(files);
    // The lambda holds this, so TearDown must replace it before the fixture is destroyed.
    SetHandlerFaultReporter(
        [this](const std::string& where, const std::string& what) { faults.push_back(where + ": " + what); });
}

void UiTest::TearDown()
{
    // Pumping comes first so that late events still meet the scripted services.
    PumpEvents();
    CDialog::SetModalDriver({});
    SetHandlerFaultReporter({});
    SetMessageBoxService(nullptr);
    SetTimerService(nullptr);
    SetFileDialogService(nullptr);
}

// The font configuration library keeps caches for the life of the process;
// the leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
