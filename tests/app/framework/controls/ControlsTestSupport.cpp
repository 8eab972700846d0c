/*
 * Gives the controls tests a Qt application and message boxes answered from a script, and checks
 * after each test that no box came unexpectedly and no answer was left over.
 */
#include "ControlsTestSupport.h"

#include <QApplication>

#include "app/resources/ControlResources.h"
#include "platform/ui/AppName.h"
#include "platform/ui/MessageBoxService.h"

void EnsureControlsApplication()
{
    if (QApplication::instance())
        return;
    // Must come before the QApplication is built, which reads it; a platform chosen outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps using argc and argv after its constructor, so they must be static.
    static int argc = 1;
    static char name[] = "test_app_framework_controls";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the process
    kv_resources::RegisterControlResources();
}

void ControlsTest::SetUp()
{
    EnsureControlsApplication();
    AfxSetAppName("Kavelin");
    boxes = std::make_shared<ScriptedMessageBox>();
    SetMessageBoxService(boxes);
}

void ControlsTest::TearDown()
{
    CDialog::SetModalDriver({});
    SetMessageBoxService(nullptr);
    EXPECT_EQ(boxes->Unexpected(), 0);
    EXPECT_EQ(boxes->PendingAnswers(), 0u);
}
