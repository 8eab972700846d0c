#pragma once

// The Jog page of the Motion Panel: the user picks one of the drive's jog
// velocities in "Jog:" and holds Reverse or Forward down on the pane's jog
// toolbar; the axis jogs while the press lasts. A read-only motion pane
// shows the jog's settings; Home and Halt as every execution pane.

#include <memory>
#include <string>

#include "app/model/transfer/ITransferSubscriber.h"
#include "app/motion/ExecutionPane.h"
#include "app/motion/IJogControl.h"

class CComboBox;
class CDynMoveEditPane;
class CJogToolBar;

namespace qvx_drive {
class Jog;
class JogCommander;
class TransferManager;
}  // namespace qvx_drive
namespace kv_ii {
class IMoveEditorContext;
class JogEditor;
}  // namespace kv_ii

class CJogExecPane : public CExecutionPane, public IJogControl {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTimerId = 212;
    static constexpr UINT kPeriod = 500;
    static constexpr const char* kJogNotStopped =
        "The drive refused to stop the jog: the axis may still be moving. The pane keeps showing the jog; Halt "
        "tries again.";

    // The jog editor reaches the drive through `context` (null: the
    // application's).
    explicit CJogExecPane(CWnd* parent = nullptr, kv_ii::IMoveEditorContext* context = nullptr);
    ~CJogExecPane() override;

    int GetTemplateId() override;
    void OnInitPane() override;
    bool IsReady() const { return m_ready; }

    void SetUnitTexts(const std::string& position, const std::string& velocity);
    // Takes the commander, reloads the jog settings and rebuilds the list.
    void Reload();

    // Started and ended by the jog toolbar's press.
    void StartJog(bool forward) override;
    void StopJog() override;

    CJogToolBar& GetJogToolBar();
    CDynMoveEditPane* GetDisplayPane() const { return m_display.get(); }
    kv_ii::JogEditor* GetEditor() const { return m_editor.get(); }

    void OnJogSelect();
    void OnUpdateHalt(CCmdUI* pCmdUI);
    void OnUpdateJog(CCmdUI* pCmdUI);
    void OnHotItemChange(NMHDR* pNMHDR, LRESULT* pResult);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnDestroy();

protected:
    void Halt() override;

private:
    class JogUpdateSubscriber : public qvx_drive::ITransferSubscriber {
    public:
        explicit JogUpdateSubscriber(CJogExecPane* pane) : m_pane(pane) {}
        ~JogUpdateSubscriber() override;
        bool ApproveChange(int) override { return true; }
        bool TransferWritten(int) override;
        bool TransferRead(int) override;
        void Detach() { m_pane = nullptr; }

    private:
        CJogExecPane* m_pane;
    };

    static qvx_drive::JogCommander* Commander();
    CComboBox* Combo() const;
    void FillCombo();
    bool CanJogNow();
    void Unsubscribe();

    std::unique_ptr<qvx_drive::Jog> m_jog;
    std::unique_ptr<kv_ii::JogEditor> m_editor;
    kv_ii::IMoveEditorContext* m_context = nullptr;
    std::unique_ptr<CDynMoveEditPane> m_display;
    JogUpdateSubscriber* m_subscriber = nullptr;
    qvx_drive::TransferManager* m_subscribedTo = nullptr;
    std::string m_positionText;
    std::string m_velocityText;
    bool m_ready = false;
    // The jog being started (its command), 0 outside a start.
    UINT m_starting = 0;
};
