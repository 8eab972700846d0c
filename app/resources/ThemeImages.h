#pragma once
// The program's pictures from the desktop's icon theme (freedesktop icon
// names through QIcon::fromTheme), with a Debian theme as the fallback the
// program always has. One table names, for each image id of the resource
// table that has theme pictures, the theme name of each of its cells, left
// to right; the drawn picture stays where the theme lacks every name of a
// cell, so nothing is ever blank.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <span>

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

// The icon theme the program falls back to, installed with it.
inline constexpr const char* kFallbackIconTheme = "Adwaita";

struct ThemeImage {
    UINT id = 0;
    // The theme names of the cells, left to right, all of one width; a cell
    // may name alternatives separated by "|" (the first the theme has wins);
    // an empty name keeps the drawn cell.
    std::span<const char* const> cells;
    // The state the cells show: QIcon::Normal, Active (hot) or Disabled.
    QIcon::Mode mode = QIcon::Normal;
    // The drawn picture's transparent colour, when it has no alpha channel.
    QRgb transparent = 0;
};

// Every image id with theme pictures.
std::span<const ThemeImage> ThemeImageTable();

// The first name of a cell that the theme has; empty when none.
QString ThemeNameOf(const char* cell);

// The theme's picture of the name in the state, `side` pixels square: the
// theme's nearest size, scaled; null when the theme lacks the name.
QPixmap ThemePixmap(const QString& name, int side, QIcon::Mode mode);

// The picture of `id` from the theme, on `drawn` (the drawn picture, which
// gives the size and keeps every cell the theme has no name for); `drawn`
// itself for an id outside the table or without a QGuiApplication.
QImage ThemedImage(UINT id, const QImage& drawn);

// Sets the fallback theme and its search path (so the theme serves under
// any desktop and offscreen) and puts the theme's pictures into the
// resource table, for the images there and every image added later.
void InstallThemeImages();

}  // namespace kv_resources
