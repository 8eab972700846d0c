/*
 * Builds the Qt widget that fits a button style and carries its clicks back to the window object
 * as BN_CLICKED. CreateWidget picks the widget type and connects its signals; Create adds the text
 * and hands the widget to the control set-up. The check state lives in the Qt widget, and GetCheck
 * and SetCheck reach it through static helpers that also work on a bare widget. Notification hangs
 * on Qt's clicked signal, which setting the state from code does not emit.
 */
#include "platform/ui/Button.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/WidgetText.h"

namespace {

bool IsAutomatic(DWORD type)
{
    return type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON || type == BS_AUTO3STATE;
}

// A button whose window draws it (BS_OWNERDRAW).
class OwnerDrawButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The painter ends with this call, so DrawItem must not keep the structure.
        QPainter painter(this);
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
        dis.painter = &painter;
        dis.rcItem = CRect(0, 0, width(), height());
        RouteToWnd(this, "DrawItem", [&](CWnd& w) {
            dis.CtlID = static_cast<UINT>(w.GetDlgCtrlID());
            dis.hwndItem = w.GetSafeHwnd();
            if (auto* b = dynamic_cast<CButton*>(&w))
                b->DrawItem(&dis);
        });
    }
};

}  // namespace

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

void CMFCButton::SetTooltip(const std::string& text)
{
    if (QWidget* w = GetWidget())
        w->setToolTip(Cp1252ToQString(text));
}

std::string CMFCButton::GetTooltip() const
{
    QWidget* w = GetWidget();
    return w ? QStringToCp1252(w->toolTip()) : std::string();
}

QWidget* CButton::CreateWidget(DWORD style, QWidget* parent)
{
    const DWORD type = style & BS_TYPEMASK;
    QAbstractButton* button = nullptr;
    switch (type) {
    case BS_GROUPBOX: {
        auto* group = new QGroupBox(parent);
        // A group box only frames its neighbours; it never takes their clicks.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Returned early: a group box is no QAbstractButton, so the click connections below do not
        // apply.
        return group;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* check = new QCheckBox(parent);
        check->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        button = check;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        button = new QRadioButton(parent);
        break;
    case BS_OWNERDRAW:
        button = new OwnerDrawButton(parent);
        break;
    default: {
        auto* push = new QPushButton(parent);
        // Qt could otherwise let Enter press this button inside a dialog.
        push->setAutoDefault(false);
        if (style & BS_PUSHLIKE)
            push->setCheckable(true);
        button = push;
        break;
    }
    }
    // Push buttons count as automatic here, so a BS_PUSHLIKE one toggles itself on a click.
    const bool automatic = IsAutomatic(type) || type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
    if (!automatic) {
        // A non-automatic button keeps its state on a click: the program sets it.
        QObject::connect(button, &QAbstractButton::pressed, button,
                         [button] { button->setProperty("qvxCheckBefore", CButton::GetButtonCheck(button)); });
    }
    QObject::connect(button, &QAbstractButton::clicked, button, [button, automatic] {
        // Qt has already changed the state when clicked arrives, so the value saved at pressed is
        // put back. An unchecked BS_CHECKBOX saves 0, turns to 1 on the click and returns to 0
        // before the parent is told.
        if (!automatic && button->isCheckable()) {
            QSignalBlocker block(button);
            CButton::SetButtonCheck(button, button->property("qvxCheckBefore").toInt());
        }
        RouteToWnd(button, "button click", [](CWnd& w) { w.NotifyParent(BN_CLICKED); });
    });
    return button;
}

BOOL CButton::Create(const std::string& text, DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    QWidget* w = CreateWidget(style, pParent->GetWidget());
    SetWidgetText(w, Cp1252ToQString(text));
    return CreateControlWindow(w, style, rect, nID);
}

int CButton::GetButtonCheck(const QAbstractButton* button)
{
    if (!button)
        return BST_UNCHECKED;
    // A partially checked box also answers true to isChecked, so this test has to come first.
    if (auto* check = qobject_cast<const QCheckBox*>(button); check && check->checkState() == Qt::PartiallyChecked) {
        return BST_INDETERMINATE;
    }
    return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetButtonCheck(QAbstractButton* button, int nCheck)
{
    if (!button)
        return;
    if (auto* check = qobject_cast<QCheckBox*>(button)) {
        check->setCheckState(nCheck == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                         : (nCheck ? Qt::Checked : Qt::Unchecked));
        return;
    }
    // Qt refuses to clear the checked button of an exclusive group, so both kinds of exclusivity,
    // the QButtonGroup's and the button's own, are lifted for the change and then restored to what
    // they were.
    if (nCheck == BST_UNCHECKED && button->isChecked()) {
        QButtonGroup* group = button->group();
        const bool groupExclusive = group && group->exclusive();
        const bool autoExclusive = button->autoExclusive();
        if (group)
            group->setExclusive(false);
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(autoExclusive);
        if (group)
            group->setExclusive(groupExclusive);
        return;
    }
    if (nCheck != BST_UNCHECKED)
        button->setChecked(true);
}

int CButton::GetCheck() const
{
    // The cast gives null for a missing widget or a group box, which reads as BST_UNCHECKED.
    return GetButtonCheck(qobject_cast<QAbstractButton*>(GetWidget()));
}

void CButton::SetCheck(int nCheck)
{
    SetButtonCheck(qobject_cast<QAbstractButton*>(GetWidget()), nCheck);
}

void CButton::SetBitmap(const QImage& image)
{
    SetIcon(QIcon(QPixmap::fromImage(image)));
}

void CButton::SetIcon(const QIcon& icon)
{
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    if (!button)
        return;
    button->setIcon(icon);
    // Leaves 4 pixels on each side, so a 40 by 24 button gets a 32 by 16 icon. The size is taken
    // at this moment, so size the button before setting its icon.
    button->setIconSize(button->size().shrunkBy(QMargins(4, 4, 4, 4)));
}

void CButton::Click()
{
    // Qt ignores click() on a disabled button, so no BN_CLICKED follows then.
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget()))
        button->click();
}
