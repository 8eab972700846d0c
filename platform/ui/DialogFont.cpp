/*
 * Supplies the dialog font: the bundled face, registered once, at a pixel size worked out from the
 * template's points.
 */
#include "platform/ui/DialogFont.h"

#include <QFontDatabase>
#include <QStringList>

QString BundledFontFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/qvx/ui/fonts/DejaVuSans.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        // If registration fails, the family is asked for by name from the installed fonts.
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.front();
    }();
    return family;
}

QFont DialogFont(const char*, int pointSize)
{
    QFont font(BundledFontFamily());
    const int pt = pointSize > 0 ? pointSize : 8;
    // Adding 36 rounds to the nearest pixel: 8 points give (768 + 36) / 72 = 11.
    font.setPixelSize((pt * 96 + 36) / 72);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
