/*
 * Ties the question to its dialog template; CDialog does the rest.
 */
#include "app/framework/controls/DisableOrvaneDialog.h"

#include "app/resources/ControlResources.h"

CDisableOrvaneDialog::CDisableOrvaneDialog(CWnd* pParent) : CDialog(kv_resources::IDD_DISABLE_ORVANE, pParent) {}
