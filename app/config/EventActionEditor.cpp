/*
 * Edits the action settings of one drive event in the transfer model. Getters and setters look the
 * entry up through Entry on each call and change only the model; the drive sees nothing until
 * Apply writes the transfer class. The model keeps times in seconds while callers see
 * milliseconds, so both directions convert. The transfer class holds the entries of different
 * events, so Apply and Cancel on one editor act on the whole class, not on its event alone.
 */
#include "app/config/EventActionEditor.h"

#include <cmath>
#include <cstdio>

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/model/DriveModel.h"
#include "app/model/MonitoringSection.h"
#include "app/model/transfer/TransferManager.h"

namespace {

bool IsTimeField(int field)
{
    return field == EventActionEditor::kDelayField || field == EventActionEditor::kNoRepeatField ||
           field == EventActionEditor::kRecoveryField;
}

bool IsKnownField(int field)
{
    return field == EventActionEditor::kActionField || IsTimeField(field) ||
           field == EventActionEditor::kRecoveriesField;
}

int ToMilliseconds(double seconds)
{
    // Rounds instead of cutting: a product such as 1.005 * 1000 can land just below 1005, and a
    // plain cast would then show 1004.
    return static_cast<int>(std::lround(seconds * 1000.0));
}

}  // namespace

EventActionEditor::EventActionEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int event)
    : TransferEditor(adapter, manager),
      m_event(event)
{
}

qvx_drive::EventActionSettings* EventActionEditor::Settings() const
{
    // Null without an edited model. The pointer is looked up anew each time and not kept.
    return editedModel != nullptr ? &editedModel->GetMonitoring().GetEventActions() : nullptr;
}

qvx_drive::EventActionEntry* EventActionEditor::Entry() const
{
    qvx_drive::EventActionSettings* settings = Settings();
    // Also null when the settings have no entry for this event number, so callers test the result
    // before use.
    return settings != nullptr ? settings->GetEntry(m_event) : nullptr;
}

bool EventActionEditor::Open()
{
    if (transferManager == nullptr)
        return false;
    transferManager->EnsureTransfer(kTransferClass);
    transferManager->ReadTransfer(kTransferClass, 0);
    // The revert has to follow the read: it makes the edits start from the values just fetched
    // instead of the earlier ones.
    transferManager->RevertTransfer(kTransferClass);
    return true;
}

bool EventActionEditor::Apply()
{
    return WriteTransfers({kTransferClass}, false, false);
}

void EventActionEditor::Cancel()
{
    RevertTransfers({kTransferClass});
}

int EventActionEditor::GetTransferId(int)
{
    return kTransferClass;
}

bool EventActionEditor::IsFieldEnabled(int field)
{
    const qvx_drive::EventActionEntry* entry = Entry();
    // The field number goes straight in as the option byte's index, so the values of the Field
    // enum (0 and 2 to 5) cannot be renumbered freely.
    return entry != nullptr && IsKnownField(field) && entry->GetOptionByte(field);
}

bool EventActionEditor::GetFieldLabel(int field, std::string& text)
{
    return GetEventFieldCaption(field, text);
}

bool EventActionEditor::GetFieldUnits(int field, std::string& text)
{
    text = IsTimeField(field) ? "ms" : "";
    // A known field without a unit, such as the recoveries, succeeds with an empty text; an
    // unknown field answers false.
    return IsKnownField(field);
}

bool EventActionEditor::GetEnum(int field, int& value)
{
    const qvx_drive::EventActionEntry* entry = Entry();
    if (entry == nullptr)
        return false;
    if (field == kActionField) {
        value = entry->GetAction();
        return true;
    }
    if (field == kRecoveriesField) {
        value = entry->GetMaximumRecoveries();
        return true;
    }
    return false;
}

bool EventActionEditor::GetInt(int field, int& value)
{
    const qvx_drive::EventActionEntry* entry = Entry();
    if (entry == nullptr)
        return false;
    switch (field) {
    case kActionField:
        value = entry->GetAction();
        return true;
    case kDelayField:
        value = ToMilliseconds(entry->GetResponseTime());
        return true;
    case kNoRepeatField:
        value = ToMilliseconds(entry->GetTimeoutWindow());
        return true;
    case kRecoveryField:
        value = ToMilliseconds(entry->GetRecoveryTime());
        return true;
    case kRecoveriesField:
        value = entry->GetMaximumRecoveries();
        return true;
    default:
        return false;
    }
}

bool EventActionEditor::SetEnum(int field, int value)
{
    qvx_drive::EventActionEntry* entry = Entry();
    // The upper bound holds whatever the entry allows: 12 is refused even if IsActionAllowed would
    // accept it.
    if (entry == nullptr || field != kActionField || value < 0 || value > kLastChoosableAction ||
        !entry->IsActionAllowed(value))
        return false;
    entry->SetAction(value);
    return true;
}

int EventActionEditor::MostRecoveries() const
{
    return m_event == kPhaseDetectEvent ? kPhaseDetectMostRecoveries : kMostRecoveries;
}

std::string EventActionEditor::RangeMessage(int field)
{
    std::string label;
    GetFieldLabel(field, label);
    char text[160];
    // snprintf limits the message to the buffer, so a very long caption is cut at 159 characters
    // rather than written past the end.
    if (IsTimeField(field))
        std::snprintf(text, sizeof text, "%s must be between 0 and %d msec.", label.c_str(), kLongestTime);
    else
        std::snprintf(text, sizeof text, "%s must be between 0 and %d.", label.c_str(), MostRecoveries());
    return text;
}

bool EventActionEditor::SetInt(int field, int value)
{
    qvx_drive::EventActionEntry* entry = Entry();
    // The action is changed through SetEnum only. IsFieldEnabled also turns away unknown field
    // numbers, so past this line the field is one of the three times or the recoveries.
    if (entry == nullptr || !IsFieldEnabled(field) || field == kActionField)
        return false;
    const int most = IsTimeField(field) ? kLongestTime : MostRecoveries();
    // Both ends are allowed: a delay of 32767 is taken and 32768 refused. For event 53 the
    // recoveries stop at 10, so 11 is refused there.
    if (value < 0 || value > most) {
        SetError(RangeMessage(field));
        return false;
    }
    // Dividing by 1000.0 keeps the fraction: 250 ms is stored as 0.25 s and read back as 250.
    const double seconds = value / 1000.0;
    switch (field) {
    case kDelayField:
        entry->SetResponseTime(seconds);
        break;
    case kNoRepeatField:
        entry->SetTimeoutWindow(seconds);
        break;
    case kRecoveryField:
        entry->SetRecoveryTime(seconds);
        break;
    // Only the recoveries field can arrive here, and it is stored as a plain count, without the
    // conversion to seconds.
    default:
        entry->SetMaximumRecoveries(value);
        break;
    }
    return true;
}

bool EventActionEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field == kActionField) {
        const qvx_drive::EventActionEntry* entry = Entry();
        const qvx_drive::EventActionSettings* settings = Settings();
        if (entry == nullptr || settings == nullptr)
            return false;
        const bool extended = settings->GetBrakeActionsEnabled();
        for (const QVXDataEditor::EnumEntry& choice : EventActionEntries()) {
            // Two filters apply in turn: actions 8 to 11 need the brake actions enabled, and each
            // remaining choice must also be allowed for this event.
            if (choice.value >= 8 && choice.value <= 11 && !extended)
                continue;
            if (entry->IsActionAllowed(choice.value))
                entries.push_back(choice);
        }
        return true;
    }
    if (field == kRecoveriesField) {
        for (const QVXDataEditor::EnumEntry& choice : EventRecoveryEntries()) {
            // Uses the same limit as SetInt, so the list offers no number of recoveries that
            // SetInt would refuse as too large.
            if (choice.value <= MostRecoveries())
                entries.push_back(choice);
        }
        return true;
    }
    return false;
}
