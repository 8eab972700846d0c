#pragma once
// The "Home" page: the home position, the fast and slow homing velocities,
// the homing acceleration and the homing method, chosen from its four parts
// (index pulse, home switch edge, limit switch, final direction) and shown as
// the picture of the method they name. The values stay in the edited model
// until the page applies them (transfer class 21, field by field); closing
// the page without applying reverts them.

#include <string>

#include "app/framework/editing/QVXEditView.h"
#include "platform/ui/RuntimeClass.h"

class HomingEditor;

class CHomingParametersPage : public CQVXEditView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CHomingParametersPage)

public:
    static constexpr UINT kHelpTopic = 735;
    static constexpr UINT kHelpId = 783;
    static constexpr const char* kCloseAlertText =
        "The homing method is invalid and will now revert to the last valid selection";

    CHomingParametersPage();
    ~CHomingParametersPage() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsControlEnabled(int controlId) override;
    bool IsDataValid() override;
    void OnCloseView() override;

    HomingEditor* GetHomingEditor() const;
    // The bitmap the method picture shows (0 before the first refresh).
    UINT GetShownBitmap() const { return m_bitmap; }

    // ---- message handlers ----
    void OnKillFocusHomePosition();
    void OnKillFocusFastVelocity();
    void OnKillFocusSlowVelocity();
    void OnKillFocusAcceleration();
    void OnSelectHomeSwitch();
    void OnSelectLimitSwitch();
    void OnSelectDirection();
    void OnIndex();

private:
    void ShowNumbers();
    void ApplyNumber(int field, int controlId);
    void ApplyMethodPart(int field, int comboId);
    void UpdatePicture();

    UINT m_bitmap = 0;
};
