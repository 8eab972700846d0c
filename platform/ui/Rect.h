/*
 * Derives sizes, hit tests and shifts from four stored edges, so nothing has to be kept in step;
 * no method swaps edges that have crossed.
 */
#pragma once
// A rectangle by its edges (right and bottom exclusive), as window code uses it.

#include "platform/ui/Point.h"
#include "platform/ui/Size.h"

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint topLeft, CSize size)
        : left(topLeft.x),
          top(topLeft.y),
          right(topLeft.x + size.cx),
          bottom(topLeft.y + size.cy)
    {
    }

    // Negative once the edges have crossed.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    // The first point past the corner: for CRect(0, 0, 10, 5) it is (10, 5), which PtInRect
    // rejects.
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Both sides move, so the width shrinks by twice dx: 10 to 30 deflated by 5 becomes 15 to 25.
    // Too large an amount crosses the edges, which IsRectEmpty then reports.
    constexpr void DeflateRect(int dx, int dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    }
    constexpr void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
    constexpr void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr bool operator==(const CRect&) const = default;
};
