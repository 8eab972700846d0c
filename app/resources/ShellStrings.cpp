// The string table entries of the start-up: the application title, the version,
// the release suffix, the frame caption and the 46 document templates ("\n" and
// the document name).

#include "app/resources/ShellResources.h"

namespace kv_resources {

namespace {

// Supplies the application's strings as one constant table, which RegisterShellResources adds to
// the resource table. In the MFC format for document strings, "\n" separates fields: "\nScope"
// splits into an empty window title and the document name "Scope", so the leading "\n" must stay.
// The rows are not in numeric order. Some numbers also serve as image ids elsewhere: 356 is a
// document name here and the white scope swatch among the images.
constexpr StringEntry kStrings[] = {
    {IDS_RELEASE_SUFFIX, " "},
    {IDR_MAINFRAME, "Kavelin"},
    {AFX_IDS_APP_TITLE, "Kavelin"},
    {IDS_VERSION, "7,3,2,0"},
    {672, "\nHelp"},
    {651, "\nUser Units"},
    {131, "\nScope"},
    {217, "\nMultimeter"},
    {649, "\nVelocity Feedback"},
    {636, "\nPower-up"},
    {345, "\nConfigure Command Source 0"},
    {346, "\nConfigure Command Source 1"},
    {141, "\nFeedback"},
    {152, "\nCurrent Loop"},
    {628, "\nCurrent Loop AC Induction"},
    {347, "\nConfigure Gain Set 0"},
    {348, "\nConfigure Gain Set 1"},
    {344, "\nAdvanced Loop Configuration"},
    {349, "\nLoop Filter Configuration"},
    {330, "\nConfigure Custom Filters"},
    {629, "\nVoltage"},
    {630, "\nCurrent"},
    {631, "\nVelocity"},
    {632, "\nPosition"},
    {633, "\nTemperature"},
    {634, "\nThermistor"},
    {635, "\nStop"},
    {637, "\nAnalog Inputs"},
    {638, "\nAnalog Outputs"},
    {639, "\nDigital Inputs"},
    {640, "\nDigital Outputs"},
    {303, "\nProgrammable Limit Switch"},
    {304, "\nExtended I/O"},
    {655, "\nEncoder Out"},
    {614, "\nBasic Event Configuration"},
    {613, "\nEvent Configuration"},
    {356, "\nNetwork Station Settings"},
    {641, "\nCAN RPDO Mapping"},
    {642, "\nCAN TPDO Mapping"},
    {643, "\nCAN TPDO Events"},
    {644, "\nEtherCat RPDO Mapping"},
    {645, "\nEtherCat TPDO Mapping"},
    {657, "\nHome"},
    {627, "\nPhase Detect"},
    {667, "\nJog"},
    {670, "\nMotion Engine Settings"},
    {669, "\nIndexing"},
    {138, "\nSequencing"},
    {337, "\nAutoComm"},
    {612, "\nMotor"},
};

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run.
std::span<const StringEntry> ShellStrings()
{
    return kStrings;
}

}  // namespace kv_resources
