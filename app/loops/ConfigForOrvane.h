#pragma once

// The set-up pane of the command source that the Orvane host library uses: it
// lists every change the drive configuration still needs to work with the
// library (PVT as command source, no deadband or gearing, power-up and
// phase-detect options, latched events) and its Apply makes them, writes the
// CANopen settings the library relies on, and marks the project as configured
// for the library.

#include <string>
#include <vector>

#include "app/loops/CSConfigPane.h"
#include "platform/ui/ListCtrl.h"

class CConfigForOrvane : public CCSConfigPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 556;

    // An event whose latching the pane checks and sets: its display name,
    // its event-action code (class 0x28) and its recovery-count code (0x2B).
    struct LatchedEvent {
        const char* name;
        int action;
        int recoveries;
    };
    // An event handled only by the availability of a probe parameter.
    struct ProbedEvent {
        int probe;
        bool whenAvailable;
        int action;
        int recoveries;
        const char* text;
    };

    explicit CConfigForOrvane(CWnd* parent = nullptr);

    int GetTemplateId() override { return kTemplateId; }
    // Every list item deleted, then the list built again.
    void Refresh() override;
    bool Validate() override { return true; }
    // ApplyChanges; always true.
    bool Apply() override;
    // The command source emptied.
    void ClearSource() override;

    // Appends one line per needed change to the list.
    void BuildChangeList();
    // Makes the changes and writes them to the drive; a failed server call
    // raises the COM error and leaves the changes made so far.
    void ApplyChanges();

    // An action that disables, stops or brakes (1 to 11).
    static bool IsLatchableEventAction(int action);
    // The events of the table, in order, and the probe-gated ones.
    static const std::vector<LatchedEvent>& Events();
    static const std::vector<ProbedEvent>& ProbedEvents();

    // The lines the list shows, in order.
    std::vector<std::string> GetChangeLines() const;
    CListCtrl& ChangeList() { return m_list; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The lines of the needed changes.
    std::vector<std::string> CollectChanges();
    // The probe-gated events that are handled on this drive.
    std::vector<LatchedEvent> HandledProbedEvents(IPellix& pellix);

    CListCtrl m_list;
};
