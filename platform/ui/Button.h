#pragma once
// Push button, image button, check box, radio button and group box. A click by
// the user sends BN_CLICKED to the parent; SetCheck does not. Non-automatic
// check boxes and radio buttons (BS_CHECKBOX, BS_RADIOBUTTON, BS_3STATE) keep
// their state on a click: the program sets it.

#include <QIcon>
#include <QImage>

#include "platform/ui/OwnerDraw.h"
#include "platform/ui/Wnd.h"

class QAbstractButton;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

class CButton : public CWnd {
public:
    static QWidget* CreateWidget(DWORD style, QWidget* parent);
    BOOL Create(const std::string& text, DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

    int GetCheck() const;
    void SetCheck(int nCheck);
    // Image buttons (BS_BITMAP, BS_ICON).
    void SetBitmap(const QImage& image);
    void SetIcon(const QIcon& icon);
    // A click as the user makes it (BN_CLICKED follows).
    void Click();

    // BS_OWNERDRAW buttons: called whenever the button paints, with a painter
    // on the button and its state (ODS_SELECTED while pressed, ODS_FOCUS,
    // ODS_DISABLED). The base draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    static int GetButtonCheck(const QAbstractButton* button);
    // Sets the state without notification; clearing a radio button of an
    // exclusive group is allowed.
    static void SetButtonCheck(QAbstractButton* button, int nCheck);
};

// The feature pack's button: a push button with an image and a tool tip.
class CMFCButton : public CButton {
public:
    void SetImage(const QImage& image) { SetBitmap(image); }
    void SetTooltip(const std::string& text);
    std::string GetTooltip() const;
};
