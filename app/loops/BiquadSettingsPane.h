#pragma once

// One bi-quad filter stage (template 1047): its location in the control
// chain and its gain K with the coefficients B0, B1, B2, A1 and A2, edited
// in the edited model through an owned `BiquadEditor`. The coefficient edits
// are enabled only while the stage has a location. Configuration 0 edits
// stage 0, configuration 1 stage 3.

#include "app/framework/editing/QVXEditPane.h"

class BiquadEditor;

class CBiquadSettingsPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 1047;

    explicit CBiquadSettingsPane(CWnd* parent);
    ~CBiquadSettingsPane() override;

    // The configuration (0 or 1); set before the window is created.
    void SetFilterSet(int index) { m_filterSet = index; }
    int GetFilterSet() const { return m_filterSet; }
    BiquadEditor* GetBiquadEditor() const;

    int GetTemplateId() override { return kTemplateId; }
    void OnInitPane() override;
    void ShowData() override { ShowValues(); }
    bool Validate() override;
    void OnClosePane() override;
    bool IsControlEnabled(int controlId) override;

    void ShowValues();
    void CreateEditor();
    void DeleteEditor();

    // ---- message handlers ----
    void OnSelChangeLocation();
    void OnKillFocusK();
    void OnKillFocusA1();
    void OnKillFocusA2();
    void OnKillFocusB0();
    void OnKillFocusB1();
    void OnKillFocusB2();

private:
    void ShowLocation();
    void ShowField(int field, int controlId);
    void ApplyField(int field, int controlId);

    int m_filterSet = 0;
    BiquadEditor* m_biquadEditor = nullptr;
};
