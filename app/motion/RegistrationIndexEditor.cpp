/*
 * Gives panes access by field number to the values of a registration index. Numbers are converted
 * between stored positions and user units on the way, and choices are passed as small integers.
 * Double fields it does not know go to IndexEditor, whereas unknown enum fields are answered with
 * false. Without a move, the getters and setters return false.
 */
#include "app/motion/RegistrationIndexEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/model/JoggingSettings.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/motion/MoveEditorContext.h"
#include "app/motion/MoveEditorSupport.h"
#include "app/units/FixedPointFormat.h"
#include "app/units/NumberFormatter.h"

namespace kv_ii {

using namespace move_editor_support;

RegistrationIndexEditor::RegistrationIndexEditor(qvx_drive::RegistrationIndex* move, IMoveEditorContext* context)
    : TypedIndexEditor(move, context)
{
}

bool RegistrationIndexEditor::IsFieldEnabled(int field)
{
    // The registration fields are enabled on top of those the base enables.
    switch (field) {
    case kFieldDistance:
    case kFieldWindowStart:
    case kFieldWindowEnd:
    case kFieldOffset:
    case kFieldCaptureInput:
    case kFieldWindowStatus:
        return true;
    default:
        return IndexEditor::IsFieldEnabled(field);
    }
}

bool RegistrationIndexEditor::GetDouble(int field, double& value)
{
    if (m_typed == nullptr) {
        return false;
    }
    switch (field) {
    case kFieldDistance:
        return ShowPosition(m_typed->GetSearchDistance(), value);
    case kFieldWindowStart:
        return ShowPosition(m_typed->GetWindowStart(), value);
    case kFieldWindowEnd:
        return ShowPosition(m_typed->GetWindowEnd(), value);
    case kFieldOffset:
        return ShowPosition(m_typed->GetOffset(), value);
    default:
        return IndexEditor::GetDouble(field, value);
    }
}

bool RegistrationIndexEditor::SetDouble(int field, double value)
{
    if (m_typed == nullptr) {
        return false;
    }
    // Sorts out the position fields first, so the NaN check and the conversion below apply to them
    // alone and other fields keep the base's handling.
    const bool position =
        field == kFieldDistance || field == kFieldWindowStart || field == kFieldWindowEnd || field == kFieldOffset;
    if (!position) {
        return IndexEditor::SetDouble(field, value);
    }
    // NaN would fail every later range comparison in an unclear way, so it is refused before
    // conversion.
    if (std::isnan(value)) {
        return false;
    }
    // Converted once for all four fields: from user units to position units, then to the form in
    // which the move stores it.
    const double stored = StoredPosition(PositionUnits(value));
    switch (field) {
    // Search distance and offset are stored without a range answer; the two window limits below
    // can be refused by their setters.
    case kFieldDistance:
        m_typed->SetSearchDistance(stored);
        return true;
    case kFieldOffset:
        m_typed->SetOffset(stored);
        return true;
    case kFieldWindowStart:
        // The setter keeps the value even when it refuses it, so that start
        // and end can be entered in either order.
        if (!m_typed->SetWindowStart(stored)) {
            SetError("Window start must be between zero and the window end.");
            return false;
        }
        return true;
    // Only the window end can get here, because the test above let through just four fields and
    // three have their own case.
    default:
        // Refusal sets the error text and returns false, as for the window start.
        if (!m_typed->SetWindowEnd(stored)) {
            SetError("Window end must be between zero and the search distance.");
            return false;
        }
        return true;
    }
}

bool RegistrationIndexEditor::GetEnum(int field, int& value)
{
    if (m_typed == nullptr) {
        return false;
    }
    if (field == kFieldCaptureInput) {
        value = static_cast<int>(m_typed->GetCaptureInput());
        return true;
    }
    if (field == kFieldWindowStatus) {
        value = static_cast<int>(m_typed->GetWindowStatus());
        return true;
    }
    return false;
}

bool RegistrationIndexEditor::SetEnum(int field, int value)
{
    if (m_typed == nullptr) {
        return false;
    }
    // The accepted range 0 to 3 matches the entries listed in GetEnumEntries; a new entry needs
    // both places changed. Values outside it leave the move as it was.
    if (field == kFieldCaptureInput && value >= 0 && value <= 3) {
        m_typed->SetCaptureInput(static_cast<uint32_t>(value));
        return true;
    }
    if (field == kFieldWindowStatus && (value == 0 || value == 1)) {
        m_typed->SetWindowStatus(static_cast<uint32_t>(value));
        return true;
    }
    return false;
}

bool RegistrationIndexEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    // Cleared first, so a field without choices leaves an empty list and not the caller's old
    // entries.
    entries.clear();
    if (field == kFieldCaptureInput) {
        entries = {{0, "None"}, {1, "Capture A"}, {2, "Capture B"}, {3, "Capture C"}};
        return true;
    }
    if (field == kFieldWindowStatus) {
        // 1 is "Disable", which agrees with the window pane: it sets status 1 when start equals
        // end, an empty window.
        entries = {{0, "Enable"}, {1, "Disable"}};
        return true;
    }
    return false;
}

}  // namespace kv_ii
