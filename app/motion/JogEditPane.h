#pragma once

// The jog settings pane of the jog configuration view: the drive's jog
// velocities (two or four) with the acceleration and deceleration, edited
// through a jog editor and written to the drive as transfer class 23. Edits
// that are never applied are dropped when the pane goes.

#include <memory>
#include <string>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/model/motion/MoveSource.h"
#include "app/model/transfer/ITransferSubscriber.h"

namespace qvx_drive {
class Jog;
class JoggingSettings;
class TransferManager;
}  // namespace qvx_drive
namespace kv_ii {
class IMoveEditorContext;
class JogEditor;
}  // namespace kv_ii

class CJogEditPane : public CQVXSetupPane, public kv_ii::MoveSource {
    DECLARE_MESSAGE_MAP()

public:
    // The jog editor reaches the drive through `context` (null: the
    // application's).
    explicit CJogEditPane(CWnd* parent = nullptr, kv_ii::IMoveEditorContext* context = nullptr);
    ~CJogEditPane() override;

    int GetTemplateId() override;
    void OnInitPane() override;
    void ShowData() override;
    bool Validate() override;
    bool Apply() override;

    void SetUnitTexts(const std::string& position, const std::string& velocity);
    kv_ii::JogEditor* GetEditor() const { return m_editor.get(); }

    void OnKillFocusVelocity0();
    void OnKillFocusVelocity1();
    void OnKillFocusVelocity2();
    void OnKillFocusVelocity3();
    void OnKillFocusAccel();
    void OnKillFocusDecel();
    void OnKillFocusJerk();

protected:
    void PostNcDestroy() override;

private:
    class JogUpdateSubscriber : public qvx_drive::ITransferSubscriber {
    public:
        explicit JogUpdateSubscriber(CJogEditPane* pane) : m_pane(pane) {}
        ~JogUpdateSubscriber() override;
        bool ApproveChange(int) override { return true; }
        bool TransferWritten(int) override;
        bool TransferRead(int) override;
        void Detach() { m_pane = nullptr; }

    private:
        CJogEditPane* m_pane;
    };

    void ApplyEdit(int field, int controlId);
    void Reload();
    void MoveRowsUp();
    void CleanUp();

    qvx_drive::TransferManager* m_manager = nullptr;
    qvx_drive::JoggingSettings* m_settings = nullptr;
    std::unique_ptr<qvx_drive::Jog> m_jog;
    std::unique_ptr<kv_ii::JogEditor> m_editor;
    kv_ii::IMoveEditorContext* m_context = nullptr;
    JogUpdateSubscriber* m_subscriber = nullptr;
    std::string m_positionText;
    std::string m_velocityText;
    bool m_cleanedUp = false;
};
