/*
 * Keeps at most one splash window behind a file-wide pointer. ShowSplash stores the display time,
 * has CreateSplash build the window when there is none, and paints it at once. Either timer ends
 * in HideSplash, which destroys the window; PostNcDestroy then deletes the object, and its
 * destructor clears the pointer.
 */
#include "app/shell/SplashWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/resources/ShellResources.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/WinApp.h"

namespace {

CSplashWindow* g_splash = nullptr;
// Set before CreateSplash runs, which reads it to start the first timer.
UINT g_displayTime = 0;

}  // namespace

BEGIN_MESSAGE_MAP(CSplashWindow, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWindow* CSplashWindow::Current()
{
    return g_splash;
}

CSplashWindow::~CSplashWindow()
{
    if (g_splash == this)
        g_splash = nullptr;
}

void CSplashWindow::ShowSplash(CWnd* pParentWnd, UINT displayTimeMs)
{
    g_displayTime = displayTimeMs;
    if (!g_splash) {
        auto* splash = new CSplashWindow;
        g_splash = splash;
        if (!splash->CreateSplash(pParentWnd)) {
            // The window never came, or went again: the object goes with it.
            if (splash->GetWidget()) {
                // With a widget attached, destroying the window ends in PostNcDestroy, which
                // deletes the object; a delete here as well would free it twice. Without a widget
                // nothing else frees it.
                splash->DestroyWindow();
            } else {
                delete splash;
            }
            g_splash = nullptr;
        }
    }
    if (!g_splash)
        return;
    if (g_displayTime != 0)
        g_splash->SetTimer(kShowTimerId, g_displayTime);
    QWidget* widget = g_splash->GetWidget();
    widget->show();
    widget->raise();
    widget->repaint();
    // Whatever waits for the splash runs now, so that it paints before start-up goes on.
    QCoreApplication::sendPostedEvents(widget, 0);
}

void CSplashWindow::HideSplash()
{
    if (g_splash)
        g_splash->DestroyWindow();
    if (CWnd* main = AfxGetMainWnd()) {
        if (main->GetWidget())
            main->UpdateWindow();
    }
}

BOOL CSplashWindow::CreateSplash(CWnd* pParentWnd)
{
    const QImage bitmap = CResourceTable::Instance().FindImage(kv_resources::IDB_SPLASH);
    if (bitmap.isNull())
        return FALSE;
    QWidget* parentWidget = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    Qt::WindowFlags flags = Qt::SplashScreen | Qt::FramelessWindowHint;
    if (!parentWidget)
        flags |= Qt::WindowStaysOnTopHint;
    auto* widget = new QWidget(parentWidget, flags);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setFixedSize(bitmap.size());
    // Attached before the picture is created, since the picture is a child of this window.
    AttachWidget(widget, true);
    if (!m_picture.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, bitmap.width(), bitmap.height()), this)) {
        return FALSE;
    }
    m_picture.SetBitmap(bitmap);
    // Centred on the parent, or on the screen.
    QRect area;
    if (parentWidget) {
        area = parentWidget->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // A 400 by 300 bitmap around the centre (500, 400) goes to (300, 250).
    if (area.isValid())
        widget->move(area.center() - QPoint(bitmap.width() / 2, bitmap.height() / 2));
    if (g_displayTime != 0)
        SetTimer(kCreateTimerId, g_displayTime);
    return TRUE;
}

// Both timers mean the same, so the id is not looked at.
void CSplashWindow::OnTimer(UINT_PTR)
{
    HideSplash();
}

void CSplashWindow::PostNcDestroy()
{
    // Requires an object made with new, as ShowSplash does.
    delete this;
}
