#pragma once

// The Advanced Events view: every configurable event, grouped as the I/O
// function catalog groups them, with its delay, action, recovery time,
// no-repeat time and number of recoveries. A group with more than one event
// opens and closes with a click on its name; which groups are open lasts
// while the program runs (all closed at start).

#include "app/config/EventGridView.h"
#include "platform/ui/ImageList.h"

class CEventConfigView : public CEventGridView {
    DECLARE_DYNCREATE(CEventConfigView)

public:
    enum Column {
        kGroupColumn = 0,
        kEventColumn = 1,
        kDelayColumn = 2,
        kActionColumn = 3,
        kRecoveryColumn = 4,
        kNoRepeatColumn = 5,
        kRecoveriesColumn = 6,
        kColumnCount = 7
    };
    // Expand mark images.
    enum Mark { kCollapsedMark = 0, kExpandedMark = 1 };

    CEventConfigView();

    // The program-wide group tables.
    static bool IsGroupExpanded(int group);
    static void SetGroupExpanded(int group, bool expanded);
    static int GetConfigurableCount(int group);

    // The catalog group whose first row this is, -1 when none.
    int GetRowGroup(int row) const;
    // What a click on a group name does.
    void ToggleGroup(int row);

protected:
    void OnInitialUpdate() override;
    void FillGrid() override;
    bool EndCellEdit(int row, int column) override;
    void ClickCell(int row, int column) override;
    int EditorColumn() const override { return kEventColumn; }

private:
    // Inserts the group's rows from `row` on; answers the row after them.
    int InsertGroupRows(int group, int row);
    bool TakeRecoveriesCell(int row, int column, EventActionEditor& editor);
    void ShowRecoveriesCell(int row, int column, EventActionEditor& editor);

    CImageList m_marks;
};
