#pragma once

// The "AutoComm" page: the drive's present feedback and commutation settings
// ("Present Values:") beside what the last auto-commutation run measured
// ("AutoComm Values:"). "Start AutoCommutation" checks the drive, warns how
// far the motor moves, runs the measurement behind its progress dialog,
// restores the drive, lets the wiring check and phase detection refine the
// result where the feedback needs them and asks whether the motor moved as
// announced; the page then judges the record, proposes the settings and
// tells every difference in one message. Nothing of a run reaches the drive
// before Apply.
//
// User-interface thread. Every handler reports a failed server call with
// the message box and leaves the page as it stands.

#include <functional>
#include <memory>
#include <string>

#include "app/config/EncoderWiringCheck.h"
#include "app/framework/editing/QVXFormView.h"
#include "app/motor/AutoCommutation.h"
#include "app/motor/AutoCommutationData.h"
#include "platform/ui/RuntimeClass.h"

class CMotorDataObject;
class CMotorFeedbackObject;

namespace qvx_drive {
class AutoCommCommander;
class IDriveClock;
}  // namespace qvx_drive

// What the save of the accepted results needs of the page, gathered in one
// call.
struct AutoCommViewValues {
    // The AutoComm boxes: encoder, index and halls.
    bool encoderTicked = false;
    bool indexTicked = false;
    bool hallsTicked = false;
    // The proposed resolution as edited.
    std::string resolutionText;
    // The polarity combo's selection: 0 "Inverted", 1 "Standard" (-1 none).
    int polaritySelection = -1;
    // The hall phasing combo's text ("Other", "60", "120").
    std::string hallPhasingText;
    // The item data of the type and sync combos' selections (0 without one).
    int type = 0;
    int sync = 0;
    // The present "Motor_Type" word.
    int presentMotorType = 0;
    qvx_motor::AutoCommutationData record{};
    int numberOfIndices = 0;
    int optionCode = 0;
    bool optionCode2Or3 = false;
    // "Motor_Feedback_Device" is 4.
    bool resolver = false;
    // The page's objects (owned by the page).
    CMotorFeedbackObject* feedback = nullptr;
    CMotorDataObject* motor = nullptr;
    // The wiring check's outputs: offset angle in electrical degrees and
    // direction flag.
    double wiringOffsetAngle = 0.0;
    int wiringDirection = 0;
};

class CAutoCommDataConfirmationView : public CQVXFormView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CAutoCommDataConfirmationView)

public:
    static constexpr UINT kHelpTopic = 742;
    static constexpr UINT kHelpId = 720;
    static constexpr const char* kNotBrushless = "Auto Comm only works with Brushless Motors!";

    CAutoCommDataConfirmationView();
    ~CAutoCommDataConfirmationView() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;
    void OnApply() override;
    void Refresh() override;
    void InitView() override;

    // ---- message handlers ----
    void OnStartAutoCommutation();
    void OnIndexClicked();
    void OnTypeChanged();
    void OnValueChanged();

    // ---- the page ----
    // Tells the user and closes the page for a motor that is not brushless.
    bool CheckBrushlessMotor();
    void LoadPresentValues();
    void ShowPresentValues();
    void ShowPresentCommutation();
    void ResetResultControls();
    // Fills the type and sync combos with what the hall, encoder and index
    // results allow; gives the proposed sync and type (item data).
    void FillTypeSyncCombos(int halls, int encoder, int index, int& sync, int& type);
    void SelectTypeAndSync(int sync, int type);
    bool IsResolverFeedback();

    // ---- the start ----
    double GetAutoCommCurrent();
    void RunPhaseDetection();

    // ---- the evaluation of a run ----
    void ShowResults();
    int CheckHalls();
    int CheckEncoder();
    int CheckIndex();
    bool CheckLineCount();
    void ComputeAutoCommResolution(int encoder, int index);
    int DetectChanges();
    int HallPhasingChanged();
    int ResolutionChanged();
    int PolarityChanged();

    // ---- what the save reads ----
    AutoCommViewValues GetValues();
    qvx_motor::AutoCommutationData& Record() { return m_record; }
    const qvx_motor::AutoCommutationData& Record() const { return m_record; }
    int GetOptionCodeValue() const { return m_optionCode; }
    bool HasOptionCode2Or3Flag() const { return m_optionCode2Or3 != 0; }
    int GetNumberOfIndices() const { return m_numberOfIndices; }
    int GetPresentMotorType() const { return m_presentMotorType; }
    CMotorDataObject* GetMotor() const { return m_motor.get(); }
    CMotorFeedbackObject* GetFeedback() const { return m_feedback.get(); }
    const qvx_config::EncoderWiringCheckData& GetWiringCheckData() const { return m_wiring; }
    const std::string& GetPresentResolutionText() const { return m_presentResolution; }
    const std::string& GetProposedResolutionText() const { return m_proposedResolution; }
    const std::string& GetPresentPhasingText() const { return m_presentPhasing; }

    // The measurement of one run behind its progress dialog (the worker on
    // the program's server by default); answers 1 with the record filled,
    // 2 cancelled or without results, 3 the drive was lost. Tests put a
    // scripted run here.
    using RunStep = std::function<int(qvx_motor::AutoCommutationData& record)>;
    void SetRunStep(RunStep run) { m_runStep = std::move(run); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void StartAutoCommutation();
    int RunMeasurement();
    // Restores the drive after a start; a failure of its own is reported.
    void RestoreDrive();
    void UpdateCaptionBar();
    qvx_drive::IDriveClock& Clock() const;
    void ShowRow(std::initializer_list<int> ids, bool show);
    void Enable(int id, bool enable);
    void SetCheck(int id, bool ticked);
    bool IsTicked(int id) const;
    std::string ComboText(int id) const;
    int SelectedData(int id) const;
    bool IsTypeComboVisible() const;
    // Sets the controls from the members without counting as an edit.
    void ShowMembers();

    std::unique_ptr<CMotorDataObject> m_motor;
    std::unique_ptr<CMotorFeedbackObject> m_feedback;
    int m_presentSyncMode = 0;
    int m_presentMotorType = 0;
    int m_numberOfIndices = 0;
    int m_optionCode2Or3 = 0;
    int m_numberOfPoles = 0;
    float m_polePitch = 0.0f;
    double m_presentCountsPerCycle = 0.0;
    std::string m_message;
    std::string m_presentPhasing;
    std::string m_presentResolution;
    std::string m_proposedResolution;
    std::string m_presentPolarity;
    qvx_motor::CAutoCommutation m_autoCommutation;
    qvx_motor::AutoCommutationData m_record{};
    int m_optionCode = 0;
    qvx_config::EncoderWiringCheckData m_wiring{};
    std::unique_ptr<qvx_drive::AutoCommCommander> m_autoComm;
    RunStep m_runStep;
    // The page sets its own controls: their change notices are no edits.
    bool m_settingControls = false;
    // The commutation section is shown for the option code's feedback.
    bool m_commutationShown = true;
};
