#pragma once

// One loop's controls in a current-loop view, and the editor behind them: the
// tuning-method combo box, the edits and logarithmic sliders of field 0 (Kp
// or the total gain) and field 1 (Ki or the pole), and the caption of field
// 1. The plain view has one group (the torque loop), the flux view two.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/editors/LogScaleTable.h"
#include "app/framework/controls/QVXNumSlider.h"
#include "app/loops/CurrentLoopEditor.h"
#include "platform/com/ComError.h"
#include "platform/ui/ComboBox.h"

class CDataExchange;
class CQVXFormView;
class CWnd;

namespace qvx_drive {
class CurrentLoopSettings;
}

class CurrentLoopGroup {
public:
    struct Ids {
        int method;
        int gainEdit;
        int gainSlider;
        int lagLabel;
        int lagEdit;
        int lagSlider;
    };

    CurrentLoopGroup(int loop, const Ids& ids);
    ~CurrentLoopGroup();

    // Binds the combo box and both sliders to their controls.
    void Exchange(CDataExchange* pDX);
    // Fills the combo box with the tuning methods (item data the method)
    // and selects `method`.
    void FillMethods(int method);
    // The selected item's method; -1 without a selection.
    int SelectedMethod();
    // Replaces the editor by one of the selected method. The first editor
    // takes the drive's values and `saved` gets a copy of them (only while
    // it is null). Then the caption, both sliders (0 to count) and both
    // fields are set up and shown.
    void ChangeMethod(CWnd& view, std::unique_ptr<qvx_drive::CurrentLoopSettings>& saved, int count);
    // The field's value in its edit ("%5.5g" of five significant digits)
    // and on its slider.
    void ShowField(CWnd& view, int field);
    void ShowFields(CWnd& view);

    // 0 or 1 for the group's edits and sliders, -1 for another control.
    int FieldOfEdit(int controlId) const;
    int FieldOfSlider(int controlId) const;
    int EditOf(int field) const { return field == 0 ? m_ids.gainEdit : m_ids.lagEdit; }
    // A slider move: the value of the slider's position goes to the editor,
    // unless the slider still stands where the held value puts it (the move
    // ended where it started, or the position was put back). True when the
    // editor was asked.
    bool ApplySlider(int field);

    CurrentLoopEditor* Editor() const { return m_editor.get(); }
    void DeleteEditor() { m_editor.reset(); }
    int GetLoop() const { return m_loop; }
    const Ids& GetIds() const { return m_ids; }

private:
    CQVXNumSlider& Slider(int field) { return field == 0 ? m_gainSlider : m_lagSlider; }

    int m_loop;
    Ids m_ids;
    std::unique_ptr<CurrentLoopEditor> m_editor;
    LogScaleTable m_tables[2];
    // Where ShowField last put each slider.
    int m_shownPosition[2] = {0, 0};
    CComboBox m_method;
    CQVXNumSlider m_gainSlider;
    CQVXNumSlider m_lagSlider;
};

// The text of a gain field: "%5.5g" of the value, blanks trimmed.
std::string GainText(double value);

// Shows a failed server call of a current-loop view: its description in an
// error box.
void ReportLoopComError(const _com_error& error);

// One poll of a current-loop view that cannot edit: each group with an
// editor reads the drive's values, shows them, has the focused edit's text
// remembered and asks for the next read. A failed poll is reported once
// until a poll succeeds again.
void PollCurrentLoopGroups(CWnd& view, std::initializer_list<CurrentLoopGroup*> groups, bool& pollFailed,
                           const std::function<void()>& rememberFocusedText);

// Apply of a current-loop view, whose values are in the drive already:
// Apply keeps them. The project is marked modified when the view changed
// the drive, and the view closes with nothing pending.
void KeepDriveValues(CQVXFormView& view, bool& driveChanged);
