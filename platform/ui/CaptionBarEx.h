#pragma once
// A caption bar: a strip across the top of the frame's client area with an
// image and one line of text. In the text, a backspace character (0x08)
// switches bold on and off, "&&" shows one ampersand, and a single "&" is
// dropped. Texts are Windows-1252.

#include <QPointer>
#include <string>

#include "platform/ui/UiDefs.h"

class CWnd;
class QLabel;
class QWidget;
class QFrame;

enum class BarElementAlignment { ALIGN_INVALID, ALIGN_LEFT, ALIGN_RIGHT, ALIGN_CENTER };

class CCaptionBarEx {
public:
    CCaptionBarEx();
    virtual ~CCaptionBarEx();
    CCaptionBarEx(const CCaptionBarEx&) = delete;
    CCaptionBarEx& operator=(const CCaptionBarEx&) = delete;

    // nHeight -1 takes the height the font and the image need.
    BOOL Create(QWidget* parent, UINT nID, int nHeight = -1);
    // The caption bar of a frame: it goes above the frame's documents.
    BOOL Create(DWORD dwStyle, CWnd* pParentWnd, UINT nID, int nHeight = -1);
    QWidget* GetWidget() const;
    void ShowPane(BOOL bShow, BOOL bDelay = FALSE, BOOL bActivate = FALSE);
    bool IsVisible() const;
    UINT GetDlgCtrlID() const { return m_nID; }

    void SetText(const std::string& text, BarElementAlignment align = BarElementAlignment::ALIGN_LEFT);
    std::string GetText() const { return m_text; }
    void RemoveText() { SetText({}, m_align); }
    // The text as shown, with bold runs as HTML (<b>...</b>).
    QString GetShownHtml() const;

    // The image registered in the resource table under nID; pixels of the
    // transparent colour are made clear.
    BOOL SetBitmap(UINT nID, COLORREF clrTransparent, BOOL bStretch = FALSE,
                   BarElementAlignment align = BarElementAlignment::ALIGN_LEFT);
    void RemoveBitmap();
    bool HasBitmap() const;

    // Paints the bar now.
    void RedrawWindow();

    // The markup of a caption text (exposed for tests of the text rules).
    static QString TextToHtml(const std::string& text);

private:
    void Relayout();

    QPointer<QFrame> m_frame;
    QLabel* m_image = nullptr;
    QLabel* m_label = nullptr;
    UINT m_nID = 0;
    int m_height = -1;
    std::string m_text;
    BarElementAlignment m_align = BarElementAlignment::ALIGN_LEFT;
    BarElementAlignment m_imageAlign = BarElementAlignment::ALIGN_LEFT;
};
