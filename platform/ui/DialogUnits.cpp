#include "platform/ui/DialogUnits.h"

#include <QFont>
#include <QFontMetricsF>
#include <QtGlobal>

CDialogUnits CDialogUnits::FromFont(const QFont& font)
{
    // Unhinted metrics depend only on the font file and its pixel size, so the
    // layout is the same on every machine and platform plugin.
    QFont measured(font);
    measured.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(measured);
    const int letters =
        qRound(fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")));
    const int baseX = (letters / 26 + 1) / 2;
    const int baseY = qRound(fm.ascent() + fm.descent());
    return CDialogUnits(baseX > 0 ? baseX : 1, baseY > 0 ? baseY : 1);
}
