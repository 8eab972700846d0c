#pragma once
// Drawing for DrawItem handlers (CDC over the DRAWITEMSTRUCT's painter), for
// OnPaint handlers (CPaintDC) and for pictures (CDC over a painter on a
// QImage): a device context with the current pen, brush, font, text colour
// and background mode, and the GDI objects it selects. The objects must
// outlive their selection.
//
// A window that handles WM_PAINT (ON_WM_PAINT) paints its widget itself: what
// OnPaint draws through a CPaintDC replaces the widget's own drawing, unless
// the handler calls Default(), which lets the widget draw after it.

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <memory>
#include <string>

#include "platform/ui/MessageMap.h"
#include "platform/ui/Rect.h"
#include "platform/ui/UiDefs.h"

class CWnd;

class QPainter;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_CALCRECT = 0x400;

class CPen {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    QPen m_pen{Qt::black};
};

// A brush's handle (what an OnCtlColor handler returns) is the CBrush
// itself, which must outlive the use of its handle.
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    HBRUSH GetSafeHandle() const { return reinterpret_cast<HBRUSH>(const_cast<CBrush*>(this)); }
    operator HBRUSH() const { return GetSafeHandle(); }
    static CBrush* FromHandle(HBRUSH hBrush) { return reinterpret_cast<CBrush*>(hBrush); }
    QBrush m_brush{Qt::white};
};

class CFont {
public:
    // Tenths of a point, as the resource fonts are given.
    BOOL CreatePointFont(int nPointSize, const std::string& faceName);
    // Height in pixels (negative: character height), weight 400 normal, 700 bold.
    BOOL CreateFont(int nHeight, int nWeight, BOOL bItalic, const std::string& faceName);
    QFont m_font;
};

class CBitmap {
public:
    // An image of the resource table.
    BOOL LoadBitmap(UINT nIDResource);
    BOOL Attach(const QImage& image);
    CSize GetSize() const { return CSize(m_image.width(), m_image.height()); }
    QImage m_image;
};

class CDC {
public:
    explicit CDC(QPainter* painter = nullptr);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    QPainter* GetPainter() const { return m_painter; }

    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_text; }
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_back; }
    int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_bkMode; }

    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(const CRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    void FillSolidRect(const CRect& r, COLORREF crColor);
    BOOL FillRect(const CRect& r, CBrush* pBrush);
    void FrameRect(const CRect& r, CBrush* pBrush);
    BOOL TextOut(int x, int y, const std::string& text);
    // DT_CALCRECT sets the rectangle's size to the text's and draws nothing.
    int DrawText(const std::string& text, CRect* pRect, UINT nFormat);
    CSize GetTextExtent(const std::string& text) const;
    // The bitmap at (x, y) at its own size, or stretched into a rectangle.
    BOOL DrawBitmap(int x, int y, const CBitmap& bitmap);
    BOOL StretchBitmap(const CRect& r, const CBitmap& bitmap);

protected:
    void Attach(QPainter* painter) { m_painter = painter; }

private:
    QPainter* m_painter = nullptr;
    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    CFont* m_font = nullptr;
    CPoint m_pos;
    COLORREF m_text = RGB(0, 0, 0);
    COLORREF m_back = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
};

struct PAINTSTRUCT {
    BOOL fErase = FALSE;
    CRect rcPaint;
};

class CPaintDC : public CDC {
public:
    // Draws only while the window handles WM_PAINT; otherwise nothing.
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

private:
    std::unique_ptr<QPainter> m_own;
};

// void OnPaint(): the window paints itself.
#define ON_WM_PAINT() QVX_ON_WM(WM_PAINT, self_.OnPaint())
