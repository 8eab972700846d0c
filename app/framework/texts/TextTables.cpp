/*
 * Calls the accessor of each text table in turn and drops what it returns, because the call alone
 * is what brings a table into being. The order of the calls therefore sets the order of
 * construction, and C++ destroys statics in the reverse order. An entry that points into another
 * table has to be requested after that table, as the channel editors are after the channels.
 */
#include "app/framework/texts/TextTables.h"

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/framework/texts/ProgramObjects.h"
#include "app/framework/texts/SignalCategories.h"

void BuildTextTables()
{
    ConnectInterfaceEntries();
    // Channels before editors: statics end in reverse order, so an editor
    // never outlives the channel it points to when the main frame did not
    // delete them.
    ConnectChannels();
    ConnectChannelEditors();
    LastUsbDeviceText();
    SerialBaudRateEntries();
    CanBitRateEntries();
    CanChannelNumberEntries();
    CanOpenModeEntries();

    EventActionEntries();
    EventFieldCaptions();
    EventRecoveryEntries();
    ControlLoopEntries();
    CommandSourceEntries();
    BiquadInputEntries();
    AnalogScaleKindEntries();
    AuxFeedbackKindEntries();
    AuxFeedbackDirectionEntries();
    CaptureEdgeEntries();
    CaptureModeEntries();
    FollowingSourceEntries();
    HomingEdgeEntries();
    HomingDirectionEntries();
    PlsDirectionEntries();
    PlsBaseEntries();
    PlsModeEntries();
    PlsRolloverEntries();
    ThermistorKindEntries();
    ThermistorContactEntries();
    UserUnitsKindEntries();

    SignalCategoryTable();
    // The span for category 0 is empty, so this call can matter only for what GetSignals sets up
    // on the way.
    SignalCategories::GetSignals(0);
    PositionUnitLabel();
    VelocityUnitLabel();
    MotorVelocityUnitLabel();
    TemperatureUnitLabel();

    qvx_drive::NoSource();
    qvx_drive::AuxiliaryEncoderSource();
    qvx_drive::HallSensorsSource();
    qvx_drive::CurrentSenseSource();
    qvx_drive::MotorFeedbackSource();
    qvx_drive::CommunicationChannelSource();
    qvx_drive::LibraryCommandSource();
    qvx_drive::PwmAndDirectionSource();
    qvx_drive::StepAndDirectionSource();
    CompareOperatorEntries();
}
