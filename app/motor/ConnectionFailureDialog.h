#pragma once

// The travel check after an auto-commutation run: its two buttons say that
// the motor did (OK) or did not (Cancel) travel or rotate as far as the
// movement warning announced; Cancel drops the run.

#include <string>

#include "platform/ui/Dialog.h"

class CConnectionFailureDialog : public CDialog {
public:
    explicit CConnectionFailureDialog(CWnd* parent = nullptr);

    void SetLinear(int linear) { m_linear = linear; }
    void SetRevolutions(double revolutions) { m_revolutions = revolutions; }
    void SetTravel(double travel) { m_travel = travel; }
    void SetUnitText(const std::string& unit);

    BOOL OnInitDialog() override;

    // The two answers' texts as the dialog shows them.
    std::string OkText() const;
    std::string CancelText() const;

private:
    std::string m_unit;
    int m_linear = 0;
    double m_revolutions = 0.0;
    double m_travel = 0.0;
};
