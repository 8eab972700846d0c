/*
 * Moves values between an editor's fields and the controls of a tracker's host. The Apply
 * functions share one path: find the control, drop input that changes nothing, clear the editor's
 * old error, call the matching Change function and hand its answer to AfterChange. That shows a
 * notice on success, or passes to ShowRefusal, which puts the old value back and gives the reason.
 * Errors and notices wait in the editor until they are taken, so each step takes them before it
 * shows them.
 */
#include "app/framework/editing/FieldGlue.h"

#include <QString>
#include <cmath>

#include "app/framework/editing/EditTracker.h"
#include "app/framework/editing/QVXFormView.h"
#include "app/units/NumberText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/Wnd.h"

namespace field_glue {

namespace {

// Whole numbers below this show in plain digits (fifteen places at most).
constexpr double kPlainDigitsLimit = 1e15;

// printf-like formatting of one double in the C locale for the formats the
// panes use: "%g", "%f", "%e" with an optional precision.
std::string FormatWith(double value, const char* format)
{
    // A null format counts as "%g". For "%.3f" the last character gives the conversion 'f', and
    // atoi reads "3f" as precision 3; without a dot the precision stays 6.
    std::string f = format != nullptr ? format : "%g";
    int precision = 6;
    char conversion = 'g';
    const size_t dot = f.find('.');
    if (!f.empty()) {
        conversion = f.back();
    }
    if (dot != std::string::npos) {
        precision = std::atoi(f.c_str() + dot + 1);
    }
    switch (conversion) {
    case 'f':
        return FormatFixed(value, precision);
    case 'e': {
        std::string text = FormatGeneral(value, precision + 1);
        return text;
    }
    default: {
        // A whole number that the general form would write with an exponent
        // (20000000 as "2e+07") is shown in plain digits: a field holds a
        // number the user reads and types back. Its digits beyond the
        // precision are zeros already (the value was rounded to them).
        const std::string text = FormatGeneral(value, precision == 0 ? 1 : precision);
        // Magnitudes below 1 keep their exponent, since 0.0000002 would become 0 without decimals.
        if (text.find_first_of("eE") != std::string::npos && std::isfinite(value) && std::fabs(value) >= 1.0 &&
            std::fabs(value) < kPlainDigitsLimit)
            return FormatFixed(value, 0);
        return text;
    }
    }
}

}  // namespace

std::string FormatFieldDouble(double value, int digits, const char* format)
{
    // Rounding comes before formatting, so `digits` limits the value whatever the format: 1234.567
    // with 5 digits and "%.3f" becomes 1234.6, then "1234.600", then "1234.6".
    std::string text = FormatWith(RoundToSignificant(value, digits), format);
    TrimBlanks(text);
    TrimTrailingZeros(text);
    TrimExponentZeros(text);
    return text;
}

void SelectEnum(QVXDataEditor& editor, int field, CComboBox& combo)
{
    int value = 0;
    // Stays -1, which clears the selection, when the field can't be read or no item carries its
    // value; of several matching items the first is taken.
    int index = -1;
    if (editor.GetEnum(field, value)) {
        for (int i = 0; i < combo.GetCount(); ++i) {
            if (static_cast<int>(combo.GetItemData(i)) == value) {
                index = i;
                break;
            }
        }
    }
    combo.SetCurSel(index);
}

void FillEnum(QVXDataEditor& editor, int field, CComboBox& combo, int order)
{
    combo.ResetContent();
    QVXDataEditor::EnumEntries entries;
    editor.GetEnumEntries(field, entries);
    for (const QVXDataEditor::EnumEntry& entry : entries) {
        // Order 0 keeps the editor's sequence, 1 sorts by value and other orders sort by text,
        // ignoring case. Each entry goes before the first greater one, so equal entries keep their
        // sequence. By value, 3, 1, 2 grows as 3, then 1 3, then 1 2 3.
        int at = combo.GetCount();
        if (order == 1) {
            for (int i = 0; i < combo.GetCount(); ++i) {
                if (static_cast<int>(combo.GetItemData(i)) > entry.value) {
                    at = i;
                    break;
                }
            }
        } else if (order != 0) {
            const QString text = QString::fromLatin1(entry.text.c_str());
            for (int i = 0; i < combo.GetCount(); ++i) {
                if (QString::fromLatin1(combo.GetLBText(i).c_str()).compare(text, Qt::CaseInsensitive) > 0) {
                    at = i;
                    break;
                }
            }
        }
        const int index = combo.InsertString(at, entry.text);
        // Going through unsigned int stores a negative value without sign extension; the cast back
        // to int where item data is read restores it, so -1 is stored as 0xFFFFFFFF and read as
        // -1.
        combo.SetItemData(index, static_cast<DWORD_PTR>(static_cast<unsigned int>(entry.value)));
    }
    // The list is left without a selection; SelectEnum can then show the field's value.
    combo.SetCurSel(-1);
}

void ShowNotice(QVXDataEditor* editor, EditTracker& tracker, int controlId)
{
    if (editor == nullptr || !editor->HasNotice()) {
        return;
    }
    editor->SetModified(true);
    std::string notice;
    editor->TakeNotice(notice);
    tracker.ShowBalloon(controlId, "Data Modified", notice);
}

void ShowEditorError(QVXDataEditor* editor, EditTracker& tracker, const std::string& title, int controlId)
{
    if (editor == nullptr) {
        return;
    }
    std::string error;
    editor->TakeError(error);
    tracker.ShowBalloon(controlId, title, error);
}

void AfterChange(QVXDataEditor& editor, EditTracker& tracker, bool accepted, int field, int controlId)
{
    if (!accepted) {
        ShowRefusal(editor, tracker, field, controlId);
        return;
    }
    ShowNotice(&editor, tracker, controlId);
    // The accepted text of an edit is what a later refusal restores.
    if (tracker.Host()->GetDlgItemAs<CComboBox>(controlId) == nullptr) {
        // This reads whichever tracked edit has the focus now, and forgets the remembered text
        // when none has.
        tracker.OnEditSetFocus();
    }
}

void ShowRefusal(QVXDataEditor& editor, EditTracker& tracker, int field, int controlId)
{
    std::string error;
    // Taken before the control is looked up, so the reason is gone from the editor even when there
    // is no control to show it at.
    editor.TakeError(error);
    if (tracker.IsNumericEdit(controlId)) {
        tracker.ShowInputError(controlId, error);
        return;
    }
    CWnd* control = tracker.Host()->GetDlgItem(controlId);
    if (control == nullptr) {
        return;
    }
    if (auto* combo = dynamic_cast<CComboBox*>(control)) {
        SelectEnum(editor, field, *combo);
    } else if (std::string text; editor.GetString(field, text)) {
        control->SetWindowText(text);
    }
    if (!error.empty()) {
        control->ShowBalloonTip("Input Error", error, TTI_WARNING);
    }
}

void ApplyDoubleEdit(QVXDataEditor* editor, EditTracker& tracker, int field, int controlId)
{
    // The changed-text check also protects precision: if a field of 1.23456789 shows as "1.235",
    // leaving the edit untouched does not write 1.235 back.
    if (editor == nullptr || tracker.Host()->GetDlgItem(controlId) == nullptr ||
        !tracker.CheckNumberEntered(controlId)) {
        return;
    }
    double value = 0.0;
    // The result needs no check, because CheckNumberEntered has just read the same text as a
    // number.
    EditTracker::ReadNumber(tracker.Host()->GetDlgItemText(controlId), value);
    // Only this change's reason may show when it is refused.
    editor->SetError({});
    // The Change call is an argument, so it has run, and left any notice or error in the editor,
    // before AfterChange looks for them.
    AfterChange(*editor, tracker, editor->ChangeDouble(field, value), field, controlId);
}

void ApplyIntEdit(QVXDataEditor* editor, EditTracker& tracker, int field, int controlId)
{
    if (editor == nullptr || tracker.Host()->GetDlgItem(controlId) == nullptr ||
        !tracker.CheckNumberEntered(controlId)) {
        return;
    }
    int value = 0;
    // CheckNumberEntered accepts any finite number, so the integer range needs its own test:
    // 3000000000 passes there and is refused here, while 2.9 is accepted as 2.
    if (!EditTracker::ReadInteger(tracker.Host()->GetDlgItemText(controlId), value)) {
        tracker.ShowInputError(controlId, "Please enter a valid number.");
        return;
    }
    editor->SetError({});
    AfterChange(*editor, tracker, editor->ChangeInt(field, value), field, controlId);
}

void ApplyStringEdit(QVXDataEditor* editor, EditTracker& tracker, int field, int controlId)
{
    if (editor == nullptr || tracker.Host()->GetDlgItem(controlId) == nullptr) {
        return;
    }
    const std::string text = tracker.Host()->GetDlgItemText(controlId);
    std::string current;
    // Compares with the field itself, blanks included, and not with the tracker's remembered text.
    // If the field can't be read, the text is sent.
    if (editor->GetString(field, current) && current == text) {
        return;
    }
    editor->SetError({});
    AfterChange(*editor, tracker, editor->ChangeString(field, text), field, controlId);
}

void ApplyComboSelection(QVXDataEditor* editor, EditTracker& tracker, int field, int comboId, bool onlyWhenChanged)
{
    auto* combo = tracker.Host()->GetDlgItemAs<CComboBox>(comboId);
    if (combo == nullptr || editor == nullptr) {
        return;
    }
    const int index = combo->GetCurSel();
    if (index < 0) {
        return;
    }
    const int selected = static_cast<int>(combo->GetItemData(index));
    int current = 0;
    // Without `onlyWhenChanged`, picking the current choice again still reaches ChangeEnum; so
    // does a choice whose field can't be read.
    if (onlyWhenChanged && editor->GetEnum(field, current) && current == selected) {
        return;
    }
    editor->SetError({});
    AfterChange(*editor, tracker, editor->ChangeEnum(field, selected), field, comboId);
}

void ShowApplyError(QVXDataEditor& editor)
{
    std::string error;
    editor.TakeError(error);
    // Inside a page's apply the page's one message tells it.
    CQVXFormView::ReportApplyFailure(error);
}

}  // namespace field_glue
