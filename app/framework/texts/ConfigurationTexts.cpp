/*
 * Holds the choice lists and captions of the drive-configuration editors. Each accessor builds its
 * table on the first call and returns a reference to that one object, so callers share it. An
 * entry pairs a stored value with its text, and the entry's position is the order in which it is
 * offered; the two often differ, so a value has to be looked up by search and not used as an
 * index. FaultEventTable is a plain constant array instead and needs no first call.
 */
#include "app/framework/texts/ConfigurationTexts.h"

#include <algorithm>

const EnumTable<EventActionEntryCount>& EventActionEntries()
{
    // The texts of actions 0 to 11 come from EventActionNames, so a renamed action changes here
    // too. The loop stops before 12, because the name list has a real action there while this
    // table shows "Deprecated" for it.
    static const EnumTable<EventActionEntryCount> table = [] {
        EnumTable<EventActionEntryCount> entries;
        for (int action = 0; action < EventActionEntryCount - 1; ++action)
            entries[static_cast<size_t>(action)] = {action, EventActionNames[static_cast<size_t>(action)]};
        entries[EventActionEntryCount - 1] = {EventActionEntryCount - 1, "Deprecated"};
        return entries;
    }();
    return table;
}

const EnumTable<EventFieldCaptionCount>& EventFieldCaptions()
{
    // The fields stand in display order, not by number: field 3 is at index 1 and field 5 at index
    // 3. Field 1 has no caption.
    static const EnumTable<EventFieldCaptionCount> table{{
        {0, "Action"},
        {3, "No Repeat"},
        {2, "Delay"},
        {5, "Recoveries"},
        {4, "Recovery"},
    }};
    return table;
}

// Searches by field number because the table is not sorted by it: field 3 gives "No Repeat" and
// true, field 1 gives false.
bool GetEventFieldCaption(int field, std::string& text)
{
    const auto& captions = EventFieldCaptions();
    const auto found = std::find_if(captions.begin(), captions.end(),
                                    [field](const QVXDataEditor::EnumEntry& entry) { return entry.value == field; });
    if (found == captions.end()) {
        // Clearing the text keeps a caption from an earlier call from being shown for this field.
        text.clear();
        return false;
    }
    text = found->text;
    return true;
}

const EnumTable<EventRecoveryEntryCount>& EventRecoveryEntries()
{
    // The value is the recovery count itself, except for the two ends: 0 is "Latch" and 65535, the
    // largest 16-bit number, is "Unlimited". A count between the listed ones, such as 3, has no
    // entry.
    static const EnumTable<EventRecoveryEntryCount> table{{
        {0, "Latch"},
        {1, "1"},
        {2, "2"},
        {5, "5"},
        {10, "10"},
        {65535, "Unlimited"},
    }};
    return table;
}

// The upper half of each code is the block's class and the lower half the parameter within it:
// 0x28002C is parameter 0x2C of class 0x28. The two parameters of an event do not follow from each
// other ("Motor Over Temperature" has 0 and 6), so both are spelled out. A row removed without
// lowering FaultEventCount would still compile and leave a last entry with a null name.
constexpr std::array<FaultEvent, FaultEventCount> FaultEventTable{{
    {"Short Circuit", 0x28002C, 0x2B0000},
    {"Hardware Under Voltage", 0x28002E, 0x2B0001},
    {"Hardware Over Voltage", 0x28002F, 0x2B0002},
    {"Drive Over Temperature", 0x280030, 0x2B0003},
    {"Invalid Hall State", 0x28001A, 0x2B0004},
    {"Phase Sync. Error", 0x280017, 0x2B0005},
    {"Motor Over Temperature", 0x280000, 0x2B0006},
    {"Phase Detection Fault", 0x280033, 0x2B0015},
    {"Feedback Sensor Error", 0x280010, 0x2B0013},
    {"Motor Over Speed", 0x28001B, 0x2B001B},
    {"Max. Measured Position", 0x28001D, 0x2B001E},
    {"Min. Measured Position", 0x28001E, 0x2B001F},
    {"Comm. Channel Error", 0x280029, 0x2B002D},
    {"PWM Input Broken Wire", 0x280039, 0x2B0032},
    {"Log Entry Missed", 0x280001, 0x2B0007},
    {"User Inhibit", 0x280003, 0x2B0008},
    {"User Disable", 0x280037, 0x2B0030},
    {"Positive Limit", 0x280004, 0x2B0009},
    {"Negative Limit", 0x280005, 0x2B000A},
    {"Current Limiting", 0x280006, 0x2B000B},
    {"Continuous Current", 0x280007, 0x2B000C},
    {"Current Loop Saturated", 0x280008, 0x2B000D},
    {"User Under Voltage", 0x280009, 0x2B000E},
    {"User Over Voltage", 0x28000A, 0x2B000F},
    {"Shunt Regulator", 0x280011, 0x2B0014},
    {"At Command", 0x280013, 0x2B0017},
    {"Velocity Following Error", 0x280014, 0x2B0018},
    {"Positive Velocity Limit", 0x280015, 0x2B0019},
    {"Negative Velocity Limit", 0x280016, 0x2B001A},
    {"Position Following Error", 0x280020, 0x2B0021},
    {"Max. Target Position Limit", 0x280021, 0x2B0022},
    {"Min. Target Position Limit", 0x280022, 0x2B0023},
    {"PVT Buffer Full", 0x280023, 0x2B0027},
    {"PVT Buffer Empty", 0x280024, 0x2B0028},
    {"PVT Buffer Threshold", 0x280025, 0x2B0029},
    {"PVT Buffer Failure", 0x280026, 0x2B002A},
    {"PVT Buffer Empty Stop", 0x280027, 0x2B002B},
    {"PVT Sequence Number", 0x280028, 0x2B002C},
}};

const EnumTable<ControlLoopEntryCount>& ControlLoopEntries()
{
    // Value 4 comes before value 3, so index 2 holds 4 and index 3 holds 3.
    static const EnumTable<ControlLoopEntryCount> table{{
        {1, "Current"},
        {2, "Velocity"},
        {4, "Position Around Velocity"},
        {3, "Position Around Current"},
    }};
    return table;
}

const EnumTable<CommandSourceEntryCount>& CommandSourceEntries()
{
    // The values 2, 7, 9 and 11 are the same numbers as the auxiliary encoder, communication
    // channel, PWM and step sources in ProgramObjects.h. They are not in order: 11 is at index 2.
    static const EnumTable<CommandSourceEntryCount> table{{
        {0, "No Command"},
        {1, "Analog Input"},
        {11, "Step & Direction"},
        {9, "PWM & Direction"},
        {2, "Encoder Following"},
        {10, "Interface Input"},
        {7, "Communication Channel"},
    }};
    return table;
}

const EnumTable<BiquadInputEntryCount>& BiquadInputEntries()
{
    // Value 2 has no entry and 5 comes before 4, so from index 2 on, position and value differ.
    static const EnumTable<BiquadInputEntryCount> table{{
        {0, "Disabled"},
        {1, "Velocity Feedback"},
        {3, "Command Source"},
        {5, "Velocity Command "},
        {4, "Current Command"},
    }};
    return table;
}

const EnumTable<AnalogScaleKindEntryCount>& AnalogScaleKindEntries()
{
    static const EnumTable<AnalogScaleKindEntryCount> table{{{0, "Rotary"}, {1, "Linear"}}};
    return table;
}

const EnumTable<AuxFeedbackKindEntryCount>& AuxFeedbackKindEntries()
{
    static const EnumTable<AuxFeedbackKindEntryCount> table{{{0, "Rotary"}, {1, "Linear"}}};
    return table;
}

const EnumTable<AuxFeedbackDirectionEntryCount>& AuxFeedbackDirectionEntries()
{
    // Zero is the inverted direction here, so a cleared parameter does not mean "Standard".
    static const EnumTable<AuxFeedbackDirectionEntryCount> table{{{0, "Inverted"}, {1, "Standard"}}};
    return table;
}

const EnumTable<CaptureEdgeEntryCount>& CaptureEdgeEntries()
{
    // The values start at 1, one above the index, and there is no entry for 0.
    static const EnumTable<CaptureEdgeEntryCount> table{{{1, "Rising"}, {2, "Falling"}, {3, "Both"}}};
    return table;
}

const EnumTable<CaptureModeEntryCount>& CaptureModeEntries()
{
    static const EnumTable<CaptureModeEntryCount> table{{{0, "Single"}, {1, "Continuous"}}};
    return table;
}

const EnumTable<FollowingSourceEntryCount>& FollowingSourceEntries()
{
    // The values are source numbers, 2 for the auxiliary encoder and 7 for the communication
    // channel, and not the positions 0 and 1.
    static const EnumTable<FollowingSourceEntryCount> table{{{2, "Aux Encoder"}, {7, "Network Host"}}};
    return table;
}

const EnumTable<HomingEdgeEntryCount>& HomingEdgeEntries()
{
    // Unlike the capture edges, this list has a "None" at 0, and no entry for both edges.
    static const EnumTable<HomingEdgeEntryCount> table{{{0, "None"}, {1, "Rising"}, {2, "Falling"}}};
    return table;
}

const EnumTable<HomingDirectionEntryCount>& HomingDirectionEntries()
{
    static const EnumTable<HomingDirectionEntryCount> table{{{0, "None"}, {1, "Positive"}, {2, "Negative"}}};
    return table;
}

const EnumTable<PlsDirectionEntryCount>& PlsDirectionEntries()
{
    static const EnumTable<PlsDirectionEntryCount> table{{{0, "Bidirectional"}, {1, "Forward"}, {2, "Reverse"}}};
    return table;
}

const EnumTable<PlsBaseEntryCount>& PlsBaseEntries()
{
    static const EnumTable<PlsBaseEntryCount> table{{{0, "Position"}, {1, "Time"}}};
    return table;
}

EnumTable<PlsModeEntryCount>& PlsModeEntries()
{
    // This table is not const because its texts are filled in later. A text written through the
    // reference stays for the rest of the run and is seen by every caller.
    static EnumTable<PlsModeEntryCount> table{{{0, "Disabled"}, {1, ""}, {2, ""}}};
    return table;
}

const EnumTable<PlsRolloverEntryCount>& PlsRolloverEntries()
{
    static const EnumTable<PlsRolloverEntryCount> table{{{0, "Rollover"}, {1, "Position"}}};
    return table;
}

const EnumTable<ThermistorKindEntryCount>& ThermistorKindEntries()
{
    // The order is the reverse of the values, so an entry's index is 2 minus its value: "None" is
    // first with value 2.
    static const EnumTable<ThermistorKindEntryCount> table{{{2, "None"}, {1, "Switch"}, {0, "Thermistor"}}};
    return table;
}

const EnumTable<ThermistorContactEntryCount>& ThermistorContactEntries()
{
    // Reversed as well: "Closed" is first with value 1.
    static const EnumTable<ThermistorContactEntryCount> table{{{1, "Closed"}, {0, "Open"}}};
    return table;
}

const EnumTable<UserUnitsKindEntryCount>& UserUnitsKindEntries()
{
    static const EnumTable<UserUnitsKindEntryCount> table{{{0, "Rotary"}, {1, "Linear"}}};
    return table;
}
