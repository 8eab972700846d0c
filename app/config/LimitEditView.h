#pragma once
// What the limit and stop pages share: one editor whose fields sit in edit
// boxes of the page's template, each shown with its significant digits and
// format, unit labels taken from the editor's field units, and the kill-focus
// of an edit box that commits its field and shows it again (with the further
// fields a page names).

#include <span>
#include <vector>

#include "app/framework/editing/QVXEditView.h"

class CLimitEditView : public CQVXEditView {
    DECLARE_MESSAGE_MAP()

public:
    // One field in its edit box.
    struct FieldBox {
        int field;
        int control;
        int digits;
        const char* format;
    };
    // One unit label and the field whose units it shows.
    struct UnitLabel {
        int control;
        int field;
    };

    CLimitEditView(UINT templateId, std::span<const FieldBox> fields, std::span<const UnitLabel> units);
    ~CLimitEditView() override;

    // Shows the fields and the unit labels, then the base refresh.
    void Refresh() override;

    // ---- message handlers ----
    // Kill-focus of a field's edit box.
    void OnFieldKillFocus(UINT controlId);

protected:
    // Shows one field in its edit box (nothing for a field without one).
    void ShowField(int field);
    void ShowFields();
    void ShowUnits();
    // The fields shown again after `field` was committed; by default itself.
    virtual std::vector<int> FieldsShownAfter(int field);

private:
    std::span<const FieldBox> m_fields;
    std::span<const UnitLabel> m_units;
};

// The message-map entries of one field's edit box.
#define LIMIT_FIELD_EDIT(id)                                                                                           \
    ON_EN_SETFOCUS(id, &CQVXSetupView::OnEditSetFocus)                                                                 \
    ON_EN_CHANGE(id, &CQVXSetupView::OnEditChange)                                                                     \
    ON_CONTROL_RANGE(EN_KILLFOCUS, id, id, &CLimitEditView::OnFieldKillFocus)
