#pragma once
// A list box whose items carry check boxes. The parent gets CLBN_CHKCHANGE
// when the user toggles a check box (not for SetCheck).

#include "platform/ui/ListBox.h"

class CCheckListBox : public CListBox {
public:
    void SetCheck(int nIndex, int nCheck);
    int GetCheck(int nIndex) const;
    void Enable(int nIndex, BOOL bEnabled = TRUE);
    BOOL IsEnabled(int nIndex) const;

protected:
    void OnAttached() override;
    void PrepareNewItem(int nIndex) override;
};
