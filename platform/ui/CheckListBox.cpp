/*
 * Gives the rows of a Qt list widget check boxes the user can toggle, and reports the toggles to
 * the parent window. Attaching prepares the rows already there and connects the change signal; a
 * row added later needs PrepareNewItem. The setters work inside a CSilentScope, which the signal's
 * handler tests, so their changes send nothing.
 */
#include "platform/ui/CheckListBox.h"

#include <QListWidget>

#include "platform/ui/ControlSupport.h"

void CCheckListBox::OnAttached()
{
    QListWidget* l = List();
    if (!l)
        return;
    {
        CSilentScope silent(l);
        for (int i = 0; i < l->count(); ++i)
            PrepareNewItem(i);
    }
    // The mark lives on the widget, not on this object, so attaching another wrapper to the same
    // widget does not connect twice and double each notification.
    if (l->property("qvxCheckWired").toBool())
        return;
    l->setProperty("qvxCheckWired", true);
    QObject::connect(l, &QListWidget::itemChanged, l, [l](QListWidgetItem* item) {
        if (CSilentScope::IsSilent(l) || !(item->flags() & Qt::ItemIsUserCheckable))
            return;
        // A click on an item's box selects the item too, before its check
        // is told: the owner finds the item that changed at the selection.
        if (l->currentItem() != item)
            l->setCurrentItem(item);
        RouteToWnd(l, "check list change", [](CWnd& w) { w.NotifyParent(CLBN_CHKCHANGE); });
    });
}

void CCheckListBox::PrepareNewItem(int nIndex)
{
    QListWidget* l = List();
    if (!l || nIndex < 0 || nIndex >= l->count())
        return;
    QListWidgetItem* item = l->item(nIndex);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting a default only where no state exists keeps the boxes of an already filled list as
    // they were.
    if (!item->data(Qt::CheckStateRole).isValid())
        item->setCheckState(Qt::Unchecked);
}

void CCheckListBox::SetCheck(int nIndex, int nCheck)
{
    QListWidget* l = List();
    if (!l || nIndex < 0 || nIndex >= l->count())
        return;
    CSilentScope silent(l);
    // 2 gives the partial state and any other nonzero value a plain check, so SetCheck(i, 5) reads
    // back as 1.
    l->item(nIndex)->setCheckState(nCheck == 2 ? Qt::PartiallyChecked : (nCheck ? Qt::Checked : Qt::Unchecked));
}

int CCheckListBox::GetCheck(int nIndex) const
{
    QListWidget* l = List();
    if (!l || nIndex < 0 || nIndex >= l->count())
        return 0;
    switch (l->item(nIndex)->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled)
{
    QListWidget* l = List();
    if (!l || nIndex < 0 || nIndex >= l->count())
        return;
    CSilentScope silent(l);
    QListWidgetItem* item = l->item(nIndex);
    item->setFlags(bEnabled ? (item->flags() | Qt::ItemIsEnabled) : (item->flags() & ~Qt::ItemIsEnabled));
}

BOOL CCheckListBox::IsEnabled(int nIndex) const
{
    QListWidget* l = List();
    return l && nIndex >= 0 && nIndex < l->count() && (l->item(nIndex)->flags() & Qt::ItemIsEnabled);
}
