#pragma once

// The Basic Events view: the common fault events, each with the action the
// drive takes and a latch check box (latched: no recoveries; unlatched:
// unlimited recoveries).

#include "app/config/EventGridView.h"

class CBasicEventView : public CEventGridView {
    DECLARE_DYNCREATE(CBasicEventView)

public:
    enum Column { kEventColumn = 0, kActionColumn = 1, kLatchColumn = 2 };
    static constexpr int kUnlatched = 65535;

    CBasicEventView();

protected:
    void FillGrid() override;
    bool EndCellEdit(int row, int column) override;
    int EditorColumn() const override { return kEventColumn; }
};
