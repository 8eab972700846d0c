/*
 * Lets an item's data decide whether it has a check box: SetItemData stores the value, and
 * PrepareNewItem reads it back and adjusts the item.
 */
#include "app/framework/controls/SelectableCheckListBox.h"

#include <QBrush>
#include <QColor>
#include <QListWidget>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Edit.h"

int CSelectableCheckListBox::SetItemData(int nIndex, DWORD_PTR data)
{
    const int result = CCheckListBox::SetItemData(nIndex, data);
    // Giving or taking the check box is the program's change, not a tick of
    // the user's: the parent hears nothing of it.
    CSilentScope silent(List());
    PrepareNewItem(nIndex);
    return result;
}

void CSelectableCheckListBox::PrepareNewItem(int nIndex)
{
    QListWidget* l = List();
    if (!l || nIndex < 0 || nIndex >= l->count())
        return;
    QListWidgetItem* item = l->item(nIndex);
    if (GetItemData(nIndex) != 0) {
        // An empty variant removes the grey an item had as plain text, so it returns to the list's
        // default colour.
        item->setData(Qt::ForegroundRole, QVariant());
        CCheckListBox::PrepareNewItem(nIndex);
        return;
    }
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    // Clearing the flag alone is not enough, since Qt draws a check box wherever the check state
    // role holds a value.
    item->setData(Qt::CheckStateRole, QVariant());
    item->setForeground(QBrush(ColorFromColorRef(kPlainTextColor)));
}

bool CSelectableCheckListBox::HasCheckBox(int nIndex) const
{
    QListWidget* l = List();
    if (!l || nIndex < 0 || nIndex >= l->count())
        return false;
    const QListWidgetItem* item = l->item(nIndex);
    return (item->flags() & Qt::ItemIsUserCheckable) && item->data(Qt::CheckStateRole).isValid();
}
