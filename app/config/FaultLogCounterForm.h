#pragma once

// The "Event Counters" pane of the main window: lists how often each counted
// event occurred.

#include <string>
#include <vector>

#include "app/config/FaultLog.h"
#include "app/config/FaultLogPane.h"

class CFaultLogCounterForm : public CFaultLogPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr ULONG kRunTimeDeadline = 2000;

    struct CounterRow {
        int event;
        std::string name;
        int count;
    };

    CFaultLogCounterForm();

    // Reads the counters (class 17) from the drive and lists the counted
    // events.
    void ReadCounters();
    // Asks for a file name and writes the date, the drive's run time and one
    // line per counted event in event-number order.
    void Export();
    void ClickColumn(int column) override;

    const std::vector<CounterRow>& GetRows() const { return m_rows; }
    static bool IsDescending(int column);
    static void SetDescending(int column, bool descending);

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnRefresh() { ReadCounters(); }
    void OnExport() { Export(); }
    void Reread() override { ReadCounters(); }

private:
    // The run-time text of the export header; empty when the drive does not
    // answer in time.
    std::string ReadRunTimeText();
    void SortAndShow();

    std::vector<CounterRow> m_rows;
};
