#pragma once
// The modal "Digital I/O Conflicts" dialog: shown when a new use of board
// signals (a bank allocation of the I/O extension board, a command source)
// takes digital inputs or outputs that already carry functions. It lists
// those points with their functions; OK removes every function of them and
// writes the digital I/O assignments to the drive. IDOK means the drive no
// longer holds functions on those points; IDCANCEL that nothing changed.

#include <string>
#include <vector>

#include "platform/ui/DialogEx.h"
#include "platform/ui/ListCtrl.h"

namespace qvx_drive {
class Device;
class DriveModel;
class PDIO;
}  // namespace qvx_drive

class CPDIOConflictDlg : public CDialogEx {
public:
    explicit CPDIOConflictDlg(CWnd* parent = nullptr);

    // The edited model and the device whose signals are about to be taken;
    // both before DoModal. Without either only Cancel is offered.
    void SetConflict(qvx_drive::DriveModel* model, qvx_drive::Device* device);

    BOOL OnInitDialog() override;
    // Overrides the assignments; ends with OK only when the drive took them.
    void OnOK() override;

    // The conflicting inputs and outputs, each once, in the order found.
    const std::vector<qvx_drive::PDIO*>& GetConflicts() const { return m_conflicts; }
    // "DI n" or "DO n", and the names of the point's events and functions.
    static std::string PointText(const qvx_drive::PDIO& device);
    static std::string FunctionsText(const qvx_drive::PDIO& device);

private:
    void CollectConflicts();
    void FillConflictList();
    bool OverrideAssignments();

    qvx_drive::DriveModel* m_model = nullptr;
    qvx_drive::Device* m_device = nullptr;
    std::vector<qvx_drive::PDIO*> m_conflicts;
    CListCtrl m_list;
};
