#pragma once

// One analog output's pane of the "Analog Outputs" view: the source signal,
// offset and scale and the live output voltage.

#include "app/editors/AOSigCnvEditor.h"
#include "app/framework/editing/QVXEditPane.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"

class CConfAOPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    // The menu's item for "no source": the popup service answers 0 for a
    // dismissed menu, so the item carries this id and means signal 0.
    static constexpr UINT kNoSourceCommand = 0xFFFF;

    CConfAOPane(CWnd* parent, int channel, CMenu* signalMenu);

    int GetTemplateId() override;
    void ShowData() override { ShowFields(); }
    bool Apply() override;

    void ShowFields();
    void RefreshOutput();
    // What choosing an item of the signal menu does.
    void ChooseSignal(UINT command);
    AOSigCnvEditor* GetOutputEditor() const { return m_editor; }
    bool LastApplySucceeded() const { return m_applied; }

protected:
    BOOL OnInitDialog() override;
    void OnSourceButton();
    void OnScaleKillFocus();
    void OnOffsetKillFocus();

private:
    void ShowField(int field, const char* format, int labelId, int valueId, int unitId);

    int m_channel;
    CMenu* m_signalMenu;
    CMFCButton m_sourceButton;
    AOSigCnvEditor* m_editor = nullptr;
    bool m_applied = true;
};
