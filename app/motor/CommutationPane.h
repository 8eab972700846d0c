#pragma once

// The "Commutation" box of the Motor page. For brushless motors: whether the
// hall sensors take part in commutation, the hall spacing, trapezoidal or
// sinusoidal commutation, and a reset of the drive's commutation settings to
// the motor's defaults. For brush and AC induction motors: the phase pair.
// Choices stay in the server's cache until the page applies (Apply); the
// reset writes and stores at once.

#include <string>

#include "platform/ui/DialogEx.h"

class CMotorDataDocument;

class CCommutationPane : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    // `data` gives the motor type name and the feedback object's index
    // synchronisation; null reads neither.
    CCommutationPane(bool brushless, int optionCode, CWnd* parent, CMotorDataDocument* data);
    ~CCommutationPane() override;

    static UINT TemplateId();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void SetMotorAndFeedback(bool brushless, int optionCode);
    // Stores the pane's choices into the server and writes them.
    void Apply();
    // Rereads the server's values into the controls.
    void Reload();

    // The synchronisation word the pane writes: 65, 64 or 8.
    int SynchronizationWord() const;
    bool IsEncoderUsed() const { return m_encoderUsed; }

    // "Motor_Type" word to its motor type text.
    static std::string MotorTypeText(int word);

protected:
    void OnModeClicked();
    void OnRButtonDown(UINT flags, CPoint point);
    void OnPhasePairChanged();
    void OnReset();
    void OnHallClicked();
    void OnSpacingChanged();
    LRESULT OnIndexState(WPARAM wParam, LPARAM lParam);
    LRESULT OnEncoderState(WPARAM wParam, LPARAM lParam);

private:
    void ResetCommutation();
    void UpdateForMotorAndFeedback();
    void SetACInductionState();
    bool IsACInduction() const;
    void UpdateModeRadios(bool encoderUsed);
    void HallClicked();
    void LoadPhasePair();
    void InitialiseControls();
    void SetTrapezoidal();
    void SetSinusoidal();
    void Commit();
    void NotifyParent();
    void Show(int id, bool show);
    void Enable(int id, bool enable);
    bool IsVisible(int id);
    bool IsChecked(int id);
    void Report(const std::exception& error);

    CWnd* m_parent;
    CMotorDataDocument* m_data;
    int m_modeIndex = -1;
    int m_hallCheck = 0;
    bool m_brushless;
    int m_optionCode;
    bool m_encoderUsed = false;
    bool m_indexSyncAvailable = false;
    bool m_hallsUsedAtStart = false;
    bool m_readOnly = false;
    int m_syncCode = 0x30013;
    int m_commutationWord = 0;
    bool m_initialised = false;
    bool m_initialising = false;
    bool m_layoutDone = false;
    // Taken at the end of the initialisation.
    bool m_snapIndexSync = false;
    bool m_snapEncoderUsed = false;
    bool m_snapHalls = false;
    bool m_snapSinusoidal = false;
};
