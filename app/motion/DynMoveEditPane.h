#pragma once

// The two embeddable panes that edit one move through its move editor:
// CDynMoveEditPane shows the motion fields of an index or a jog (only the
// rows the editor enables, stacked without gaps), CRegWndwEditPane the
// registration window of a registration index. Each is a move source that
// announces its own changes, and a move subscriber that shows the values
// again when another source announces a change of the same move.

#include <string>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/model/motion/IMoveSubscriber.h"
#include "app/model/motion/MoveSource.h"
#include "app/motion/PaneMoveSource.h"

namespace kv_ii {
class MoveEditor;
}

class CDynMoveEditPane : public CQVXSetupPane, public kv_ii::IMoveSubscriber {
    DECLARE_MESSAGE_MAP()

public:
    explicit CDynMoveEditPane(CWnd* parent);
    ~CDynMoveEditPane() override;

    int GetTemplateId() override;
    void OnInitPane() override;
    // Shows the values with the editor's notifications suspended.
    void ShowData() override;
    bool Validate() override { return true; }
    bool Apply() override { return true; }

    // The editor stays the caller's; null unbinds.
    void BindEditor(kv_ii::MoveEditor* editor);
    kv_ii::MoveEditor* GetEditor() const { return m_editor; }
    void SetUnitTexts(const std::string& position, const std::string& velocity);
    // Lays the rows out and shows the values.
    void Refresh();
    void Update(kv_ii::MoveSource* source, qvx_drive::Move* move) override;
    kv_ii::MoveSource& GetMoveSource() { return m_source; }

    void OnKillFocusPosition();
    void OnKillFocusDistance();
    void OnKillFocusVelocity();
    // Enables the ramps while the velocity typed is not zero.
    void OnVelocityChange();
    void OnKillFocusAccel();
    void OnKillFocusDecel();
    void OnKillFocusJerk();
    void OnKillFocusDwell();
    void OnDirectionChange();

private:
    void HideRows();
    void Layout();
    void ShowField(int field, int controlId);
    // The kill-focus step of a numeric edit; true when the editor took a
    // new value.
    bool ApplyEdit(int field, int controlId, bool tracked);

    kv_ii::MoveEditor* m_editor = nullptr;
    CPaneMoveSource m_source{this};
    std::string m_positionText;
    std::string m_velocityText;
    bool m_initialised = false;
    // The first row's label, input and unit label, where the template put
    // them (pane client coordinates).
    CRect m_firstRow[3];
};
