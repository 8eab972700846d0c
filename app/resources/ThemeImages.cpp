#include "app/resources/ThemeImages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

#include "app/resources/ChannelResources.h"
#include "app/resources/ConnectionTimeResources.h"
#include "app/resources/ControlResources.h"
#include "app/resources/MainFrameResources.h"
#include "app/resources/ShellResources.h"
#include "app/resources/StatusPaneResources.h"

namespace kv_resources {

namespace {

// Where Debian installs icon themes.
constexpr const char* kIconFolder = "/usr/share/icons";

constexpr QRgb kGrey = qRgb(192, 192, 192);
constexpr QRgb kMagenta = qRgb(255, 0, 255);
constexpr QRgb kWhite = qRgb(255, 255, 255);

// Standard bar: Open, Save, Connect, Disconnect, Scope, Motion Panel,
// Multimeter, User Units, Help.
constexpr const char* kStandardCells[] = {
    "document-open",
    "document-save",
    "network-connect|network-wired",
    "network-disconnect|network-wired-disconnected|network-offline",
    "utilities-system-monitor|x-office-presentation",
    "input-gaming",
    "accessories-calculator",
    "preferences-desktop-locale",
    "help-browser|help-contents",
};
// Configuration bar: Apply, Auto Apply, Previous, Next, Store.
constexpr const char* kConfigurationCells[] = {
    "dialog-ok-apply|emblem-default", "view-refresh", "go-previous", "go-next", "media-flash|drive-harddisk",
};
// Command bar: Enable, Disable, Motion, Stop, Switch Configurations, Switch
// Gains, Motion Engine Run.
constexpr const char* kCommandCells[] = {
    "system-shutdown",        "changes-prevent",       "media-playback-start", "process-stop",
    "object-flip-horizontal", "media-playlist-repeat", "system-run",
};
// Drive Status pane toolbar: Expand All, Collapse All, Reset Events, Show
// Inactive, Show History.
constexpr const char* kStatusCells[] = {
    "list-add", "list-remove", "edit-clear", "view-restore", "document-open-recent",
};
// The System Browser's nodes, in the strip's order.
constexpr const char* kBrowserCells[] = {
    "computer",                         // Drive
    "preferences-system",               // Settings
    "preferences-other",                // Configuration 0
    "preferences-other",                // Configuration 1
    "view-refresh",                     // Loop Feedback
    "network-transmit",                 // Encoder Output
    "system-shutdown",                  // Power-up
    "emblem-system",                    // Motor
    "document-properties",              // Parameters
    "system-run",                       // AutoComm
    "system-search",                    // Phase Detect
    "network-transmit-receive",         // Inputs / Outputs
    "network-receive",                  // Analog Inputs
    "network-transmit",                 // Analog Outputs
    "go-next",                          // Digital Inputs
    "go-previous",                      // Digital Outputs
    "changes-allow",                    // Programmable Limit Switch
    "list-add",                         // Extended I/O
    "dialog-warning",                   // Limits
    "battery",                          // Current
    "media-seek-forward",               // Velocity
    "go-jump",                          // Position
    "process-stop",                     // Stop
    "ac-adapter",                       // Voltage
    "weather-clear|dialog-warning",     // Temperature
    "dialog-information",               // Events
    "emblem-default",                   // Basic
    "emblem-important",                 // Advanced
    "network-wired",                    // Network
    "preferences-system-network",       // Settings
    "network-receive",                  // RPDO
    "network-transmit",                 // TPDO
    "mail-send-receive",                // Events
    "preferences-desktop-peripherals",  // Tuning
    "battery-good",                     // Current Loop Gains
    "media-playlist-repeat",            // Gain Set 0 (P,V)
    "media-playlist-shuffle",           // Gain Set 1 (P,V)
    "view-sort-ascending",              // Filters
    "media-seek-forward",               // Velocity Feedback
    "preferences-other",                // Custom
    "emblem-system",                    // Advanced Settings
    "media-playback-start",             // Base Motion
    "go-home",                          // Home
    "media-skip-forward",               // Jog
    "system-run",                       // Motion Engine
    "preferences-system",               // Settings
    "format-justify-fill",              // Indexes
    "",                                 // (unused)
};
// The Drive Status pane's state images: inactive, active and disabling,
// active, history, neutral, empty group (drawn).
constexpr const char* kStateCells[6][1] = {
    {"user-offline|user-invisible"}, {"dialog-error"},   {"dialog-warning"},
    {"dialog-information"},          {"emblem-default"}, {""},
};

constexpr const char* kProgramCells[] = {"applications-engineering|applications-system"};
constexpr const char* kOpenCells[] = {"document-open"};
constexpr const char* kConnectCells[] = {"network-connect|network-wired"};
constexpr const char* kCaptionCells[] = {"dialog-information"};
constexpr const char* kDriveStatusCells[] = {"dialog-information"};
constexpr const char* kCriticalCells[] = {"dialog-error"};
constexpr const char* kCountersCells[] = {"view-sort-ascending"};
constexpr const char* kHelpCells[] = {"help-browser|help-contents"};
constexpr const char* kSaveChangesCells[] = {"document-save"};
constexpr const char* kErrorBalloonCells[] = {"dialog-error"};
constexpr const char* kUsbSearchCells[] = {"system-search|edit-find"};
constexpr const char* kDownloadCells[] = {"go-down"};
constexpr const char* kUploadCells[] = {"go-up"};

// The toolbar strips of one bar: cold, hot, disabled, large cold, large hot,
// large disabled.
constexpr std::array<ThemeImage, 6> Strips(std::array<UINT, 6> ids, std::span<const char* const> cells)
{
    return {{{ids[0], cells, QIcon::Normal, kGrey},
             {ids[1], cells, QIcon::Active, kGrey},
             {ids[2], cells, QIcon::Disabled, kGrey},
             {ids[3], cells, QIcon::Normal, kGrey},
             {ids[4], cells, QIcon::Active, kGrey},
             {ids[5], cells, QIcon::Disabled, kGrey}}};
}

constexpr auto kStandardStrips = Strips({823, 827, 826, 821, 820, 819}, kStandardCells);
constexpr auto kConfigurationStrips = Strips({1022, 1026, 1024, 1023, 1027, 1025}, kConfigurationCells);
constexpr auto kCommandStrips = Strips({1028, 1032, 1030, 1029, 1033, 1031}, kCommandCells);

constexpr ThemeImage kOthers[] = {
    {IDB_STATUS_BAR, kStatusCells, QIcon::Normal, kMagenta},
    {IDB_STATUS_BAR_HOT, kStatusCells, QIcon::Active, kMagenta},
    {IDB_SYSTEM_BROWSER, kBrowserCells, QIcon::Normal, kMagenta},
    {kStatusImageIds[0], kStateCells[0], QIcon::Normal, kWhite},
    {kStatusImageIds[1], kStateCells[1], QIcon::Normal, kWhite},
    {kStatusImageIds[2], kStateCells[2], QIcon::Normal, kWhite},
    {kStatusImageIds[3], kStateCells[3], QIcon::Normal, kWhite},
    {kStatusImageIds[4], kStateCells[4], QIcon::Normal, kWhite},
    {kStatusImageIds[5], kStateCells[5], QIcon::Normal, kWhite},
    {IDR_MAINFRAME, kProgramCells, QIcon::Normal, 0},
    {IDI_OPEN_PROJECT, kOpenCells, QIcon::Normal, 0},
    {IDI_CONNECT_DRIVE, kConnectCells, QIcon::Normal, 0},
    {IDB_CAPTION, kCaptionCells, QIcon::Normal, kMagenta},
    {IDI_DRIVE_STATUS, kDriveStatusCells, QIcon::Normal, kMagenta},
    {IDI_CRITICAL_EVENTS, kCriticalCells, QIcon::Normal, kMagenta},
    {IDI_EVENT_COUNTERS, kCountersCells, QIcon::Normal, kMagenta},
    {IDI_HELP_BROWSER, kHelpCells, QIcon::Normal, kMagenta},
    {IDI_SAVE_CHANGES, kSaveChangesCells, QIcon::Normal, 0},
    {IDB_ERROR_BALLOON_ICON, kErrorBalloonCells, QIcon::Normal, 0},
    {IDB_USB_SEARCH, kUsbSearchCells, QIcon::Normal, 0},
    {IDB_SYNCHRONIZE_DOWNLOAD, kDownloadCells, QIcon::Normal, 0},
    {IDB_SYNCHRONIZE_UPLOAD, kUploadCells, QIcon::Normal, 0},
};

const std::vector<ThemeImage>& Table()
{
    static const std::vector<ThemeImage> table = [] {
        std::vector<ThemeImage> all;
        for (const auto* strips : {&kStandardStrips, &kConfigurationStrips, &kCommandStrips})
            all.insert(all.end(), strips->begin(), strips->end());
        all.insert(all.end(), std::begin(kOthers), std::end(kOthers));
        return all;
    }();
    return table;
}

const ThemeImage* Find(UINT id)
{
    for (const ThemeImage& image : Table())
        if (image.id == id)
            return &image;
    return nullptr;
}

// The picture with its transparent colour made clear.
QImage WithAlpha(const QImage& drawn, QRgb transparent)
{
    QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    if (drawn.hasAlphaChannel())
        return image;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                line[x] = 0;
    }
    return image;
}

}  // namespace

std::span<const ThemeImage> ThemeImageTable()
{
    return Table();
}

QString ThemeNameOf(const char* cell)
{
    const QStringList names = QString::fromLatin1(cell).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& name : names)
        if (QIcon::hasThemeIcon(name))
            return name;
    return {};
}

QPixmap ThemePixmap(const QString& name, int side, QIcon::Mode mode)
{
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() || side <= 0)
        return {};
    // The smallest picture the theme has of at least the side (a theme icon
    // is never scaled up by Qt), else its largest; then exactly the side.
    QSize best;
    for (const QSize& size : icon.availableSizes(mode)) {
        const bool covers = size.width() >= side && size.height() >= side;
        const bool bestCovers = best.isValid() && best.width() >= side && best.height() >= side;
        if (!best.isValid() || (covers && (!bestCovers || size.width() < best.width())) ||
            (!covers && !bestCovers && size.width() > best.width()))
            best = size;
    }
    if (!best.isValid())
        best = QSize(side, side);  // a scalable picture
    const QPixmap pixmap = icon.pixmap(best, mode);
    if (pixmap.isNull() || pixmap.size() == QSize(side, side))
        return pixmap;
    return pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage ThemedImage(UINT id, const QImage& drawn)
{
    const ThemeImage* entry = Find(id);
    if (!entry || drawn.isNull() || entry->cells.empty() ||
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return drawn;
    const int count = static_cast<int>(entry->cells.size());
    const int width = drawn.width() / count;
    const int height = drawn.height();
    if (width <= 0)
        return drawn;
    QImage image = WithAlpha(drawn, entry->transparent);
    QPainter painter(&image);
    for (int i = 0; i < count; ++i) {
        const QString name = ThemeNameOf(entry->cells[i]);
        if (name.isEmpty())
            continue;
        // A square picture in the middle of the cell (16 x 15 cells take 15).
        const int side = std::min(width, height);
        const QPixmap pixmap = ThemePixmap(name, side, entry->mode);
        if (pixmap.isNull())
            continue;
        const QRect cell(i * width, 0, width, height);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(cell, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawPixmap(QRect(cell.x() + (width - side) / 2, (height - side) / 2, side, side), pixmap);
    }
    return image;
}

void InstallThemeImages()
{
    QIcon::setFallbackThemeName(QString::fromLatin1(kFallbackIconTheme));
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(QString::fromLatin1(kIconFolder))) {
        paths.append(QString::fromLatin1(kIconFolder));
        QIcon::setThemeSearchPaths(paths);
    }
    // Offscreen, or on a desktop that names no theme, the fallback is the
    // theme.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QString::fromLatin1(kFallbackIconTheme));
    CResourceTable::Instance().SetImageFilter(&ThemedImage);
}

}  // namespace kv_resources
