/*
 * Builds the two answers of the travel check from the values given to the setters: a distance with
 * its unit when the linear flag is non-zero, revolutions otherwise. The texts go onto the buttons
 * once, in OnInitDialog, so the values have to be set before the dialog opens.
 */
#include "app/motor/ConnectionFailureDialog.h"

#include <cstdio>

#include "app/resources/AutoCommTravelResources.h"

namespace {

template <typename... Values>
std::string Format(const char* format, Values... values)
{
    // snprintf cuts longer text to 511 characters plus the terminator, so a long unit shortens the
    // sentence and does not overrun the buffer.
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

CConnectionFailureDialog::CConnectionFailureDialog(CWnd* parent) : CDialog(kv_resources::IDD_AUTOCOMM_TRAVEL, parent)
{
    kv_resources::EnsureAutoCommTravelResources();
}

void CConnectionFailureDialog::SetUnitText(const std::string& unit)
{
    m_unit = Format("%s", unit.c_str());
}

std::string CConnectionFailureDialog::OkText() const
{
    return m_linear != 0 ? Format("The motor traveled %0.2lf %s in each direction.", m_travel, m_unit.c_str())
                         : Format("The motor rotated %0.2lf revolutions in each direction.", m_revolutions);
}

std::string CConnectionFailureDialog::CancelText() const
{
    return m_linear != 0
               ? Format("The motor did not travel %0.2lf %s in each direction.  Edit the Motor Data.", m_travel,
                        m_unit.c_str())
               : Format("The motor did not rotate %0.2lf revolutions in each direction.  Edit the Motor Data.",
                        m_revolutions);
}

BOOL CConnectionFailureDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDOK, OkText());
    SetDlgItemText(IDCANCEL, CancelText());
    UpdateData(FALSE);
    return TRUE;
}
