#pragma once

// The Indexes page of the Motion Panel: runs one of the indexes stored in the
// drive's motion program once or repeatedly, forwards, backwards or
// alternating, and shows it read-only. The list follows the motion program
// through the move notifications.

#include <cstdint>
#include <memory>
#include <string>

#include "app/model/motion/IMoveSubscriber.h"
#include "app/motion/ExecutionPane.h"

class CComboBox;

namespace qvx_drive {
class Index;
class RelativeIndex;
}  // namespace qvx_drive
namespace kv_ii {
class MoveEditor;
}

class CIndexExecPane : public CExecutionPane, public kv_ii::IMoveSubscriber {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTimerId = 211;
    static constexpr UINT kPeriod = 300;
    static constexpr int kIndexCount = 16;

    explicit CIndexExecPane(CWnd* parent = nullptr);
    ~CIndexExecPane() override;

    int GetTemplateId() override;
    void OnInitPane() override;
    bool IsReady() const { return m_ready; }

    void SetUnitTexts(const std::string& position, const std::string& velocity);
    // Re-reads the list of stored indexes, keeping the selection if it is
    // still listed.
    void Refresh();
    void Update(kv_ii::MoveSource* source, qvx_drive::Move* move) override;

    // The item data of index `number`: number, move kind 1 and the value 1.
    static uint32_t ItemData(int number) { return (uint32_t(number) << 24) | (1u << 16) | 1u; }
    // The stored index of a number, null when there is none to list.
    static qvx_drive::Index* FindStoredIndex(int number);
    kv_ii::MoveEditor* GetEditor() const { return m_editor.get(); }
    CDynMoveEditPane* GetDisplayPane() const { return m_display.get(); }

    void OnSelectIndex();
    void OnForward();
    void OnReverse();
    void OnLoopReverse();
    void OnForwardLoop();
    void OnCycle();
    void OnUpdateHalt(CCmdUI* pCmdUI);
    void OnUpdateRelative(CCmdUI* pCmdUI);
    void OnUpdateForward(CCmdUI* pCmdUI);
    void OnDestroy();

protected:
    void Halt() override;
    void TickOperation() override;
    void OnTimerStateChanged(bool running) override;

private:
    // Ends the run in the pane (timer, reversed copy, operation); Halt adds
    // the engine's halt.
    void EndRun();
    CComboBox* Combo() const;
    qvx_drive::Index* ShownIndex() const;
    // The list of stored indexes; `reloadSources` first asks every move
    // source to reload (not while a move notification is being told).
    void BuildList(bool reloadSources = true);
    void SelectData(int64_t data);
    int64_t SelectedData() const;
    void ShowSelected();
    void ShowIndex();
    bool CanRun();
    bool Forward();
    bool Reverse();

    // The index on show, copied from the motion program, and its editor.
    std::unique_ptr<qvx_drive::Index> m_shown;
    std::unique_ptr<kv_ii::MoveEditor> m_editor;
    std::unique_ptr<CDynMoveEditPane> m_display;
    std::unique_ptr<qvx_drive::RelativeIndex> m_reversed;
    std::string m_positionText;
    std::string m_velocityText;
    bool m_forward = true;
    bool m_ready = false;
    bool m_updating = false;
};
