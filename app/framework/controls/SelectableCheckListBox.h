#pragma once
// A check list whose items with item data 0 are plain text without a check
// box (headings between the checkable items), grey on the window colour
// unless selected.

#include "platform/ui/CheckListBox.h"

class CSelectableCheckListBox : public CCheckListBox {
public:
    static constexpr COLORREF kPlainTextColor = 0x808080;

    // Stores the data and gives the item its check box or takes it away,
    // without a check-change notice to the parent.
    int SetItemData(int nIndex, DWORD_PTR data);
    // Whether the item is drawn with a check box.
    bool HasCheckBox(int nIndex) const;

    // The two numbers the owners keep with the list (0 at construction).
    int m_first = 0;
    int m_second = 0;

protected:
    void PrepareNewItem(int nIndex) override;
};
