/*
 * Declares the pane that edits a move's registration window and that both announces and receives
 * move changes.
 */
#pragma once

#include <string>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/model/motion/IMoveSubscriber.h"
#include "app/model/motion/MoveSource.h"
#include "app/motion/PaneMoveSource.h"

namespace kv_ii {
class MoveEditor;
}

class CRegWndwEditPane : public CQVXSetupPane, public kv_ii::IMoveSubscriber {
    DECLARE_MESSAGE_MAP()

public:
    explicit CRegWndwEditPane(CWnd* parent);
    ~CRegWndwEditPane() override;

    int GetTemplateId() override;
    void OnInitPane() override;
    void ShowData() override;
    // Validate and Apply have nothing left to do, because each edit is applied when it loses the
    // focus and the capture choice when it changes.
    bool Validate() override { return true; }
    bool Apply() override { return true; }

    void BindEditor(kv_ii::MoveEditor* editor);
    kv_ii::MoveEditor* GetEditor() const { return m_editor; }
    // The velocity text has no use here.
    void SetUnitTexts(const std::string& position, const std::string& velocity);
    void Refresh();
    void Update(kv_ii::MoveSource* source, qvx_drive::Move* move) override;
    kv_ii::MoveSource& GetMoveSource() { return m_source; }

    void OnKillFocusStart();
    void OnKillFocusEnd();
    void OnKillFocusOffset();
    void OnCaptureChange();

private:
    void HideAll();
    void Layout();
    void ShowField(int field, int controlId);
    void ApplyEdit(int field, int controlId);
    // Status 1 when start equals end, else 0.
    void UpdateWindowStatus();

    // Borrowed from the caller of BindEditor; null means that nothing is shown.
    kv_ii::MoveEditor* m_editor = nullptr;
    // Built with this pane as its own subscriber, which keeps the pane out of its own
    // announcements.
    CPaneMoveSource m_source{this};
    std::string m_positionText;
    // False until OnInitPane; Refresh and ShowData do nothing before that.
    bool m_initialised = false;
};
