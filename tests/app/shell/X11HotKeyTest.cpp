// The disable hot key's grab under X11 (run under Xvfb): the grab is refused
// while another client holds the key, taken once it is free, and a key press
// sent through the X test extension reaches the holder, whatever Num Lock
// says.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "app/shell/X11HotKey.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

constexpr UINT kF4 = 0x73;

void SendKeys(const QStringList& keys)
{
    QProcess xdotool;
    xdotool.start("xdotool", QStringList{"key", "--clearmodifiers"} + keys);
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    ASSERT_EQ(xdotool.exitCode(), 0);
}

// Pumps the event loop until `done` or the time is up.
template <class F>
bool PumpUntil(F done, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

TEST(X11HotKey, AnotherClientsGrabRefusesTheKeyAndAPressReachesTheHolder)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // Another client (another instance of the program) holds F4.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode f4 = XKeysymToKeycode(other, XK_F4);
    XGrabKey(other, f4, 0, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    int presses = 0;
    CX11HotKey::Result result = CX11HotKey::Result::NotOffered;
    auto grab = CX11HotKey::Grab(
        0, kF4, [&] { ++presses; }, &result);
    EXPECT_EQ(grab, nullptr);
    EXPECT_EQ(result, CX11HotKey::Result::Refused);

    XUngrabKey(other, f4, 0, DefaultRootWindow(other));
    XSync(other, False);
    grab = CX11HotKey::Grab(
        0, kF4, [&] { ++presses; }, &result);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(result, CX11HotKey::Result::Grabbed);

    SendKeys({"F4"});
    EXPECT_TRUE(PumpUntil([&] { return presses == 1; }));
    // With Num Lock on the key still counts.
    SendKeys({"Num_Lock"});
    SendKeys({"F4"});
    EXPECT_TRUE(PumpUntil([&] { return presses == 2; }));
    SendKeys({"Num_Lock"});
    // Another key does not.
    SendKeys({"F5"});
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(presses, 2);

    // Released, the other client may take it.
    grab.reset();
    XGrabKey(other, f4, 0, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    XUngrabKey(other, f4, 0, DefaultRootWindow(other));
    XCloseDisplay(other);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
