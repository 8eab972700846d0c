#pragma once

// "Configuration 0" and "Configuration 1": the loop structure, the gain set,
// the command source with its set-up pane and the command limiter of one
// drive configuration. Every edit stays in the edited model until the view
// applies; closing without applying puts the drive values back.

#include <memory>
#include <optional>
#include <string>

#include "app/framework/editing/QVXEditView.h"
#include "app/model/ControlSource.h"
#include "platform/ui/RuntimeClass.h"

class CCSConfigPane;
class CCommandProfilerPropPage;
class CDialog;
class DriveConfigEditor;

namespace qvx_drive {
class CommandConfiguration;
class DriveConfigurationSettings;
class DriveModel;
class TransferManager;
}  // namespace qvx_drive

class CCommandSourceView : public CQVXEditView {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 484;
    static constexpr UINT kHelpTopic = 733;
    static constexpr UINT kHelpId = 712;

    explicit CCommandSourceView(int configuration);
    ~CCommandSourceView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsDataValid() override;
    void OnApply() override;
    void OnCloseView() override;
    bool IsControlEnabled(int controlId) override;
    void DoDataExchange(CDataExchange* pDX) override;

    // ---- message handlers ----
    void OnGainSetClicked();
    void OnLoopConfigurationChanged();
    void OnCommandSourceChanged();

    // ---- internal operations, open to the tests ----
    // Acts on the selected entry of the command-source list: shows its
    // set-up pane, or the message that says why it cannot be used.
    void SelectCommandSource();
    void ShowSourceSetup(UINT templateId);
    void ShowSourceMessage(const std::string& title, const std::string& text);
    // True when the source's hardware is in use already; the conflict pane
    // then says by what.
    bool CheckResourceConflict(const std::string& title, int kind);
    void RemoveSourcePanes();

    int GetConfigurationIndex() const { return m_index; }
    bool IsSourceValid() const { return m_sourceValid; }
    CCSConfigPane* GetSetupPane() const { return m_setupPane.get(); }
    CDialog* GetMessagePane() const { return m_messagePane.get(); }
    CCommandProfilerPropPage* GetLimiterPage() const { return m_limiterPage; }
    DriveConfigEditor* GetConfigEditor() const;

protected:
    // Asks "Disable Orvane"; true when the user continues.
    virtual bool AskDisableOrvane();

private:
    void CreateProfilerPage();
    // The rectangle of the set-up placeholder in client coordinates; the
    // placeholder is hidden.
    CRect TakeSetupPlace();
    int SelectedSource();
    bool GainSetSwitching() const;

    std::unique_ptr<CCSConfigPane> m_setupPane;
    std::unique_ptr<CDialog> m_messagePane;
    CCommandProfilerPropPage* m_limiterPage = nullptr;
    qvx_drive::TransferManager* m_manager = nullptr;
    qvx_drive::DriveModel* m_driveModel = nullptr;
    qvx_drive::DriveModel* m_editedModel = nullptr;
    qvx_drive::DriveConfigurationSettings* m_driveConfiguration = nullptr;
    qvx_drive::CommandConfiguration* m_commandConfiguration = nullptr;
    int m_index;
    // The previous source whose device the drive has yet to take back: a
    // refused write of it is written again with the next Apply.
    std::optional<qvx_drive::ControlSource> m_deviceToWrite;
    bool m_sourceValid = false;
    int m_gainSet = 0;
};
