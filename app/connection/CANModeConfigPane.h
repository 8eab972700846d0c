#pragma once

// The CANopen mode pane: the initial mode of operation (object 6060h) and the
// cyclic mode period, edited through a CANProtocolEditor that the pane owns.

#include "app/framework/editing/QVXEditPane.h"

class CCANModeConfigPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CCANModeConfigPane(CWnd* parent);

    int GetTemplateId() override;
    // The mode choices sorted by their text, then ShowData.
    void OnInitPane() override;
    // The period with three decimals at most; the record's mode selected, or
    // "Unknown" (item data -1) when it holds a code that is not offered.
    void ShowData() override;

    void OnPeriodKillFocus();
    void OnModeChange();

    static constexpr int kUnknownMode = -1;

private:
    void ShowPeriod();
    void ShowMode();
};
