/*
 * Reads what the System Browser shows from three places. Drive settings go through Values, which
 * has the transfer manager ensure a class of data before the model is read; single parameters come
 * from the server by code; index and sequence names come from the motion cache. A missing model,
 * manager or server raises a COM error, while a missing commander, cache, area or sequence gives
 * false or an empty text.
 */
#include "app/shell/AppSystemBrowserSource.h"

#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/MotorSettings.h"
#include "app/model/NetworkSection.h"
#include "app/model/NetworkSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/model/SoftwareSection.h"
#include "app/model/UserParameterSettings.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/Move.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/SequenceArea.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motion/StepTypeNames.h"
#include "app/shell/Kavelin300App.h"
#include "platform/com/ComError.h"

namespace {

// The drive-values model after the class is ensured; E_POINTER without one.
qvx_drive::DriveModel& Values(CKavelin300App& app, int cls)
{
    // Both pointers are checked before the transfer is requested, so a missing model costs no
    // transfer. The returned reference belongs to the application and is meant for immediate use.
    qvx_drive::TransferManager* manager = app.GetTransferManager();
    qvx_drive::DriveModel* model = app.GetDriveValuesModel();
    if (!manager || !model)
        qvx::com::_com_issue_error(E_POINTER);
    // The transfer has to come before any reading of the model. Each caller passes the number of
    // the class its settings belong to, so a new reading needs the matching number as well as the
    // right getter.
    manager->EnsureTransfer(cls);
    return *model;
}

}  // namespace

bool CAppSystemBrowserSource::IsProjectLoaded()
{
    return m_app.IsProjectActive() != 0;
}

std::string CAppSystemBrowserSource::DriveName()
{
    return Values(m_app, 44).GetSoftware().GetUserParameters().GetDriveName();
}

std::string CAppSystemBrowserSource::MotorName()
{
    // The motor's name is its manufacturer and the second text its model; both need the same
    // class, 26.
    return Values(m_app, 26).GetPowerStage().GetMotor().GetManufacturer();
}

std::string CAppSystemBrowserSource::MotorSecondText()
{
    return Values(m_app, 26).GetPowerStage().GetMotor().GetModel();
}

int CAppSystemBrowserSource::IoGroupCount(int group)
{
    return Values(m_app, 8).GetControlBoard().GetBoard().GetIoCount(group);
}

bool CAppSystemBrowserSource::HasSignal(int kind, int index)
{
    // The signal itself is not handed out; finding one is the whole answer.
    return Values(m_app, 8).GetControlBoard().GetBoard().FindSignal(kind, index) != nullptr;
}

bool CAppSystemBrowserSource::LacksFeature(int feature)
{
    return Values(m_app, 9).GetControlBoard().GetFirmware().LacksFeature(feature);
}

int CAppSystemBrowserSource::FirmwareNetworkKind()
{
    return Values(m_app, 9).GetControlBoard().GetFirmware().GetNetworkKind();
}

int CAppSystemBrowserSource::NetworkFirstValue()
{
    return Values(m_app, 27).GetNetwork().GetNetwork().GetKind();
}

bool CAppSystemBrowserSource::ConfigurationOneEnabled()
{
    // The browser counts configurations from 0, so its number one is the model's second; the gain
    // sets follow the same pattern.
    return Values(m_app, 13).GetControl().GetDriveConfiguration().IsSecondConfigurationEnabled();
}

bool CAppSystemBrowserSource::GainSetOneEnabled()
{
    return Values(m_app, 13).GetControl().GetDriveConfiguration().IsSecondGainSetEnabled();
}

int CAppSystemBrowserSource::SourceInSlot(int slot)
{
    const qvx_drive::ControlSource* source = Values(m_app, 13).GetControl().GetDriveConfiguration().GetSource(slot);
    // An empty slot gives -1 instead of a source kind.
    return source ? source->GetKind() : -1;
}

bool CAppSystemBrowserSource::SequencesEnabled()
{
    // Any nonzero value of the byte means that sequences are enabled.
    return Values(m_app, 24).GetMotion().GetMotionEngine().GetBoardByte16() != 0;
}

bool CAppSystemBrowserSource::MotionEngineSupported()
{
    // This one bypasses Values: no transfer is requested, and a missing commander means
    // unsupported instead of raising an error.
    qvx_drive::MotionEngineCommander* commander = m_app.GetMotionEngineCommander();
    return commander && commander->IsSupported();
}

long CAppSystemBrowserSource::ServerValue(long code)
{
    // The smart pointer releases the server on every way out, including the throws below.
    CComPtr<IPellix> pellix;
    m_app.GetPellix(pellix);
    if (!pellix)
        qvx::com::_com_issue_error(E_POINTER);
    LONG value = 0;
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    // A failed call leaves as a COM error, so the value is returned only after the call itself has
    // succeeded.
    qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(code, &value, &error));
    return value;
}

int CAppSystemBrowserSource::IndexNumberOf(qvx_drive::Move* move)
{
    // The null test must stay first, since the kind is read through the pointer.
    return move != nullptr && move->GetMoveKind() == qvx_drive::Move::kIndexMove ? move->GetNumber() : -1;
}

std::string CAppSystemBrowserSource::IndexName(int number)
{
    // The indexes are the moves heading the sequences of area 0.
    constexpr int kIndexArea = 0;
    // Each lookup runs only if the one before it found something, so a missing cache, area or
    // sequence ends in the same null test below.
    qvx_drive::MotionCache* cache = m_app.GetMotionCache();
    qvx_drive::SequenceArea* area = cache != nullptr ? cache->GetArea(kIndexArea) : nullptr;
    const qvx_drive::Sequence* sequence = area != nullptr ? area->FindSequence(number) : nullptr;
    // The step count is tested before step 0 is fetched: a sequence may exist and still be empty.
    if (sequence == nullptr || sequence->GetStepCount() == 0)
        return {};
    // Two casts narrow the first step down: it must be a move step, and its move must be an index.
    // A sequence that starts with another kind of step, or with a jog, yields an empty name.
    const auto* step = dynamic_cast<const qvx_drive::MoveStep*>(sequence->GetStep(0));
    const auto* index = step != nullptr ? dynamic_cast<const qvx_drive::Index*>(step->GetMove()) : nullptr;
    return index != nullptr ? index->GetName() : std::string();
}

std::string CAppSystemBrowserSource::SequenceName(int number)
{
    // The program's sequences are those of area 1.
    constexpr int kProgramArea = 1;
    qvx_drive::MotionCache* cache = m_app.GetMotionCache();
    qvx_drive::SequenceArea* area = cache != nullptr ? cache->GetArea(kProgramArea) : nullptr;
    const qvx_drive::Sequence* sequence = area != nullptr ? area->FindSequence(number) : nullptr;
    // The text is formatted by the shared helper and not taken from the sequence's bare name.
    return sequence != nullptr ? kv_ii::FormatSequenceName(*sequence) : std::string();
}
