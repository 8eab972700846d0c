/*
 * Gives every virtual of the editor a neutral default and carries a change from the user's input
 * to the rest of the program. A Change function calls the matching virtual setter, and success
 * leads through SetModified to ReportModified, which tells the bound window first and then, unless
 * the editor is detached, marks the project and calls OnModified. A change made on another thread
 * takes the same path through a queued call, guarded by the shared m_alive flag.
 */
#include "app/framework/editing/QVXDataEditor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <climits>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/Wnd.h"

bool QVXDataEditor::Open()
{
    return false;
}

// A queued report holds its own reference to this flag, so the flag outlives the editor and can
// still be read after the members are gone.
QVXDataEditor::~QVXDataEditor()
{
    *m_alive = false;
}

bool QVXDataEditor::IsFieldEnabled(int)
{
    return false;
}

bool QVXDataEditor::GetFieldLabel(int, std::string& text)
{
    text.clear();
    return false;
}

bool QVXDataEditor::GetFieldUnits(int, std::string& text)
{
    text.clear();
    return false;
}

bool QVXDataEditor::GetFieldRange(int, double&, double&)
{
    return false;
}

bool QVXDataEditor::GetDouble(int, double&)
{
    return false;
}

bool QVXDataEditor::GetEnum(int, int&)
{
    return false;
}

bool QVXDataEditor::GetInt(int, int&)
{
    return false;
}

bool QVXDataEditor::GetString(int, std::string&)
{
    return false;
}

// Answers true, unlike the other defaults, so that an editor without a check of its own does not
// block a commit.
bool QVXDataEditor::Validate()
{
    return true;
}

bool QVXDataEditor::CheckDoubleRange(int)
{
    return false;
}

bool QVXDataEditor::CheckIntRange(int)
{
    return false;
}

bool QVXDataEditor::Reload()
{
    return false;
}

bool QVXDataEditor::Apply()
{
    return false;
}

bool QVXDataEditor::Snapshot()
{
    return false;
}

bool QVXDataEditor::Revert()
{
    if (m_window != nullptr) {
        m_window->SendMessage(WM_DATA_CHANGED, 0, 0);
    }
    // False keeps CQVXEditView::OnRevert from clearing the apply state a second time; the message
    // has already reported it.
    return false;
}

bool QVXDataEditor::SetDouble(int, double)
{
    return false;
}

bool QVXDataEditor::SetEnum(int, int)
{
    return false;
}

bool QVXDataEditor::SetInt(int, int)
{
    return false;
}

bool QVXDataEditor::SetString(int, const std::string&)
{
    return false;
}

void QVXDataEditor::OnModified() {}

bool QVXDataEditor::GetEnumEntries(int, EnumEntries& entries)
{
    entries.clear();
    return false;
}

void QVXDataEditor::SetModified(bool modified)
{
    // Returns before the flag is stored, so a suspended editor keeps its old state: a flag of 1
    // stays 1 even after SetModified(false).
    if (m_suspended != 0) {
        return;
    }
    m_modified = modified ? 1 : 0;
    // Clearing is silent; only a set flag is reported.
    if (!modified) {
        return;
    }
    // Windows take messages only on the user-interface thread, and the
    // project's mark belongs to it: another thread posts the report.
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app,
            [this, alive = m_alive] {
                // Nothing of the editor may be touched before this test, since the captured
                // pointer may be stale by now.
                if (!*alive) {
                    return;
                }
                // Qt does not support exceptions that leave a queued call and pass through its
                // event loop.
                try {
                    ReportModified();
                } catch (const std::exception& e) {
                    ReportHandlerFault("Editor change", e.what());
                }
            },
            Qt::QueuedConnection);
        return;
    }
    ReportModified();
}

void QVXDataEditor::ReportModified()
{
    if (m_window != nullptr) {
        m_window->SendMessage(WM_DATA_CHANGED, 1, 0);
    }
    if (m_detached == 0) {
        if (IEditingServices* services = GetEditingServices()) {
            services->SetProjectModified();
        }
        OnModified();
    }
}

bool QVXDataEditor::ChangeDouble(int field, double value)
{
    // A refused value leaves the flag alone and reports nothing; an accepted one is reported even
    // if it equals the old value.
    if (!SetDouble(field, value)) {
        return false;
    }
    SetModified(true);
    return true;
}

bool QVXDataEditor::ChangeEnum(int field, int value)
{
    if (!SetEnum(field, value)) {
        return false;
    }
    SetModified(true);
    return true;
}

bool QVXDataEditor::ChangeInt(int field, int value)
{
    if (!SetInt(field, value)) {
        return false;
    }
    SetModified(true);
    return true;
}

bool QVXDataEditor::ChangeString(int field, const std::string& text)
{
    if (!SetString(field, text)) {
        return false;
    }
    SetModified(true);
    return true;
}

void QVXDataEditor::TakeNotice(std::string& text)
{
    text = m_notice;
    m_notice.clear();
}

void QVXDataEditor::TakeError(std::string& text)
{
    text = m_error;
    m_error.clear();
}

// On failure the text keeps what the caller had in it, unlike the label and units getters, which
// empty theirs.
bool QVXDataEditor::GetEnumText(int field, std::string& text)
{
    int current = 0;
    if (!GetEnum(field, current)) {
        return false;
    }
    EnumEntries entries;
    if (!GetEnumEntries(field, entries)) {
        return false;
    }
    for (const EnumEntry& entry : entries) {
        if (entry.value == current) {
            text = entry.text;
            return true;
        }
    }
    return false;
}

bool QVXDataEditor::IsDriveConnected()
{
    IEditingServices* services = GetEditingServices();
    if (services == nullptr) {
        return false;
    }
    CComPtr<IPellix> pellix;
    services->GetPellix(pellix);
    if (!pellix) {
        return false;
    }
    LONG status = 0;
    if (FAILED(pellix->GetConnectionStatus(&status))) {
        return false;
    }
    return status == 1;
}

std::vector<int> SortEnumValues(const QVXDataEditor::EnumEntries& entries)
{
    // Each slot starts at the largest int; every value is exchanged down.
    std::vector<int> values(entries.size(), INT_MAX);
    for (const QVXDataEditor::EnumEntry& entry : entries) {
        // The carried value takes the first larger slot and pushes the old content on to the
        // right. Values 5, 2, 9 give 5, then 2 5, then 2 5 9, with INT_MAX in the slots not yet
        // filled. Equal values do not swap, so a duplicate lands behind its twin and none is lost.
        int carry = entry.value;
        for (int& slot : values) {
            if (carry < slot) {
                std::swap(carry, slot);
            }
        }
    }
    return values;
}

// Without a match the value is left as the caller set it, so the result must be tested before the
// value is used.
bool FindEnumValueByText(const QVXDataEditor::EnumEntries& entries, const std::string& text, int& value)
{
    for (const QVXDataEditor::EnumEntry& entry : entries) {
        if (entry.text == text) {
            value = entry.value;
            return true;
        }
    }
    return false;
}
