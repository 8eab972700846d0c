#pragma once

// The status pane of the Motion Panel: live position, velocity, torque,
// following error and motion-engine status of the connected drive, polled on
// a timer while the drive is online. Each value is taken from the server's
// cached image and a fresh read is queued for the next tick.

#include <string>

#include "app/framework/controls/DriveDataUser.h"
#include "platform/ui/Dialog.h"

class CListCtrl;

class CExecutionStatusPane : public CDialog, public CDriveDataUser {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTimerId = 215;
    static constexpr UINT kPeriod = 500;
    enum Row { kPosition = 0, kVelocity, kTorque, kError, kEngine, kRowCount };

    explicit CExecutionStatusPane(CWnd* parent = nullptr);
    ~CExecutionStatusPane() override;

    // The unit texts of the position and error rows and of the velocity row.
    void SetUnitTexts(const std::string& position, const std::string& velocity);

    void SuspendDriveData() override;
    void ResumeDriveData(bool online) override;

    // The value and unit texts of a row (tests and the panel read them).
    std::string GetValueText(int row) const;
    std::string GetUnitText(int row) const;
    bool IsTimerRunning() const { return m_timer != 0; }

    // The position text: "%d" of the value rounded half away from zero,
    // unless that is shorter than 4 characters (5 when negative), then 4
    // significant digits.
    static std::string FormatPosition(double value);
    // The engine status text; "Unknown" outside the known statuses.
    static std::string EngineText(int status);

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();

private:
    CListCtrl* List() const;
    void Tick();
    void SetRow(int row, const std::string& value);
    void StartTimer();
    void StopTimer();

    UINT_PTR m_timer = 0;
    bool m_listed = false;
    bool m_reported = false;
    std::string m_positionUnit;
    std::string m_velocityUnit;
};
