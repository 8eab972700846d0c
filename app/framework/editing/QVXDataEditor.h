#pragma once

// The non-window object behind every pane, view and dialog that edits
// settings. A window asks its editor for a field's value, label, units, range
// and choices by a small integer field number and hands the user's input back
// through the same number; the editor validates, stores, commits, reverts and
// reports its own changes to the window bound to it.
//
// Texts are the program's own single-byte (Windows-1252) texts; windows
// convert them for display.
//
// Threads: an editor belongs to the user-interface thread, like the window
// bound to it. Its values are read and changed there; work on another thread
// hands its results to that thread (a posted message or a queued call) and
// lets the window change the editor. SetModified is the one step that
// tolerates another thread: it posts what it would otherwise send.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CWnd;

class QVXDataEditor {
public:
    // One choice of an enumerated field.
    struct EnumEntry {
        int value;
        std::string text;
    };
    // A list of choices; it owns its entries' texts.
    using EnumEntries = std::vector<EnumEntry>;

    QVXDataEditor() = default;
    QVXDataEditor(const QVXDataEditor&) = delete;
    QVXDataEditor& operator=(const QVXDataEditor&) = delete;

    // ---- the contract, in slot order, with neutral defaults ----
    // Prepares the editor after construction; the owning window calls it once.
    virtual bool Open();
    virtual ~QVXDataEditor();
    virtual bool IsFieldEnabled(int field);
    // The label and units getters empty their output first.
    virtual bool GetFieldLabel(int field, std::string& text);
    virtual bool GetFieldUnits(int field, std::string& text);
    virtual bool GetFieldRange(int field, double& minimum, double& maximum);
    virtual bool GetDouble(int field, double& value);
    virtual bool GetEnum(int field, int& value);
    virtual bool GetInt(int field, int& value);
    virtual bool GetString(int field, std::string& text);
    // Whole-editor check before a commit.
    virtual bool Validate();
    virtual bool CheckDoubleRange(int field);
    virtual bool CheckIntRange(int field);
    // Takes fresh drive values into the editor.
    virtual bool Reload();
    // Commits the edits to the drive.
    virtual bool Apply();
    virtual bool Snapshot();
    // The default tells the bound window that nothing is pending any more
    // (WM_DATA_CHANGED 0, 0) and returns false.
    virtual bool Revert();
    virtual bool SetDouble(int field, double value);
    virtual bool SetEnum(int field, int value);
    virtual bool SetInt(int field, int value);
    virtual bool SetString(int field, const std::string& text);
    // Called after a change inside the project.
    virtual void OnModified();
    // The default empties the list and returns false.
    virtual bool GetEnumEntries(int field, EnumEntries& entries);

    // ---- flags ----
    void SetWindow(CWnd* window) { m_window = window; }
    CWnd* GetWindow() const { return m_window; }
    void SetDetached() { m_detached = 1; }
    void SetSuspended(bool suspended) { m_suspended = suspended ? 1 : 0; }
    bool IsModified() const { return m_modified.load() != 0; }
    // Suspended: nothing at all. Otherwise stores the flag; a set flag is
    // reported to the bound window (WM_DATA_CHANGED 1, 0) and, unless the
    // editor is detached, marks the project and calls OnModified. Called on
    // another thread, the flag is stored at once and the report, the mark
    // and OnModified run on the user-interface thread, in the order of the
    // calls, unless the editor is gone by then.
    void SetModified(bool modified);

    // ---- user input: the virtual set, then SetModified(true) on success ----
    // User-interface thread only (see Threads above).
    bool ChangeDouble(int field, double value);
    bool ChangeEnum(int field, int value);
    bool ChangeInt(int field, int value);
    bool ChangeString(int field, const std::string& text);

    // ---- notice (accepted but adjusted) and error (refused) texts ----
    bool HasNotice() const { return !m_notice.empty(); }
    void SetNotice(const std::string& text) { m_notice = text; }
    void GetNotice(std::string& text) const { text = m_notice; }
    void TakeNotice(std::string& text);
    void SetError(const std::string& text) { m_error = text; }
    void GetError(std::string& text) const { text = m_error; }
    void TakeError(std::string& text);

    // The text of the first entry whose value is the field's current value.
    bool GetEnumText(int field, std::string& text);
    // True only when the drive-access server reports status 1; a missing
    // server or a failed call counts as not connected.
    bool IsDriveConnected();

private:
    // The report, the project mark and OnModified of a set flag.
    void ReportModified();

    CWnd* m_window = nullptr;
    unsigned char m_detached = 0;
    unsigned char m_suspended = 0;
    std::atomic<unsigned char> m_modified{0};
    // Cleared by the destructor (on the user-interface thread), so that a
    // report posted from another thread finds the editor gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::string m_notice;
    std::string m_error;
};

// The entries' values in ascending order, one per entry.
std::vector<int> SortEnumValues(const QVXDataEditor::EnumEntries& entries);
// The value of the first entry whose text equals `text` (case-sensitive).
bool FindEnumValueByText(const QVXDataEditor::EnumEntries& entries, const std::string& text, int& value);
