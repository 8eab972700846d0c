/*
 * Maps Windows combo box calls onto a QComboBox, converting texts between Windows-1252 and Qt
 * strings at the boundary. CreateWidget wires the user's picks and typing to parent notifications,
 * and Create turns that widget into a control window. The list methods fetch the widget through
 * Combo() at each call and return an error or neutral value when there is none. Item data is kept
 * in the Qt item as a 64-bit number.
 */
#include "platform/ui/ComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>

#include "platform/ui/ComboWidget.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Cp1252.h"

QWidget* CComboBox::CreateWidget(DWORD style, QWidget* parent)
{
    auto* combo = new ComboWidget(parent);
    combo->setEditable((style & CBS_TYPEMASK) != CBS_DROPDOWNLIST);
    // Otherwise Qt would add typed text to the list when the user presses Enter.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setProperty("qvxSorted", (style & CBS_SORT) != 0);
    combo->setMaxVisibleItems(20);
    // currentIndexChanged would not do here: it fires for SetCurSel too and stays quiet when the
    // user picks the current item again.
    QObject::connect(combo, &QComboBox::activated, combo, [combo](int) {
        RouteToWnd(combo, "combo selection", [](CWnd& w) { w.NotifyParent(CBN_SELCHANGE); });
    });
    // A line edit exists only once the combo box is editable, so this must follow setEditable; a
    // drop-down list has none.
    if (combo->lineEdit()) {
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo](const QString&) {
            RouteToWnd(combo, "combo edit", [](CWnd& w) { w.NotifyParent(CBN_EDITCHANGE); });
        });
    }
    return combo;
}

BOOL CComboBox::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    return CreateControlWindow(CreateWidget(style, pParent->GetWidget()), style, rect, nID);
}

QComboBox* CComboBox::Combo() const
{
    return qobject_cast<QComboBox*>(GetWidget());
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ReportFocusChange(message, CBN_SETFOCUS, CBN_KILLFOCUS))
        return 0;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

int CComboBox::AddString(const std::string& text)
{
    QComboBox* c = Combo();
    if (!c)
        return CB_ERR;
    // A text goes after its equals: with "apple" and "Cherry" in the list, "Banana" gets index 1.
    const int index = c->property("qvxSorted").toBool()
                          ? SortedInsertIndex(
                                c->count(), [c](int i) { return c->itemText(i); }, Cp1252ToQString(text))
                          : c->count();
    return InsertString(index, text);
}

int CComboBox::InsertString(int nIndex, const std::string& text)
{
    QComboBox* c = Combo();
    if (!c || nIndex > c->count())
        return CB_ERR;
    // A negative index appends. The sort flag is not consulted, so inserting by position can break
    // the order AddString relies on.
    const int index = nIndex < 0 ? c->count() : nIndex;
    CSilentScope silent(c);
    // Taken before the insertion, because Qt makes the first item added to an empty, non-editable
    // combo box current.
    const int current = c->currentIndex();
    c->insertItem(index, Cp1252ToQString(text), QVariant::fromValue<qulonglong>(0));
    // The window system never selects an item on insertion.
    if (current < 0)
        c->setCurrentIndex(-1);
    return index;
}

int CComboBox::DeleteString(UINT nIndex)
{
    QComboBox* c = Combo();
    if (!c || static_cast<int>(nIndex) >= c->count())
        return CB_ERR;
    CSilentScope silent(c);
    c->removeItem(static_cast<int>(nIndex));
    return c->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = Combo()) {
        CSilentScope silent(c);
        c->clear();
    }
}

int CComboBox::GetCount() const
{
    QComboBox* c = Combo();
    return c ? c->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    QComboBox* c = Combo();
    return c && c->currentIndex() >= 0 ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    QComboBox* c = Combo();
    if (!c)
        return CB_ERR;
    CSilentScope silent(c);
    // An index outside the list clears the selection and yields CB_ERR, so SetCurSel(-1) returns
    // it too although the clearing worked.
    if (nSelect < 0 || nSelect >= c->count()) {
        c->setCurrentIndex(-1);
        return CB_ERR;
    }
    c->setCurrentIndex(nSelect);
    return nSelect;
}

int CComboBox::GetLBText(int nIndex, std::string& text) const
{
    QComboBox* c = Combo();
    if (!c || nIndex < 0 || nIndex >= c->count())
        return CB_ERR;
    text = QStringToCp1252(c->itemText(nIndex));
    return static_cast<int>(text.size());
}

std::string CComboBox::GetLBText(int nIndex) const
{
    std::string text;
    // A bad index leaves the string empty, just like an item with no text.
    GetLBText(nIndex, text);
    return text;
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    std::string text;
    // Counts Windows-1252 bytes, not UTF-16 units: a surrogate pair becomes one '?' and has length
    // 1.
    return GetLBText(nIndex, text);
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR data)
{
    QComboBox* c = Combo();
    if (!c || nIndex < 0 || nIndex >= c->count())
        return CB_ERR;
    c->setItemData(nIndex, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    QComboBox* c = Combo();
    // The error value has all bits set, so it looks the same as a stored value of -1.
    if (!c || nIndex < 0 || nIndex >= c->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(c->itemData(nIndex).toULongLong());
}

int CComboBox::FindString(int nStartAfter, const std::string& text) const
{
    QComboBox* c = Combo();
    return c ? FindTextIndex(
                   c->count(), nStartAfter, [c](int i) { return c->itemText(i); }, Cp1252ToQString(text), false)
             : CB_ERR;
}

int CComboBox::FindStringExact(int nStartAfter, const std::string& text) const
{
    QComboBox* c = Combo();
    return c ? FindTextIndex(
                   c->count(), nStartAfter, [c](int i) { return c->itemText(i); }, Cp1252ToQString(text), true)
             : CB_ERR;
}

int CComboBox::SelectString(int nStartAfter, const std::string& text)
{
    const int index = FindString(nStartAfter, text);
    // Without a match the current selection stays.
    if (index != CB_ERR)
        SetCurSel(index);
    return index;
}

void CComboBox::ShowDropDown(BOOL bShowIt)
{
    // Both calls are virtual, so on a ComboWidget they also send CBN_DROPDOWN or CBN_CLOSEUP to
    // the parent.
    if (QComboBox* c = Combo())
        bShowIt ? c->showPopup() : c->hidePopup();
}

BOOL CComboBox::GetDroppedState() const
{
    QComboBox* c = Combo();
    return c && c->view() && c->view()->isVisible();
}

BOOL CComboBox::LimitText(int nMaxChars)
{
    QComboBox* c = Combo();
    if (!c || !c->lineEdit())
        return FALSE;
    // Zero or less restores QLineEdit's own default limit of 32767.
    c->lineEdit()->setMaxLength(nMaxChars <= 0 ? 32767 : nMaxChars);
    return TRUE;
}
