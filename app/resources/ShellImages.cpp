// The program's pictures: its icon (128), the opening screen's icons for
// opening a project (1015) and connecting to a drive (1016), and the splash
// bitmap (1044). They are drawn, not loaded, so the program carries no image
// files of its own.

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/resources/ControlResources.h"
#include "app/resources/HelpResources.h"
#include "app/resources/LoopResources.h"
#include "app/resources/MainFrameResources.h"
#include "app/resources/ShellResources.h"

namespace kv_resources {

namespace {

// Paints the program's pictures with QPainter and registers them together with the shell's dialogs
// and strings. RegisterShellResources then calls the help, control, main frame and loop
// registrations, so one call at start-up covers those groups as well. The two colours here are
// shared by the program icon, the plug icon and the splash background.
const QColor kBlue(24, 74, 140);
const QColor kSteel(196, 206, 220);

QImage NewImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A servo motor seen from its shaft end: a housing with a flange and a shaft.
QImage ProgramIcon()
{
    QImage image = NewImage(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBlue, 2));
    p.setBrush(kSteel);
    p.drawRoundedRect(QRectF(3, 3, 26, 26), 4, 4);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(16, 16), 7, 7);
    // The blue pen of width 2 is still set, so it covers radius 1.5 to 3.5 and leaves a white spot
    // of radius 1.5.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
    return image;
}

// A folder.
QImage OpenProjectIcon()
{
    QImage image = NewImage(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 20), 1.5));
    p.setBrush(QColor(240, 200, 90));
    QPainterPath folder;
    folder.moveTo(3, 8);
    folder.lineTo(12, 8);
    folder.lineTo(14, 11);
    folder.lineTo(29, 11);
    folder.lineTo(29, 27);
    folder.lineTo(3, 27);
    // Closing the path draws the left edge from (3, 27) back to (3, 8); the fill would close
    // without it, but the outline would stay open.
    folder.closeSubpath();
    p.drawPath(folder);
    return image;
}

// A plug and a cable.
QImage ConnectDriveIcon()
{
    QImage image = NewImage(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBlue, 2.5));
    // The cable comes first so that the plug's body, painted next, covers its end at (12, 20).
    p.drawLine(QPointF(4, 28), QPointF(12, 20));
    p.setPen(QPen(kBlue, 1.5));
    p.setBrush(kSteel);
    p.drawRoundedRect(QRectF(11, 9, 12, 12), 2, 2);
    p.setPen(QPen(kBlue, 2.5));
    p.drawLine(QPointF(20, 11), QPointF(27, 4));
    p.drawLine(QPointF(22, 15), QPointF(29, 8));
    return image;
}

QImage SplashBitmap()
{
    // Needs no initial fill, because the gradient paints every pixel. The gradient's end, 240, is
    // the image height and must follow it.
    QImage image(420, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 240);
    background.setColorAt(0, kBlue);
    background.setColorAt(1, QColor(8, 30, 64));
    p.fillRect(image.rect(), background);
    // Enlarges the 32 by 32 program icon exactly threefold.
    p.drawImage(QRect(30, 70, 96, 96), ProgramIcon());
    p.setPen(Qt::white);
    QFont title;
    // Pixel sizes keep the text within the fixed rectangles at any DPI.
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(146, 78, 260, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kavelin"));
    QFont line;
    line.setPixelSize(14);
    p.setFont(line);
    p.drawText(QRect(148, 130, 260, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Servo drive commissioning"));
    // This version text is written out separately from the IDS_VERSION string, so both need
    // changing for a new version.
    p.drawText(QRect(148, 200, 260, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quivex  7.3.2"));
    return image;
}

}  // namespace

void RegisterShellResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(AboutBoxTemplate());
    table.AddDialog(OpeningScreenTemplate());
    table.AddStrings(ShellStrings());
    // The same id also keys the frame caption among the strings; images and strings are added by
    // separate calls.
    table.AddImage(IDR_MAINFRAME, ProgramIcon());
    table.AddImage(IDI_OPEN_PROJECT, OpenProjectIcon());
    table.AddImage(IDI_CONNECT_DRIVE, ConnectDriveIcon());
    table.AddImage(IDB_SPLASH, SplashBitmap());
    RegisterHelpResources();
    RegisterControlResources();
    RegisterMainFrameResources();
    RegisterLoopsResources();
}

}  // namespace kv_resources
