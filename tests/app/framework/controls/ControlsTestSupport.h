#pragma once
// Shared set-up of the controls tests: one offscreen QApplication, the
// controls' resources registered once, scripted message boxes and a modal
// driver that each test installs.

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ScriptedMessageBox.h"

void EnsureControlsApplication();

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<ScriptedMessageBox> boxes;
};
