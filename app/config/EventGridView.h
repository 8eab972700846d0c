#pragma once

// What the Basic Events and Advanced Events views share: the event grid
// (control 1004) with one EventActionEditor per event row, owned by the view
// and deleted with the row; the value cells, editable only with exclusive
// access and where the drive has the event's parameter; the refused-edit
// path with its "Input Error" balloon; Apply and the approval of class 16.

#include <memory>
#include <string>
#include <vector>

#include "app/config/EventActionEditor.h"
#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/GridCtrl.h"

namespace qvx_drive {
class TransferManager;
}

class CEventGridView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr COLORREF kEditableBack = 0xFFFFFF;
    static constexpr COLORREF kReadOnlyBack = 0xF0F0F0;

    CEventGridView(UINT templateId, UINT helpTopic, const char* frameTitle);
    ~CEventGridView() override;

    void InitView() override;
    void OnInitialUpdate() override;
    // The framework's refresh, then a new fill of the grid.
    void Refresh() override;
    // With changes pending: writes class 16 to the drive and clears them.
    void OnApply() override;
    // Ends an open cell edit; then class 16's subscribers must approve, else
    // the grid is filled again from the model and the view stays invalid.
    bool IsDataValid() override;
    // Deletes the row editors and drops what was not applied.
    void OnCloseView() override;
    void OnRevert() override;
    // Enter and Escape of an open cell edit go to the grid's in-place editor,
    // not to the form.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CGridCtrl& GetGrid() { return m_grid; }
    // The editor of a row, null for a row without one.
    EventActionEditor* GetRowEditor(int row) const;
    // The text of the last refused cell edit ("" when none was refused).
    const std::string& GetLastRefusal() const { return m_lastRefusal; }

protected:
    virtual void FillGrid() = 0;
    // The user's finished edit of a cell; false refuses it (the cell shows
    // the model's value again).
    virtual bool EndCellEdit(int row, int column) = 0;
    virtual void ClickCell(int row, int column);
    // The column whose item data holds the row's editor.
    virtual int EditorColumn() const = 0;

    IDriveAdapter* GetAdapter() const;
    qvx_drive::TransferManager* GetManager() const;
    bool HasExclusiveAccess() const;

    EventActionEditor* NewRowEditor(int row, int event);
    void DeleteRowEditor(int row);
    void DeleteAllEditors();

    std::string HeaderText(int field);
    // Editable only with exclusive access and an enabled field.
    void StyleValueCell(int row, int column, EventActionEditor& editor, int field);
    // A read-only, empty cell.
    void StyleEmptyCell(int row, int column);
    void ShowActionCell(int row, int column, EventActionEditor& editor);
    void ShowNumberCell(int row, int column, EventActionEditor& editor, int field);
    // The chosen action text sets the action; the cell then shows the
    // action the model holds.
    bool TakeActionCell(int row, int column, EventActionEditor& editor);
    // A whole decimal number of the cell; anything else is refused with the
    // field's range message.
    bool TakeNumberCell(int row, int column, EventActionEditor& editor, int field);
    // Shows the editor's error in the "Input Error" balloon.
    void Refuse(EventActionEditor& editor);
    void Refuse(const std::string& text);

    void OnGridBeginEdit(NMHDR* header, LRESULT* result);
    void OnGridEndEdit(NMHDR* header, LRESULT* result);
    void OnGridClick(NMHDR* header, LRESULT* result);

    CGridCtrl m_grid;
    bool m_lastEditRefused = false;
    // The cell whose edit is ending (-1 when none).
    int m_endingRow = -1;
    int m_endingColumn = -1;

private:
    UINT m_helpTopic;
    const char* m_frameTitle;
    std::vector<std::unique_ptr<EventActionEditor>> m_editors;
    std::string m_lastRefusal;
};
