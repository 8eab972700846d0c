#pragma once
// The shunt regulator pane of the "Voltage Limits" page: the turn-on voltage,
// the internal shunt (its ratings shown, usable only where the drive has one)
// and the external shunt with its ratings. Before the page applies, a turn-on
// voltage below the drive's present bus voltage with a shunt in use is put to
// the user as a question.

#include "app/framework/editing/QVXEditPane.h"

class ShuntEditor;

class CDriveConfShuntPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 1064;
    static constexpr const char* kCaption = "Shunt Configuration";

    CDriveConfShuntPane(UINT templateId, CWnd* parent);
    ~CDriveConfShuntPane() override;

    ShuntEditor* GetShuntEditor() const;

    int GetTemplateId() override { return kTemplateId; }
    void OnInitPane() override;
    void ShowData() override;
    bool Validate() override;
    void OnClosePane() override;
    bool IsControlEnabled(int controlId) override;

    // ---- message handlers ----
    void OnUseInternal();
    void OnUseExternal();
    void OnKillFocusThreshold();
    void OnKillFocusExternalPower();
    void OnKillFocusExternalResistance();
    void OnKillFocusExternalInductance();

private:
    void UseShunt(int field, int checkId);
    void ApplyInt(int field, int controlId);

    ShuntEditor* m_shuntEditor = nullptr;
};
