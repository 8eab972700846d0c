#pragma once
// Dialog units to pixels. The base units come from the dialog font the way the
// window system computes them: the horizontal base is the average width of the
// 52 Latin letters (rounded as (width / 26 + 1) / 2), the vertical base the
// font's height; x maps as x * baseX / 4 and y as y * baseY / 8, rounded.

#include "platform/ui/Rect.h"

class QFont;

class CDialogUnits {
public:
    constexpr CDialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}
    static CDialogUnits FromFont(const QFont& font);

    constexpr int BaseX() const { return m_baseX; }
    constexpr int BaseY() const { return m_baseY; }
    constexpr int MapX(int x) const { return MulDiv(x, m_baseX, 4); }
    constexpr int MapY(int y) const { return MulDiv(y, m_baseY, 8); }
    // A rectangle given by position and size in dialog units.
    constexpr CRect Map(int x, int y, int cx, int cy) const
    {
        return CRect(MapX(x), MapY(y), MapX(x + cx), MapY(y + cy));
    }
    // A rectangle given by its edges in dialog units (MapDialogRect).
    constexpr void MapRect(CRect* rect) const
    {
        *rect = CRect(MapX(rect->left), MapY(rect->top), MapX(rect->right), MapY(rect->bottom));
    }

private:
    static constexpr int MulDiv(int a, int b, int c)
    {
        const long long p = static_cast<long long>(a) * b;
        return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
    }
    int m_baseX;
    int m_baseY;
};
