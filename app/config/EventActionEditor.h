#pragma once

// The editor of one drive event's action settings (transfer class 16): the
// action the drive takes, the delay, no-repeat and recovery times in
// milliseconds and the number of recoveries. A field can be edited only when
// the connected drive has the event's parameter for it.

#include <string>

#include "app/framework/editing/TransferEditor.h"

namespace qvx_drive {
class EventActionEntry;
class EventActionSettings;
}  // namespace qvx_drive

class EventActionEditor : public TransferEditor {
public:
    enum Field { kActionField = 0, kDelayField = 2, kNoRepeatField = 3, kRecoveryField = 4, kRecoveriesField = 5 };

    static constexpr int kTransferClass = 16;
    static constexpr int kLongestTime = 32767;
    static constexpr int kMostRecoveries = 65535;
    // "Phase Detect Error" recovers at most this often, never unlimited.
    static constexpr int kPhaseDetectEvent = 53;
    static constexpr int kPhaseDetectMostRecoveries = 10;
    // Actions above this one are never chosen ("Deprecated" is only shown).
    static constexpr int kLastChoosableAction = 11;

    EventActionEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int event);

    int GetEvent() const { return m_event; }

    // Makes transfer 16 exist, reads it into the drive-values model and lets
    // the edits start from the drive's values.
    bool Open() override;
    // Writes transfer 16 to the drive, not verified.
    bool Apply() override;
    void Cancel() override;
    int GetTransferId(int field) override;

    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    bool GetEnum(int field, int& value) override;
    bool GetInt(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool SetInt(int field, int value) override;
    // Field 0: the actions the event allows (8 to 11 only with the brake
    // actions); field 5: the recoveries choices.
    bool GetEnumEntries(int field, EnumEntries& entries) override;

    // The largest number of recoveries the event accepts.
    int MostRecoveries() const;
    // The message that refuses a value of a time or recoveries field.
    std::string RangeMessage(int field);

private:
    qvx_drive::EventActionEntry* Entry() const;
    qvx_drive::EventActionSettings* Settings() const;

    int m_event;
};
