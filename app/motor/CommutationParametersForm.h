#pragma once

// "Advanced Commutation Settings": the commutation parameters the
// commutation pane sets through simple choices, in engineering terms (mode,
// synchronisation edge and amount of correction, hall table and valid-state
// mask, null-torque angles with their error windows and adjustments, encoder
// direction and polarity, torque-cycle adjustment, the auto-commutation
// tolerances, custom hall deviation, sine/cosine error window) and the status
// of the last automatic commutation. "Apply" writes everything and the
// blocks go to the drive; OK applies when something changed.
//
// The auto-commutation record is the dialog's own copy of the server's:
// read at construction, edited, and handed back whole on Apply.

#include <array>
#include <string>

#include "app/motor/AutoCommutationData.h"
#include "platform/ui/Dialog.h"

class CCommutationParametersForm : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    // Reads the commutation type, feedback device, synchronisation selection,
    // the auto-commutation record, the option code and the fitted sensors.
    explicit CCommutationParametersForm(CWnd* parent);
    ~CCommutationParametersForm() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The eleven-character status of the record's check words, or "N/A".
    static std::string StatusText(std::int32_t checkFlags, std::int32_t checkFlags2);
    // The synchronisation word written for sinusoidal commutation with an
    // edge: 2, plus 1 for the index edge, the correction code in bits 4-5,
    // and bit 2 of the word read at opening.
    static int SynchronizationWord(int edge, int correction, int wordAtOpening);

    int GetSelection() const { return m_selection; }
    bool IsApplyEnabled();
    int GetChangeCount() const { return m_changes; }

protected:
    void OnApply();
    void OnRadio();
    void OnIndexAngleChanged();
    void OnMaskChanged();
    void OnFieldChanged();
    void OnFieldKillFocus();

private:
    void Open();
    void Apply();
    void Compare();
    void CountChange();
    void ExchangeRadios(bool save);
    void Show(int id, bool show);
    void Enable(int id, bool enable);
    // The first hall angle or mask text that cannot be written, or 0.
    int FirstInvalidField();
    void Report(const std::exception& error);

    // Values read at construction.
    int m_commutationType = 0;
    int m_feedbackDevice = 0;
    int m_selection = 0;
    qvx_motor::AutoCommutationData m_record{};
    int m_optionCode = 0;
    int m_availability = 0;
    int m_changes = 0;
    int m_motorTypeWord = 0;
    int m_syncWordAtOpening = 0;
    bool m_loading = false;

    // Dialog data.
    int m_mode = 0;
    int m_correction = 0;
    int m_edge = 0;
    std::array<std::string, 8> m_hallAngles;
    std::string m_mask;
    int m_polarity = 0;
    int m_rotation = 0;
    int m_counts = 0;
    double m_phaseZero = 0.0;
    double m_hallSync1 = 0.0;
    double m_hallSync2 = 0.0;
    double m_hallError = 0.0;
    double m_hallAdjust = 0.0;
    double m_indexSync1 = 0.0;
    double m_indexSync2 = 0.0;
    double m_indexError = 0.0;
    double m_indexAdjust = 0.0;
    double m_cycleAmount = 0.0;
    int m_cycleCount = 0;
    std::string m_status;
    double m_encoderTolerance = 0.0;
    double m_indexTolerance = 0.0;
    double m_hallTolerance = 0.0;
    double m_widthTolerance = 0.0;
    float m_customHallDeviation = 5.0f;
    double m_sinCosWindow = 0.0;
};
