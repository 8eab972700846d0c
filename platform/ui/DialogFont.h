#pragma once
// The dialog font. Dialog templates name the window system's UI faces ("MS
// Shell Dlg", "MS Sans Serif", "Tahoma", ...); the program draws every dialog
// with the font bundled in its resources (DejaVu Sans, licence beside the font
// file), so texts and dialog-unit geometry are the same on every machine. A
// template point size maps to pixels at 96 dots per inch, as on the desktop the
// templates were laid out for.

#include <QFont>
#include <QString>

// The family of the bundled font (registered on first use).
QString BundledFontFamily();
// The font of a dialog template.
QFont DialogFont(const char* face, int pointSize);
