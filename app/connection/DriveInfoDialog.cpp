/*
 * Collects the connected drive's identity over IPellix and shows it in a dialog that opens
 * collapsed and can be extended downward. DoModal runs ReadIdentity before the dialog's window is
 * created; OnInitDialog reads only if that has not happened, then fills the controls through
 * ShowTexts and measures the two heights between which OnDetails switches. The texts live in
 * m_texts, indexed by the Text enum, from the read to the display. Without a product name on the
 * drive, the part number is assembled from the two board names. Failed calls travel as exceptions
 * to the method that opened the dialog or handled the click, which shows them.
 */
#include "app/connection/DriveInfoDialog.h"

#include "app/connection/DialogServerCalls.h"

#include "app/resources/DriveInfoResources.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/com/TextConversion.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/VirtualKeys.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <utility>

using namespace kv_resources;

namespace {

// Codes handed to ReadText. The co-processor, firmware name and product name entries are tested
// with IsAvailable first; the others are read outright, and a failure on one of them ends the
// whole identity read.
constexpr LONG kProductSerialNumber = 0x230011;
constexpr LONG kControlBuildDate = 0x230004;
constexpr LONG kControlBuildTime = 0x230005;
constexpr LONG kControlBoardName = 0x230001;
constexpr LONG kControlBoardSerial = 0x230003;
constexpr LONG kControlBoardVersion = 0x230002;
constexpr LONG kCoprocessorVersion = 0x2C0014;
constexpr LONG kFirmwareName = 0x250018;
constexpr LONG kBootloaderVersion = 0x2C0000;
constexpr LONG kMainVersion = 0x2C0001;
constexpr LONG kFpgaVersion = 0x2C0002;
constexpr LONG kPowerBuildDate = 0x190004;
constexpr LONG kPowerBuildTime = 0x190005;
constexpr LONG kPowerBoardName = 0x190001;
constexpr LONG kPowerBoardSerial = 0x190003;
constexpr LONG kPowerBoardVersion = 0x190002;
constexpr LONG kProductName = 0x23000F;

// Captions that OnInitDialog sets in bold. The first also supplies the base font, so without it in
// the dialog no caption turns bold.
constexpr int kLabels[] = {3200,
                           3201,
                           3202,
                           3203,
                           3204,
                           3205,
                           3206,
                           3207,
                           3208,
                           3209,
                           3210,
                           3211,
                           IDC_INFO_COPROCESSOR_LABEL,
                           IDC_INFO_MOTION_ENGINE_LABEL};

bool IsLetter(char c)
{
    // The cast keeps characters above 127 from reaching isalpha as negative values, for which its
    // behaviour is undefined.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Unlike StripControlBytes, this keeps bytes of 255.
std::string WithoutNul(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Takes `count` characters off the front of `text` into `taken`; false when
// fewer are left.
bool Take(std::string& text, std::size_t count, std::string* taken = nullptr)
{
    // Checked before anything changes, so a false return leaves both strings untouched.
    if (text.size() < count)
        return false;
    if (taken)
        *taken = text.substr(0, count);
    text.erase(0, count);
    return true;
}

// The text after the first '-' (the name keeps what stands before it).
std::string SplitSuffix(std::string& name)
{
    // Only the first dash splits: "AB-1-2" leaves "AB" in the name and returns "1-2". Without a
    // dash the name stays whole and the suffix is empty.
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos)
        return {};
    std::string suffix = name.substr(dash + 1);
    name.erase(dash);
    return suffix;
}

// One identity text as the server holds it.
std::string ReadText(IPellix& pellix, LONG code)
{
    // Nothing is stripped here: ReadIdentity cleans its texts itself, while the Ctrl right-click
    // in PreTranslateMessage shows them as they come.
    CComBSTR text;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix.GetParameterString(code, &text, &error));
    return qvx::com::utf16ToCp1252(text.View());
}

using kv_connection::ShowCallFailure;

}  // namespace

BEGIN_MESSAGE_MAP(CDriveInfoDialog, CDialog)
ON_BN_CLICKED(IDC_INFO_DETAILS, &CDriveInfoDialog::OnDetails)
END_MESSAGE_MAP()

CDriveInfoDialog::CDriveInfoDialog(DriveInfoServices services, CWnd* pParent)
    : CDialog(IDD_DRIVE_INFO, pParent),
      m_services(std::move(services))
{
    EnsureDriveInfoResources();
}

CDriveInfoDialog::~CDriveInfoDialog() = default;

CComPtr<IPellix> CDriveInfoDialog::Pellix() const
{
    // Throws E_POINTER when there is no server, so callers may dereference the result but must be
    // ready to catch.
    return kv_connection::RequirePellix(m_services.pellix);
}

std::string CDriveInfoDialog::StripControlBytes(const std::string& text)
{
    std::string stripped;
    stripped.reserve(text.size());
    for (char c : text)
        if (c != '\0' && static_cast<unsigned char>(c) != 0xFF)
            stripped += c;
    return stripped;
}

// Cuts both names from front to back and needs each to be used up except for one last character,
// which is dropped. For example "CD120ABX-7" gives series "D", number "120" and code "AB";
// "P10A20GCX" gives family "10A", rating "20" and option "C". The result is "KD120AB20GC10A", in
// the long form "KD120AB20GC10A-7". The outputs are written only at the very end, which keeps them
// unchanged on every false return.
bool CDriveInfoDialog::BuildPartNumber(const std::string& controlBoard, const std::string& powerBoard,
                                       std::string& partNumber, std::string& longPartNumber)
{
    std::string c = Upper(WithoutNul(controlBoard));
    std::string p = Upper(WithoutNul(powerBoard));
    // These two names, compared in upper case, are treated like empty ones: there is nothing to
    // decode.
    if (c.empty() || p.empty() || c == "CONTROL BOARD" || p == "DEFAULT")
        return false;
    // The suffixes have to go first, because the length checks below count the characters that
    // remain.
    const std::string controlSuffix = SplitSuffix(c);
    const std::string powerSuffix = SplitSuffix(p);

    std::string yMark;
    std::string tMark;
    // The control name loses its 'Y' and then one more character, or two if a 'T' comes next.
    // "YTC..." therefore sets both marks and continues after the "C".
    if (!c.empty() && c[0] == 'Y') {
        c.erase(0, 1);
        yMark = "Y";
    }
    if (!c.empty() && c[0] == 'T') {
        if (!Take(c, 2))
            return false;
        tMark = "T";
    } else if (!Take(c, 1)) {
        return false;
    }
    // A leading 'Y' on either board sets the same mark, so the part number carries at most one
    // "Y".
    if (!p.empty() && p[0] == 'Y') {
        if (!Take(p, 2))
            return false;
        yMark = "Y";
    } else if (!Take(p, 1)) {
        return false;
    }

    // Family: two characters and a letter, or 'S' when the third is none.
    if (p.size() < 3)
        return false;
    std::string family = p.substr(0, 2);
    // Without a letter the third character already belongs to the rating, so only two are taken:
    // "1020G..." gives family "10S" and leaves "20G...".
    const bool lettered = IsLetter(p[2]);
    family += lettered ? p[2] : 'S';
    Take(p, lettered ? 3 : 2);

    // Rating: the digits before the 'G'.
    if (p.size() < 3)
        return false;
    std::string rating;
    // A 'G' at index 1 or 2 ends a rating of one or two characters; index 3 is tested separately
    // for three. A 'G' in front means there is no rating, and the name is refused.
    const std::size_t g = p.substr(0, 3).find('G');
    if (g == 2 || g == 1) {
        rating = p.substr(0, g);
        Take(p, g + 1);
    } else if (g == 0) {
        return false;
    } else if (p.size() >= 4 && p[3] == 'G') {
        Take(p, 4, &rating);
        // Take included the 'G', which is put back as a fixed letter when the part number is
        // joined.
        rating.pop_back();
    } else {
        return false;
    }

    // What is left decides the option's length: three characters hold an option of two, two hold
    // one, and a single character means no option. Any other length fails the check below.
    std::string option;
    if (p.size() == 3)
        Take(p, 2, &option);
    else if (p.size() == 2)
        Take(p, 1, &option);
    if (p.size() != 1)
        return false;

    // The second character is tested first, so that a series of two is not mistaken for a series
    // of one.
    std::string series;
    if (c.size() >= 2 && IsLetter(c[1]))
        Take(c, 2, &series);
    else if (!c.empty() && IsLetter(c[0]))
        Take(c, 1, &series);
    else
        return false;

    // The number runs up to the first letter but is at most four characters long; with no letter
    // among them, all four are taken.
    const std::string head = c.substr(0, 4);
    const auto letter = std::find_if(head.begin(), head.end(), IsLetter);
    const std::string number(head.begin(), letter);
    if (number.empty())
        return false;
    Take(c, number.size());

    std::string code;
    if (!Take(c, 2, &code) || c.size() != 1)
        return false;

    partNumber = yMark + tMark + "K" + series + number + code + rating + "G" + option + family;
    // With suffixes on both boards only the control board's is spelled out, and the '*' stands in
    // for the other.
    if (!controlSuffix.empty() && !powerSuffix.empty())
        longPartNumber = partNumber + "-" + controlSuffix + "*";
    else if (!controlSuffix.empty())
        longPartNumber = partNumber + "-" + controlSuffix;
    else if (!powerSuffix.empty())
        longPartNumber = partNumber + "-" + powerSuffix;
    else
        longPartNumber = partNumber;
    return true;
}

bool CDriveInfoDialog::BuildPartNumber()
{
    // The result is not needed by ReadIdentity: when decoding fails, both entries keep what they
    // held, which is empty on a first read.
    return BuildPartNumber(m_texts[ControlBoardName], m_texts[PowerBoardName], m_texts[PartNumber],
                           m_texts[LongPartNumber]);
}

// Fills m_texts in one pass and lets any failure escape to the caller. Texts read before the
// failure stay in the array, so m_identityRead is set by the callers only after this returns.
void CDriveInfoDialog::ReadIdentity()
{
    CComPtr<IPellix> pellix = Pellix();
    auto read = [&](LONG code) { return ReadText(*pellix, code); };
    auto available = [&](LONG code) {
        LONG result = 0;
        qvx::com::ThrowIfFailed(pellix->IsAvailable(code, &result));
        return result != 0;
    };

    m_texts[SerialNumber] = StripControlBytes(read(kProductSerialNumber));
    m_texts[ControlBuildDate] = StripControlBytes(read(kControlBuildDate));
    m_texts[ControlBuildTime] = StripControlBytes(read(kControlBuildTime));
    m_texts[ControlBoardName] = StripControlBytes(read(kControlBoardName));
    m_texts[ControlBoardSerial] = StripControlBytes(read(kControlBoardSerial));
    m_texts[ControlBoardVersion] = StripControlBytes(read(kControlBoardVersion));
    // A drive without a co-processor reports an empty version, one whose
    // firmware has no such entry none at all: each is said, never a blank.
    if (available(kCoprocessorVersion)) {
        m_texts[Coprocessor] = StripControlBytes(read(kCoprocessorVersion));
        // True for an empty text as well as for one made of spaces only.
        if (m_texts[Coprocessor].find_first_not_of(' ') == std::string::npos)
            m_texts[Coprocessor] = "None";
    } else {
        m_texts[Coprocessor] = "Unavailable";
    }
    if (available(kFirmwareName))
        m_texts[DriveFirmware] = StripControlBytes(read(kFirmwareName));
    m_texts[Bootloader] = WithoutNul(read(kBootloaderVersion));
    m_texts[MainFirmware] = WithoutNul(read(kMainVersion));
    m_texts[Fpga] = WithoutNul(read(kFpgaVersion));
    m_texts[PowerBuildDate] = StripControlBytes(read(kPowerBuildDate));
    m_texts[PowerBuildTime] = StripControlBytes(read(kPowerBuildTime));
    m_texts[PowerBoardName] = StripControlBytes(read(kPowerBoardName));
    m_texts[PowerBoardSerial] = StripControlBytes(read(kPowerBoardSerial));
    m_texts[PowerBoardVersion] = StripControlBytes(read(kPowerBoardVersion));
    if (available(kProductName)) {
        m_texts[PartNumber] = StripControlBytes(read(kProductName));
        // A name stored in the drive has no separate long form, so both entries get the same text.
        m_texts[LongPartNumber] = m_texts[PartNumber];
    } else {
        BuildPartNumber();
    }
    // An unset callback counts as a drive without the motion engine and is not called.
    m_texts[MotionEngineSupport] = m_services.checkMotionEngine && m_services.checkMotionEngine() ? "Yes" : "None";
}

INT_PTR CDriveInfoDialog::DoModal()
{
    try {
        // Every DoModal call reads again, so an object that is reused shows the drive's present
        // identity.
        ReadIdentity();
    } catch (const std::exception& failure) {
        ShowCallFailure(failure);
        return IDCANCEL;
    }
    m_identityRead = true;
    return CDialog::DoModal();
}

void CDriveInfoDialog::ShowTexts()
{
    // The build dates and times and the long part number are read but have no control here; the
    // long number appears only through the Ctrl right-click.
    static constexpr std::pair<int, Text> kShown[] = {
        {IDC_INFO_SERIAL, SerialNumber},
        {IDC_INFO_BOOTLOADER, Bootloader},
        {IDC_INFO_FPGA, Fpga},
        {IDC_INFO_CONTROL_BOARD, ControlBoardName},
        {IDC_INFO_CONTROL_SERIAL, ControlBoardSerial},
        {IDC_INFO_CONTROL_VERSION, ControlBoardVersion},
        {IDC_INFO_POWER_BOARD, PowerBoardName},
        {IDC_INFO_POWER_SERIAL, PowerBoardSerial},
        {IDC_INFO_POWER_VERSION, PowerBoardVersion},
        {IDC_INFO_PART_NUMBER, PartNumber},
        {IDC_INFO_MAIN, MainFirmware},
        {IDC_INFO_COPROCESSOR, Coprocessor},
        {IDC_INFO_MOTION_ENGINE, MotionEngineSupport},
        {IDC_INFO_DRIVE_FIRMWARE, DriveFirmware},
    };
    for (const auto& [id, text] : kShown)
        SetDlgItemText(id, m_texts[text]);
}

BOOL CDriveInfoDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_identityRead) {
        // Opened without DoModal's reads: read now, and close on a failure.
        try {
            ReadIdentity();
        } catch (const std::exception& failure) {
            ShowCallFailure(failure);
            EndDialog(IDCANCEL);
            // The rest of the setup is skipped, so the heights stay 0 for a dialog that is
            // closing.
            return TRUE;
        }
        m_identityRead = true;
    }
    ShowTexts();

    if (CWnd* first = GetDlgItem(kLabels[0])) {
        const CFont* own = first->GetFont();
        // Only the weight is changed, so the captions keep the dialog's typeface and size. The
        // labels are given a pointer to the member, which lives as long as the dialog.
        m_boldFont.m_font = own ? own->m_font : (first->GetWidget() ? first->GetWidget()->font() : QFont());
        m_boldFont.m_font.setWeight(QFont::Bold);
        for (int id : kLabels)
            if (CWnd* label = GetDlgItem(id))
                label->SetFont(&m_boldFont);
    }

    CRect window;
    GetWindowRect(&window);
    // The heights must be measured before the first SetWindowHeight, which changes them. With a
    // window of 400, a client area of 370 and the separator 220 below the window's top, the frame
    // is 30, the collapsed height 220 and the collapsed client area 190.
    m_fullHeight = window.Height();
    m_frameHeight = GetWidget() ? m_fullHeight - GetWidget()->height() : 0;
    m_collapsedHeight = m_fullHeight;
    if (CWnd* separator = GetDlgItem(IDC_INFO_SEPARATOR)) {
        // The separator only marks where the details begin and is hidden in both states. Without
        // one, the collapsed height equals the full height.
        separator->ShowWindow(SW_HIDE);
        CRect top;
        separator->GetWindowRect(&top);
        m_collapsedHeight = top.top - window.top;
    }
    SetWindowHeight(m_collapsedHeight);
    m_expanded = 0;
    EnableDetails(false);
    return TRUE;
}

// Goes by the order of the template, not by screen position. Controls that must work while
// collapsed, the details button among them, have to stand before the separator there.
void CDriveInfoDialog::EnableDetails(bool enable)
{
    const DlgTemplate* dialogTemplate = GetTemplate();
    if (!dialogTemplate)
        return;
    bool inDetails = false;
    for (const DlgControl& control : dialogTemplate->controls) {
        inDetails = inDetails || control.id == IDC_INFO_SEPARATOR;
        if (!inDetails)
            continue;
        if (CWnd* item = GetDlgItem(control.id))
            item->EnableWindow(enable ? TRUE : FALSE);
    }
}

void CDriveInfoDialog::SetWindowHeight(int height)
{
    // The dialog's window has the fixed size of its template: the new height
    // is fixed in its place (the frame around the client area stays).
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    // Qt sizes the widget without its frame, so the frame's share is taken off; the result is kept
    // from going below 0.
    widget->setFixedHeight(std::max(0, height - m_frameHeight));
}

void CDriveInfoDialog::OnDetails()
{
    // The flag still holds the old state here and is flipped below, before EnableDetails uses the
    // new one.
    if (m_expanded) {
        SetDlgItemText(IDC_INFO_DETAILS, "Details >>");
        SetWindowHeight(m_collapsedHeight);
    } else {
        SetDlgItemText(IDC_INFO_DETAILS, "Details <<");
        SetWindowHeight(m_fullHeight);
    }
    Invalidate();
    m_expanded = m_expanded ? 0 : 1;
    EnableDetails(m_expanded != 0);
}

BOOL CDriveInfoDialog::PreTranslateMessage(MSG* pMsg)
{
    // Ctrl with a right-click: the firmware texts as the drive holds them and
    // the long part number.
    if (pMsg && pMsg->message == WM_RBUTTONUP && ((pMsg->wParam & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0)) {
        // The message goes on to the base class whether or not the reads succeed; after a failure
        // the controls keep their previous texts.
        try {
            CComPtr<IPellix> pellix = Pellix();
            m_texts[Bootloader] = ReadText(*pellix, kBootloaderVersion);
            m_texts[Fpga] = ReadText(*pellix, kFpgaVersion);
            m_texts[MainFirmware] = ReadText(*pellix, kMainVersion);
            ShowTexts();
            // Has to follow ShowTexts, which writes the short part number into the same control.
            SetDlgItemText(IDC_INFO_PART_NUMBER, m_texts[LongPartNumber]);
        } catch (const std::exception& failure) {
            ShowCallFailure(failure);
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}
