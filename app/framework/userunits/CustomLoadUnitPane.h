#pragma once
// The custom load units inside the User Units view: for position and
// velocity, an amount in the load unit equals an amount of a custom unit
// with a name of the user's own. Bound to the view's user-units editor
// without owning it (fields 7 and 9 give the load unit names, 12 to 17 the
// amounts and names).

#include "app/framework/editing/QVXEditPane.h"

class CCustomLoadUnitPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CCustomLoadUnitPane(CWnd* parent);

    int GetTemplateId() override;
    BOOL OnInitDialog() override;
    // The load unit labels, the four amounts ("%g", 4 significant digits)
    // and the two names.
    void ShowData() override;

    void OnKillFocusPositionLoad();
    void OnKillFocusPositionCustom();
    void OnKillFocusVelocityLoad();
    void OnKillFocusVelocityCustom();
    void OnKillFocusPositionName();
    void OnKillFocusVelocityName();

private:
    void ApplyAmount(int field, int controlId);
    void ApplyName(int field, int controlId);
};
