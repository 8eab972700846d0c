/*
 * Supplies objects shared across the program without an owning window. Each source function
 * returns the same constant object on every call, made on the first one, so references to it stay
 * good until exit. The comparison table works the same way, while the baud-rate map is built anew
 * from the serial table and handed over by value.
 */
#include "app/framework/texts/ProgramObjects.h"

#include "app/framework/texts/ConnectionTexts.h"

namespace qvx_drive {

const ControlSource& NoSource()
{
    static const ControlSource source(kSourceNone, 0);
    return source;
}

const ControlSource& AuxiliaryEncoderSource()
{
    static const ControlSource source(kSourceAuxiliaryEncoder, 0);
    return source;
}

const ControlSource& HallSensorsSource()
{
    static const ControlSource source(kSourceHallSensors, 0);
    return source;
}

const ControlSource& CurrentSenseSource()
{
    static const ControlSource source(kSourceCurrentSense, 0);
    return source;
}

const ControlSource& MotorFeedbackSource()
{
    static const ControlSource source(kSourceMotorFeedback, 0);
    return source;
}

const ControlSource& CommunicationChannelSource()
{
    static const ControlSource source(kSourceCommunicationChannel, 0);
    return source;
}

const ControlSource& LibraryCommandSource()
{
    static const ControlSource source(kSourceLibraryCommand, 0);
    return source;
}

const ControlSource& PwmAndDirectionSource()
{
    static const ControlSource source(kSourcePwmAndDirection, 0);
    return source;
}

const ControlSource& StepAndDirectionSource()
{
    static const ControlSource source(kSourceStepAndDirection, 0);
    return source;
}

}  // namespace qvx_drive

const EnumTable<CompareOperatorEntryCount>& CompareOperatorEntries()
{
    // The values do not follow the display order: "<" is 1 at index 0 and ">" is 0 at index 4.
    static const EnumTable<CompareOperatorEntryCount> table{{
        {1, "<"},
        {3, "<="},
        {4, "=="},
        {2, ">="},
        {0, ">"},
        {5, "!="},
    }};
    return table;
}

std::map<std::string, int> MakeBaudRateIndexMap()
{
    std::map<std::string, int> indexes;
    const auto& rates = SerialBaudRateEntries();
    // The text "115200" gives 4, its place in the serial table. The map itself sorts by text, so
    // walking it puts "115200" before "9600". With a repeated text, emplace would keep the first
    // index.
    for (int index = 0; index < SerialBaudRateEntryCount; ++index)
        indexes.emplace(rates[static_cast<size_t>(index)].text, index);
    return indexes;
}
