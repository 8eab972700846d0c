// Dialogs 1066 to 1070 (channel panes), 199 (the drive search) and
// image 1062 (the USB search button).

#include <QImage>
#include <QPainter>

#include "app/resources/ChannelResources.h"

namespace kv_resources {

namespace {

// Describes the connection settings panes, one for each kind of channel, together with the drive
// search dialog and a painted button image. The panes have one frame size and reuse the same
// control ids for the same role, so code can address the drive address or the defaults button
// alike in each of them. A control that a channel does not need is either hidden or left out, and
// a lookup has to allow for both. EnsureChannelResources registers the dialogs and the image
// together and has to run before one of them is used.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// Auto Detect exists in this pane only. The kbit/s text is created hidden here but visible in the
// CAN pane, under the same id. The button row sets the frame: 77 + 64 = 141 leaves 7 of 148
// across, and 90 + 14 = 104 leaves 7 of 111 down.
constexpr DlgControl kSerialControls[] = {
    dlg::LTEXT("Drive Address:", IDC_CHANNEL_ADDRESS_LABEL, 7, 9, 55, 8),
    dlg::EDITTEXT(IDC_CHANNEL_ADDRESS, 65, 7, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Serial Port:", IDC_CHANNEL_PORT_LABEL, 7, 27, 55, 8),
    dlg::COMBOBOX(IDC_CHANNEL_PORT, 65, 25, 76, 80, kList),
    dlg::LTEXT("Baud Rate:", IDC_CHANNEL_RATE_LABEL, 7, 45, 55, 8),
    dlg::COMBOBOX(IDC_CHANNEL_RATE, 65, 43, 50, 80, kList),
    dlg::LTEXT("kbit/s", IDC_CHANNEL_RATE_UNITS, 118, 45, 25, 8, NOT_WS_VISIBLE),
    dlg::PUSHBUTTON("Restore Defaults", IDC_CHANNEL_DEFAULTS, 7, 90, 64, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Auto Detect...", IDC_CHANNEL_AUTO_DETECT, 77, 90, 64, 14, WS_TABSTOP),
};
constexpr DlgTemplate kSerial{IDD_SERIAL_CHANNEL_PANE, "", 0, 0, 148, 111, WS_CHILD, "MS Shell Dlg", 8,
                              kSerialControls};

// The port and rate ids carry other captions here, Channel and Bus Speed, so shared code should go
// by id and not by text.
constexpr DlgControl kCanControls[] = {
    dlg::LTEXT("Node-ID:", IDC_CHANNEL_ADDRESS_LABEL, 7, 9, 55, 8),
    dlg::EDITTEXT(IDC_CHANNEL_ADDRESS, 65, 7, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Channel:", IDC_CHANNEL_PORT_LABEL, 7, 27, 55, 8),
    dlg::COMBOBOX(IDC_CHANNEL_PORT, 65, 25, 50, 80, kList),
    dlg::LTEXT("Bus Speed:", IDC_CHANNEL_RATE_LABEL, 7, 45, 55, 8),
    dlg::COMBOBOX(IDC_CHANNEL_RATE, 65, 43, 50, 80, kList),
    dlg::LTEXT("kbit/s", IDC_CHANNEL_RATE_UNITS, 118, 45, 25, 8),
    dlg::PUSHBUTTON("Restore Defaults", IDC_CHANNEL_DEFAULTS, 7, 90, 64, 14, WS_TABSTOP),
};
constexpr DlgTemplate kCan{IDD_CAN_CHANNEL_PANE, "", 0, 0, 148, 111, WS_CHILD, "MS Shell Dlg", 8, kCanControls};

// The baud rate label and list stay in the template but hidden, the list also disabled, so a
// lookup by id still finds them. The search button has no text: BS_BITMAP makes it show an image,
// which has to be set at run time.
constexpr DlgControl kUsbControls[] = {
    dlg::LTEXT("Drive Address:", IDC_CHANNEL_ADDRESS_LABEL, 7, 9, 55, 8),
    dlg::EDITTEXT(IDC_CHANNEL_ADDRESS, 65, 7, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::PUSHBUTTON("", IDC_CHANNEL_USB_SEARCH, 108, 6, 16, 14, BS_BITMAP | WS_TABSTOP),
    dlg::LTEXT("USB Device:", IDC_CHANNEL_PORT_LABEL, 7, 27, 55, 8),
    dlg::COMBOBOX(IDC_CHANNEL_PORT, 65, 25, 76, 80, kList),
    dlg::LTEXT("Baud Rate:", IDC_CHANNEL_RATE_LABEL, 7, 45, 55, 8, NOT_WS_VISIBLE),
    dlg::COMBOBOX(IDC_CHANNEL_RATE, 65, 43, 50, 80, kList | NOT_WS_VISIBLE | WS_DISABLED),
    dlg::PUSHBUTTON("Restore Defaults", IDC_CHANNEL_DEFAULTS, 7, 90, 64, 14, WS_TABSTOP),
};
constexpr DlgTemplate kUsb{IDD_USB_CHANNEL_PANE, "", 0, 0, 148, 111, WS_CHILD, "MS Shell Dlg", 8, kUsbControls};

// There is no port or rate control in this pane, so a lookup of those ids finds nothing. CONTROL
// takes its kind and style before the rectangle, while the other helpers take the style last.
constexpr DlgControl kEthernetControls[] = {
    dlg::LTEXT("Drive Address:", IDC_CHANNEL_ADDRESS_LABEL, 7, 9, 55, 8),
    dlg::EDITTEXT(IDC_CHANNEL_ADDRESS, 65, 7, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Ip Address:", IDC_CHANNEL_IP_LABEL, 7, 27, 55, 8),
    dlg::CONTROL("", IDC_CHANNEL_IP_ADDRESS, CtlKind::IPAddress, WS_TABSTOP, 65, 25, 76, 12),
    dlg::PUSHBUTTON("Restore Defaults", IDC_CHANNEL_DEFAULTS, 7, 90, 64, 14, WS_TABSTOP),
};
constexpr DlgTemplate kEthernet{IDD_ETHERNET_CHANNEL_PANE, "", 0, 0, 148, 111, WS_CHILD, "MS Shell Dlg", 8,
                                kEthernetControls};

// WS_GROUP on Local opens the radio pair and the flag on the number edit closes it, so that Local
// and Remote exclude each other and nothing else joins them.
constexpr DlgControl kSynqNetControls[] = {
    dlg::LTEXT("Node:", IDC_CHANNEL_ADDRESS_LABEL, 7, 9, 55, 8),
    dlg::EDITTEXT(IDC_CHANNEL_ADDRESS, 65, 7, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Controller:", IDC_CHANNEL_CONTROLLER_LABEL, 7, 27, 55, 8),
    dlg::AUTORADIOBUTTON("Local", IDC_CHANNEL_LOCAL, 65, 26, 35, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Remote", IDC_CHANNEL_REMOTE, 102, 26, 40, 10),
    dlg::LTEXT("Number", IDC_CHANNEL_NUMBER_LABEL, 7, 43, 55, 8),
    dlg::EDITTEXT(IDC_CHANNEL_NUMBER, 65, 41, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP),
    dlg::LTEXT("Port", IDC_CHANNEL_REMOTE_PORT_LABEL, 7, 59, 55, 8),
    dlg::EDITTEXT(IDC_CHANNEL_REMOTE_PORT, 65, 57, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Address", IDC_CHANNEL_REMOTE_ADDRESS_LABEL, 7, 75, 55, 8),
    dlg::EDITTEXT(IDC_CHANNEL_REMOTE_ADDRESS, 65, 73, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::PUSHBUTTON("Restore Defaults", IDC_CHANNEL_DEFAULTS, 7, 90, 64, 14, WS_TABSTOP),
};
constexpr DlgTemplate kSynqNet{IDD_SYNQNET_CHANNEL_PANE, "", 0, 0, 148, 111, WS_CHILD, "MS Shell Dlg", 8,
                               kSynqNetControls};

// Read-only edits show results that the user can select and copy but not type over.
constexpr DWORD kResult = ES_AUTOHSCROLL | ES_READONLY;
// Apply Settings starts disabled and has to be enabled by code once there is something to apply.
// Start Scan is the default button, so Enter triggers it, and IDCANCEL ties Cancel to Esc. The
// note about 115200 is fixed text and has to be changed by hand if the scanned rates change.
constexpr DlgControl kScanControls[] = {
    dlg::GROUPBOX("Scan Range", IDC_STATIC, 7, 7, 110, 52),
    dlg::LTEXT("Start", IDC_STATIC, 14, 22, 22, 8),
    dlg::COMBOBOX(IDC_SCAN_START_PORT, 38, 20, 72, 80, kList),
    dlg::LTEXT("End", IDC_STATIC, 14, 40, 22, 8),
    dlg::COMBOBOX(IDC_SCAN_END_PORT, 38, 38, 72, 80, kList),
    dlg::LTEXT("Drive Address", IDC_STATIC, 125, 9, 55, 8),
    dlg::EDITTEXT(IDC_SCAN_ADDRESS, 183, 7, 67, 12, kResult),
    dlg::LTEXT("Baud Rate", IDC_STATIC, 125, 27, 55, 8),
    dlg::EDITTEXT(IDC_SCAN_RATE, 183, 25, 67, 12, kResult),
    dlg::LTEXT("COM Port", IDC_STATIC, 125, 45, 55, 8),
    dlg::EDITTEXT(IDC_SCAN_PORT, 183, 43, 67, 12, kResult),
    dlg::LTEXT("Scan Status", IDC_STATIC, 7, 66, 60, 8),
    dlg::EDITTEXT(IDC_SCAN_STATUS, 7, 76, 243, 12, kResult),
    dlg::CONTROL("", IDC_SCAN_PROGRESS, CtlKind::Progress, WS_BORDER, 7, 93, 243, 10),
    dlg::LTEXT("Note: Baud rates above 115200 cannot be scanned.", IDC_STATIC, 7, 108, 243, 8),
    dlg::DEFPUSHBUTTON("Start Scan ...", IDC_SCAN_START, 7, 122, 70, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Apply Settings", IDC_SCAN_APPLY, 93, 122, 70, 14, WS_TABSTOP | WS_DISABLED),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 180, 122, 70, 14, WS_TABSTOP),
};
constexpr DlgTemplate kScan{IDD_SCAN_FOR_AMP,
                            "Scan for drive...",
                            0,
                            0,
                            257,
                            143,
                            DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                            "MS Shell Dlg",
                            8,
                            kScanControls};

// A magnifier over a drive: the search button's image.
QImage SearchImage()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is painted;
    // transparent lets the button's face show around the drawing.
    image.fill(Qt::transparent);
    // Declared after the image, so the painter is destroyed first, as a painter must not outlive
    // its device.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 140), 1.6));
    p.setBrush(QColor(200, 220, 245));
    // The lens is a circle around (6, 6) with radius 4; the pen is centred on the outline, so it
    // covers about 1.2 to 10.8.
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(QColor(40, 70, 140), 2.4));
    // The handle starts on the rim, which lies at about 6 + 2.8 = 8.8 on the diagonal. With the
    // default square cap and width 2.4 its far corners reach about 15.7, just inside the 16
    // pixels.
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
    return image;
}

}  // namespace

void EnsureChannelResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // Only the serial pane is looked up, so the dialogs and the image have to be added together;
    // this return also skips painting the image again.
    if (table.FindDialog(IDD_SERIAL_CHANNEL_PANE) != nullptr)
        return;
    // Pointers keep the templates from being copied into the list. A new dialog has to be named
    // here to be registered.
    for (const DlgTemplate* dialog : {&kSerial, &kEthernet, &kSynqNet, &kCan, &kUsb, &kScan})
        table.AddDialog(*dialog);
    table.AddImage(IDB_USB_SEARCH, SearchImage());
}

}  // namespace kv_resources
