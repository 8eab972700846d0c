/*
 * Runs a page of numeric fields from two tables, one pairing fields with edit boxes, the other
 * pairing unit labels with fields. Refresh carries units and values from the editor to the
 * controls. Leaving an edit box goes the other way: its field is committed, then the fields named
 * by FieldsShownAfter are shown again.
 */
#include "app/config/LimitEditView.h"

#include "platform/ui/MessageMap.h"

BEGIN_MESSAGE_MAP(CLimitEditView, CQVXEditView)
END_MESSAGE_MAP()

CLimitEditView::CLimitEditView(UINT templateId, std::span<const FieldBox> fields, std::span<const UnitLabel> units)
    : CQVXEditView(templateId, 0),
      m_fields(fields),
      m_units(units)
{
    // The ids are copied into a local list, but the spans still point at the caller's tables,
    // which must outlive the view.
    std::vector<int> edits;
    for (const FieldBox& box : m_fields)
        edits.push_back(box.control);
    AddNumericEdits(edits.data(), static_cast<int>(edits.size()));
}

CLimitEditView::~CLimitEditView() = default;

void CLimitEditView::ShowField(int field)
{
    for (const FieldBox& box : m_fields) {
        if (box.field == field)
            ShowFieldDouble(box.field, box.digits, box.format, box.control);
    }
}

void CLimitEditView::ShowFields()
{
    for (const FieldBox& box : m_fields)
        ShowFieldDouble(box.field, box.digits, box.format, box.control);
}

void CLimitEditView::ShowUnits()
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr)
        return;
    for (const UnitLabel& label : m_units) {
        std::string text;
        editor->GetFieldUnits(label.field, text);
        SetDlgItemText(label.control, text);
    }
}

void CLimitEditView::Refresh()
{
    ShowUnits();
    ShowFields();
    CQVXSetupView::Refresh();
}

std::vector<int> CLimitEditView::FieldsShownAfter(int field)
{
    // A page overrides this when committing one field alters what others show.
    return {field};
}

void CLimitEditView::OnFieldKillFocus(UINT controlId)
{
    for (const FieldBox& box : m_fields) {
        if (box.control != static_cast<int>(controlId))
            continue;
        ApplyDoubleEdit(box.field, box.control);
        for (int shown : FieldsShownAfter(box.field))
            ShowField(shown);
        return;
    }
}
