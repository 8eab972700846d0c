#pragma once
// Shared set-up of the window layer tests: one QApplication on the offscreen
// platform, scripted message boxes, a manual timer clock, captured handler
// faults and helpers to pump events and wait for conditions.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ManualTimerService.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedMessageBox.h"

class QColor;
class QImage;
class QWidget;

void EnsureApplication();
// Runs posted events and deferred deletions.
void PumpEvents();
// Pumps until pred is true or the (generous) deadline passes.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000);
// Pixels of the image (nearly) the colour c.
int PixelsOf(const QImage& image, const QColor& c);
// Shows and activates a top-level widget and waits until it is active.
bool ActivateWindow(QWidget* window);

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<ScriptedMessageBox> boxes;
    std::shared_ptr<ManualTimerService> clock;
    std::shared_ptr<ScriptedFileDialog> files;
    std::vector<std::string> faults;
};
