/*
 * Builds a dialog with two buttons and turns the one clicked into a choice for the caller.
 * OnInitDialog attaches the button members to the template's controls and dresses them; each
 * handler then stores its choice and ends the dialog.
 */
#include "app/shell/OpeningScreen.h"

#include <QAbstractButton>
#include <QPixmap>

#include "app/resources/ShellResources.h"
#include "app/shell/Kavelin300App.h"
#include "platform/ui/ResourceTable.h"

namespace {

constexpr int kSmallIconSize = 16;

QIcon SmallIcon(UINT id)
{
    const QImage image = CResourceTable::Instance().FindImage(id);
    if (image.isNull())
        return {};
    // The aspect ratio is kept, so an image of 32 by 16 becomes 16 by 8. A missing image was
    // turned into an empty icon above.
    return QIcon(QPixmap::fromImage(
        image.scaled(kSmallIconSize, kSmallIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void Prepare(CMFCButton& button, UINT iconId, const char* text, const char* tooltip)
{
    button.SetIcon(SmallIcon(iconId));
    // The widget is given the same size as the icon, so its own default does not decide how large
    // the icon is drawn.
    if (auto* widget = qobject_cast<QAbstractButton*>(button.GetWidget()))
        widget->setIconSize(QSize(kSmallIconSize, kSmallIconSize));
    button.SetWindowText(text);
    button.SetTooltip(tooltip);
}

}  // namespace

BEGIN_MESSAGE_MAP(OpeningScreen, CDialog)
ON_BN_CLICKED(kv_resources::IDC_OPEN_PROJECT, &OpeningScreen::OnOpen)
ON_BN_CLICKED(kv_resources::IDC_CONNECT_DRIVE, &OpeningScreen::OnConnect)
END_MESSAGE_MAP()

OpeningScreen::OpeningScreen(CWnd* pParent) : CDialog(kv_resources::IDD_OPENING_SCREEN, pParent) {}

BOOL OpeningScreen::OnInitDialog()
{
    CDialog::OnInitDialog();
    CKavelin300App* app = GetApp();
    if (app) {
        SetWindowText(app->GetProductName());
        if (QWidget* widget = GetWidget())
            widget->setWindowIcon(app->GetSmallIcon());
    }
    // Both members must be attached before Prepare, which works on the widget behind them.
    m_btnOpen.SubclassDlgItem(kv_resources::IDC_OPEN_PROJECT, this);
    m_btnConnect.SubclassDlgItem(kv_resources::IDC_CONNECT_DRIVE, this);
    Prepare(m_btnOpen, kv_resources::IDI_OPEN_PROJECT, "Open    ", "Click to open an existing project file");
    Prepare(m_btnConnect, kv_resources::IDI_CONNECT_DRIVE, "Connect", "Click to connect to a drive");
    return TRUE;
}

void OpeningScreen::OnOpen()
{
    // The choice is set before the dialog ends, so it is ready when the caller sees IDOK.
    m_nChoice = OpenProject;
    EndDialog(IDOK);
}

void OpeningScreen::OnConnect()
{
    m_nChoice = ConnectDrive;
    EndDialog(IDOK);
}
