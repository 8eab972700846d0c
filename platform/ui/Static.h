#pragma once
// A text label or a picture (icon or bitmap) of a dialog.

#include <QIcon>
#include <QImage>

#include "platform/ui/Wnd.h"

class CStatic : public CWnd {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(const std::string& text, DWORD style, const CRect& rect, CWnd* pParent, UINT nID = 0xFFFF);

    void SetIcon(const QIcon& icon);
    void SetBitmap(const QImage& image);
    bool HasImage() const;
};
