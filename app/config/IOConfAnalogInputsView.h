#pragma once

// The "Analog Inputs" view: a grid with one row per use of each analog input
// of the drive (its function, scale, units, offset, dead band and, while a
// drive is connected, the live input and scaled value, read twice a second).
// Each row is backed by the analog input editor of its role; the view owns
// them, and applying the view applies every row's editor.

#include <memory>
#include <vector>

#include "app/framework/editing/QVXFormView.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/RuntimeClass.h"

class AISigCnvEditor;

class CIOConfAnalogInputsView : public CQVXFormView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CIOConfAnalogInputsView)

public:
    static constexpr UINT kHelpTopic = 764;
    static constexpr UINT kHelpId = 724;
    static constexpr int kColumnCount = 8;

    CIOConfAnalogInputsView();
    ~CIOConfAnalogInputsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    // Rebuilds the rows and restarts the live readings when connected.
    void Refresh() override;
    // Finishes an open cell edit; false when it was refused.
    bool IsDataValid() override;
    // Every row's editor; the changes stay pending unless all succeed.
    void OnApply() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CGridCtrl& Grid() { return m_grid; }
    // The editor of a grid row (from 1), null for none.
    AISigCnvEditor* RowEditor(int row) const;
    bool IsPolling() const { return m_pollId != 0; }
    // One reading of the live values (what the poll runs).
    void ReadLiveValues();

protected:
    void OnBeginEdit(NMHDR* header, LRESULT* result);
    void OnEndEdit(NMHDR* header, LRESULT* result);
    void OnDestroy();

private:
    void ClearRows();
    void AddRow(std::unique_ptr<AISigCnvEditor> editor, int input, const std::string& function);
    void ShowRow(int row);
    void SizeColumns();
    std::unique_ptr<AISigCnvEditor> MakeEditor(int input, int kind, int list);

    CGridCtrl m_grid;
    std::vector<std::unique_ptr<AISigCnvEditor>> m_editors;
    int m_pollId = 0;
    bool m_accepted = true;
    bool m_gridBound = false;
};
