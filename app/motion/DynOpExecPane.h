#pragma once

// The Dynamic page of the Motion Panel: the user types in an absolute or
// relative index on the spot and runs it once or repeatedly, forwards,
// backwards or alternating, without storing it in the motion program.

#include <memory>
#include <string>

#include "app/motion/ExecutionPane.h"

class CComboBox;

namespace qvx_drive {
class Index;
class RelativeIndex;
}  // namespace qvx_drive
namespace kv_ii {
class MoveEditor;
}

class CDynOpExecPane : public CExecutionPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTimerId = 210;
    static constexpr UINT kPeriod = 50;

    explicit CDynOpExecPane(CWnd* parent = nullptr);
    ~CDynOpExecPane() override;

    int GetTemplateId() override;
    void OnInitPane() override;
    bool IsReady() const { return m_ready; }

    void SetUnitTexts(const std::string& position, const std::string& velocity);
    // The editing enable rule: the type and motion fields can be edited
    // with exclusive access to a connected drive while no motion runs.
    void RefreshEnables();
    void Refresh() { RefreshEnables(); }

    qvx_drive::Index* GetIndex() const { return m_index.get(); }
    kv_ii::MoveEditor* GetEditor() const { return m_editor.get(); }
    CDynMoveEditPane* GetDisplayPane() const { return m_display.get(); }

    void OnTypeChange();
    void OnForward();
    void OnReverse();
    void OnLoopReverse();
    void OnForwardLoop();
    void OnCycle();
    void OnUpdateHalt(CCmdUI* pCmdUI);
    void OnUpdateRelative(CCmdUI* pCmdUI);
    void OnUpdateForward(CCmdUI* pCmdUI);

protected:
    void Halt() override;
    void TickOperation() override;

private:
    // Ends the run in the pane (timer, reversed copy, operation); Halt adds
    // the engine's halt.
    void EndRun();
    CComboBox* Combo() const;
    void CreateIndex();
    bool CanRun();
    bool Store(bool forward);
    bool Run(bool forward);

    std::unique_ptr<qvx_drive::Index> m_index;
    std::unique_ptr<kv_ii::MoveEditor> m_editor;
    std::unique_ptr<CDynMoveEditPane> m_display;
    std::unique_ptr<qvx_drive::RelativeIndex> m_reversed;
    std::string m_positionText;
    std::string m_velocityText;
    bool m_forward = true;
    bool m_ready = false;
};
