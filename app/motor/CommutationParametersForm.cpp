/*
 * Runs a dialog that loads a drive's commutation settings, lets the user edit them and writes them
 * back. The constructor and Open read the server's parameters into members, and DoDataExchange
 * moves those members to and from the controls. Edits raise a change counter, and the Apply button
 * is enabled by that counter together with the check of the typed text. OnRadio keeps the mode,
 * edge and correction groups consistent and folds edge and correction into one selection number.
 * Apply converts degrees, masks and radio indexes back to raw words, and clears the counter only
 * after the last write.
 */
#include "app/motor/CommutationParametersForm.h"

#include <cmath>
#include <cstdio>
#include <tuple>

#include "app/framework/editing/EditingServices.h"
#include "app/motor/CommutationSettings.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ServerCalls.h"
#include "app/resources/MotorResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;
using namespace qvx_motor;

namespace {
namespace commutation_parameters_form {

constexpr int kCustomHallsDeviation = 0x240021;
constexpr int kFeedbackAvailability = 0x240005;
constexpr int kMotorCommutationValue = 0x240003;
// The literal does not fit a signed int, so it is written as unsigned and cast; the resulting id
// is negative.
constexpr int kSynchronizationSelectionView = static_cast<int>(0x80020000u);
constexpr int kResolverView = static_cast<int>(0x80020001u);
// One word holds the edge and the correction. Open takes it apart and SynchronizationWord builds
// it, so a change to its bit layout must be made in both.
constexpr int kSynchronizationMode = 0x3002C;
constexpr int kNoSynchronizationOffer = 0xB0000;
constexpr int kHallSync1 = 0x30015;
constexpr int kHallSync2 = 0x30016;
constexpr int kIndexSync1 = 0x30017;
constexpr int kIndexSync2 = 0x30018;
// This error and adjustment pair is shared by both edges: Apply fills it from the index or the
// hall fields, whichever edge is selected. The separate windows below keep the values of both.
constexpr int kMaxPhaseAngleError = 0x3001A;
constexpr int kMaxPhaseAngleAdjustment = 0x3001B;
// Apply gives these two the same values as kHallSync1 and kHallSync2.
constexpr int kStoredHall1 = 0x2D0005;
constexpr int kStoredHall2 = 0x2D0006;
constexpr int kHallErrorWindow = 0x2D0009;
constexpr int kHallAdjustment = 0x2D000A;
constexpr int kIndexErrorWindow = 0x2D000B;
constexpr int kIndexAdjustment = 0x2D000C;
constexpr int kSinCosErrorWindow = 0x42000C;

// Radio indexes.
constexpr int kTrapezoidal = 0;
constexpr int kSinusoidal = 1;
constexpr int kExternal = 2;
// Indexes within the correction group. The values must follow the order of the radios, because
// DDX_Radio exchanges the position in the group. They also form the low part of the selection
// number, edge * 16 + correction.
constexpr int kOptionOne = 0;
constexpr int kComplete = 1;
constexpr int kPartial = 2;
constexpr int kStartUp = 3;
constexpr int kNone = 4;
constexpr int kOptionFive = 5;
constexpr int kNoSync = 6;
// Indexes within the edge group, again in radio order. Multiplied by 16 they form the upper part
// of the selection: hall edge with complete correction is 1 * 16 + 1 = 17.
constexpr int kNoEdge = 0;
constexpr int kHallEdge = 1;
constexpr int kIndexEdge = 2;

// Position i belongs to m_hallAngles[i] and to parameter kHallAngle1 + i, so the order here
// decides which angle each field shows and stores.
constexpr int kHallAngleIds[] = {IDC_CP_HALL_ANGLE0, IDC_CP_HALL_ANGLE1, IDC_CP_HALL_ANGLE2, IDC_CP_HALL_ANGLE3,
                                 IDC_CP_HALL_ANGLE4, IDC_CP_HALL_ANGLE5, IDC_CP_HALL_ANGLE6, IDC_CP_HALL_ANGLE7};
// The correction radios that OnRadio enables for sinusoidal mode and disables for the others.
// Option one and option five are left out because OnRadio selects them itself for trapezoidal and
// external mode.
constexpr int kCorrectionIds[] = {IDC_CP_COMPLETE, IDC_CP_PARTIAL, IDC_CP_STARTUP, IDC_CP_NONE, IDC_CP_NO_SYNC};

bool IsResolverInput(int optionCode)
{
    return optionCode == 1 || optionCode == 4 || optionCode == 5;
}

double ToDegrees(int raw)
{
    return raw / kAngleUnitsPerDegree;
}

// Values greater than 0 are degrees; 0 and the "not set" marks stay raw.
int NullTorqueToRaw(double value)
{
    // Without the test a mark such as -1 would be scaled like an angle and no longer be
    // recognised. The cast drops fractions toward zero, so -1.0 becomes exactly -1.
    return value > 0 ? static_cast<int>(value * kAngleUnitsPerDegree) : static_cast<int>(value);
}

// Counterpart of NullTorqueToRaw: marks of 0 or below reach the edit field unscaled, so the user
// sees and can retype the raw mark.
double NullTorqueFromRaw(int raw)
{
    return raw > 0 ? ToDegrees(raw) : raw;
}

// Truncates toward zero instead of rounding, so a fraction of a raw unit is lost.
int DegreesToRaw(double degrees)
{
    return static_cast<int>(degrees * kAngleUnitsPerDegree);
}

// Hall angles are held as text with one decimal, unlike the other angles, which are doubles.
// Compare therefore has to parse them before it can tell a real change from a different spelling.
std::string FormatAngle(int raw)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ToDegrees(raw));
    return text;
}

bool ReadNumber(const std::string& text, double& value)
{
    return ParseDouble(text, value);
}

// The range is half open: 0 and 359.9 pass, 360 and negative numbers do not. Text that does not
// parse fails as well.
bool IsAngle(const std::string& text)
{
    double value = 0;
    return ReadNumber(text, value) && value >= 0 && value < 360;
}

// Exactly eight binary digits. The length test also rejects an empty field, which the character
// search alone would let through.
bool IsMask(const std::string& text)
{
    return text.size() == 8 && text.find_first_not_of("01") == std::string::npos;
}

}  // namespace commutation_parameters_form
}  // namespace

// Edits take two routes. A change notification counts at once, while loss of focus runs Compare,
// which rereads the fields and compares values. The mask and the two index angles have their own
// change handlers because they need more than counting.
BEGIN_MESSAGE_MAP(CCommutationParametersForm, CDialog)
ON_BN_CLICKED(IDC_CP_APPLY, &CCommutationParametersForm::OnApply)
ON_BN_CLICKED(IDC_CP_TRAPEZOIDAL, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_SINUSOIDAL, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_EXTERNAL, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_OPTION_ONE, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_COMPLETE, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_PARTIAL, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_STARTUP, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_NONE, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_OPTION_FIVE, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_NO_SYNC, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_NO_EDGE, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_HALL_EDGE, &CCommutationParametersForm::OnRadio)
ON_BN_CLICKED(IDC_CP_INDEX_EDGE, &CCommutationParametersForm::OnRadio)
ON_EN_CHANGE(IDC_CP_MASK, &CCommutationParametersForm::OnMaskChanged)
ON_EN_CHANGE(IDC_CP_INDEX_SYNC1, &CCommutationParametersForm::OnIndexAngleChanged)
ON_EN_CHANGE(IDC_CP_INDEX_SYNC2, &CCommutationParametersForm::OnIndexAngleChanged)
ON_EN_CHANGE(IDC_CP_HALL_ANGLE0, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_ANGLE1, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_ANGLE2, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_ANGLE3, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_ANGLE4, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_ANGLE5, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_ANGLE6, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_ANGLE7, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_SYNC1, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_SYNC2, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_ERROR, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_HALL_ADJ, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_INDEX_ERROR, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_INDEX_ADJ, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_CYCLE_AMOUNT, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_CYCLE_COUNT, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_TOL_ENCODER, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_TOL_INDEX, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_TOL_HALL, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_TOL_WIDTH, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_CUSTOM_HALL, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_SINCOS, &CCommutationParametersForm::OnFieldChanged)
ON_EN_CHANGE(IDC_CP_PHASE_ZERO, &CCommutationParametersForm::OnFieldChanged)
ON_CBN_SELCHANGE(IDC_CP_POLARITY, &CCommutationParametersForm::OnFieldChanged)
ON_CBN_SELCHANGE(IDC_CP_WIRING, &CCommutationParametersForm::OnFieldChanged)
ON_CBN_SELCHANGE(IDC_CP_ROTATION, &CCommutationParametersForm::OnFieldChanged)
ON_EN_KILLFOCUS(IDC_CP_MASK, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_ANGLE0, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_ANGLE1, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_ANGLE2, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_ANGLE3, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_ANGLE4, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_ANGLE5, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_ANGLE6, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_ANGLE7, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_SYNC1, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_SYNC2, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_INDEX_SYNC1, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_INDEX_SYNC2, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_ERROR, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_HALL_ADJ, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_INDEX_ERROR, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_INDEX_ADJ, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_CYCLE_AMOUNT, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_CYCLE_COUNT, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_TOL_ENCODER, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_TOL_INDEX, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_TOL_HALL, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_TOL_WIDTH, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_CUSTOM_HALL, &CCommutationParametersForm::OnFieldKillFocus)
ON_EN_KILLFOCUS(IDC_CP_SINCOS, &CCommutationParametersForm::OnFieldKillFocus)
END_MESSAGE_MAP()

CCommutationParametersForm::CCommutationParametersForm(CWnd* parent)
    : CDialog((EnsureMotorResources(), IDD_COMMUTATION_PARAMETERS), parent)
{
    m_commutationType = GetInt(0x2D0004);
    m_feedbackDevice = GetInt(kMotorFeedbackDevice);
    // Only the low byte holds the selection. The largest value the radios can produce, 2 * 16 + 6
    // = 38, fits in it.
    m_selection = GetInt(commutation_parameters_form::kSynchronizationSelectionView) & 0xFF;
    // The whole record is kept, because Apply replaces four tolerances in it and sends the rest
    // back as fetched.
    m_record = FetchAutoCommutationData(AcquirePellix());
    m_optionCode = qvx_motor::GetOptionCode();
    // Bit 0 says that halls are fitted and bit 1 that an index is; OnRadio and Open test these
    // bits before offering an edge.
    m_availability = GetInt(commutation_parameters_form::kFeedbackAvailability);
}

CCommutationParametersForm::~CCommutationParametersForm() = default;

// Packs bits of two flag words into eleven digits, bit 10 leftmost. Bits 0 to 2 come from a, 3 to
// 5 from the low bits of b, 6 and 7 from bits 4 and 5 of b, and 8 and 9 from bits 3 and 4 of a.
// With a = 0x61 and b = 0 the result is "10000000001".
std::string CCommutationParametersForm::StatusText(std::int32_t a, std::int32_t b)
{
    int word = (a & 7) | ((b & 7) << 3) | (((b >> 4) & 3) << 6) | (((a >> 3) & 3) << 8);
    // Bit 10 needs both bits 5 and 6 of a; one of them alone leaves it clear.
    if ((a & 0x60) == 0x60)
        word |= 1 << 10;
    // If none of the picked bits is set the text is "N/A" rather than eleven zeros, even when
    // other bits of a or b are set.
    if (word == 0)
        return "N/A";
    std::string text(11, '0');
    for (int bit = 0; bit < 11; ++bit) {
        if ((word & (1 << bit)) != 0)
            text[static_cast<size_t>(10 - bit)] = '1';
    }
    return text;
}

// Builds the word for a selected edge; callers must handle "no edge" themselves, since bit 1 is
// set regardless. Bit 0 marks the index edge, bits 4 and 5 carry the correction code, and bit 2 is
// carried over from the word read at opening. Index edge, partial correction and an opening word
// of 4 give 2 + 1 + 32 + 4 = 39.
int CCommutationParametersForm::SynchronizationWord(int edge, int correction, int wordAtOpening)
{
    // Code 3 stands for no correction and also catches the radios without a code of their own. The
    // numbers are not the radio indexes; kByBits in Open is the reverse table.
    int code = 3;
    switch (correction) {
    case commutation_parameters_form::kComplete:
        code = 1;
        break;
    case commutation_parameters_form::kPartial:
        code = 2;
        break;
    case commutation_parameters_form::kStartUp:
        code = 0;
        break;
    default:
        code = 3;
        break;
    }
    return 2 + (edge == commutation_parameters_form::kIndexEdge ? 1 : 0) + 16 * code + (wordAtOpening & 4);
}

// A missing button counts as disabled, so OnOK then applies nothing.
bool CCommutationParametersForm::IsApplyEnabled()
{
    CWnd* apply = GetDlgItem(IDC_CP_APPLY);
    return apply != nullptr && apply->IsWindowEnabled();
}

// An id without a control is skipped, so callers can pass whole id lists without checking.
void CCommutationParametersForm::Show(int id, bool show)
{
    if (CWnd* control = GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CCommutationParametersForm::Enable(int id, bool enable)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable);
}

void CCommutationParametersForm::Report(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null for other exceptions instead of throwing, and
    // the plain what() text is then shown.
    const auto* comError = dynamic_cast<const _com_error*>(&error);
    AfxMessageBox(comError != nullptr ? comError->Description() : std::string(error.what()), MB_OK | MB_ICONERROR);
}

void CCommutationParametersForm::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_CP_TRAPEZOIDAL, m_mode);
    DDX_Radio(pDX, IDC_CP_OPTION_ONE, m_correction);
    DDX_Radio(pDX, IDC_CP_NO_EDGE, m_edge);
    // The angles travel as plain text, so the exchange itself does not reject a bad one.
    // FirstInvalidField has to check them before the members are used.
    for (size_t i = 0; i < m_hallAngles.size(); ++i)
        DDX_Text(pDX, commutation_parameters_form::kHallAngleIds[i], m_hallAngles[i]);
    DDX_Text(pDX, IDC_CP_MASK, m_mask);
    DDX_CBIndex(pDX, IDC_CP_POLARITY, m_polarity);
    DDX_Text(pDX, IDC_CP_COUNTS, m_counts);
    DDX_CBIndex(pDX, IDC_CP_ROTATION, m_rotation);
    DDX_Text(pDX, IDC_CP_PHASE_ZERO, m_phaseZero);
    DDX_Text(pDX, IDC_CP_HALL_SYNC1, m_hallSync1);
    DDX_Text(pDX, IDC_CP_HALL_SYNC2, m_hallSync2);
    DDX_Text(pDX, IDC_CP_HALL_ERROR, m_hallError);
    DDX_Text(pDX, IDC_CP_HALL_ADJ, m_hallAdjust);
    DDX_Text(pDX, IDC_CP_INDEX_SYNC1, m_indexSync1);
    DDX_Text(pDX, IDC_CP_INDEX_SYNC2, m_indexSync2);
    DDX_Text(pDX, IDC_CP_INDEX_ERROR, m_indexError);
    DDX_Text(pDX, IDC_CP_INDEX_ADJ, m_indexAdjust);
    DDX_Text(pDX, IDC_CP_CYCLE_AMOUNT, m_cycleAmount);
    DDX_Text(pDX, IDC_CP_CYCLE_COUNT, m_cycleCount);
    DDX_Text(pDX, IDC_CP_STATUS, m_status);
    DDX_Text(pDX, IDC_CP_TOL_ENCODER, m_encoderTolerance);
    DDX_Text(pDX, IDC_CP_TOL_INDEX, m_indexTolerance);
    DDX_Text(pDX, IDC_CP_TOL_HALL, m_hallTolerance);
    DDX_Text(pDX, IDC_CP_TOL_WIDTH, m_widthTolerance);
    DDX_Text(pDX, IDC_CP_CUSTOM_HALL, m_customHallDeviation);
    DDX_Text(pDX, IDC_CP_SINCOS, m_sinCosWindow);
    // A range check must directly follow the exchange of its own field, so that a failure is tied
    // to that control.
    DDV_MinMaxDouble(pDX, m_sinCosWindow, 0.0, 1.0);
}

// Only the three radio groups: the handlers of radios and index angles must
// not read half-typed numbers.
void CCommutationParametersForm::ExchangeRadios(bool save)
{
    CDataExchange exchange(this, save ? TRUE : FALSE);
    DDX_Radio(&exchange, IDC_CP_TRAPEZOIDAL, m_mode);
    DDX_Radio(&exchange, IDC_CP_OPTION_ONE, m_correction);
    DDX_Radio(&exchange, IDC_CP_NO_EDGE, m_edge);
}

BOOL CCommutationParametersForm::OnInitDialog()
{
    // Filling the edit fields sends change notifications. While this flag is set the edit and
    // combo handlers return at once; otherwise merely opening the dialog would count as an edit.
    m_loading = true;
    CDialog::OnInitDialog();
    try {
        // A server failure is reported and the dialog still opens. The flag below is cleared on
        // both paths, so the handlers work afterwards.
        Open();
    } catch (const _com_error& error) {
        Report(error);
    }
    m_loading = false;
    return TRUE;
}

void CCommutationParametersForm::Open()
{
    Enable(IDC_CP_APPLY, false);
    m_customHallDeviation = GetFloat(commutation_parameters_form::kCustomHallsDeviation);
    // The list order carries meaning: "Inverted" is index 0 and "Standard" index 1, and Apply puts
    // these indexes directly into the encoder direction.
    for (const int id : {IDC_CP_POLARITY, IDC_CP_ROTATION, IDC_CP_WIRING}) {
        if (auto* list = GetDlgItemAs<CComboBox>(id)) {
            list->ResetContent();
            list->AddString("Inverted");
            list->AddString("Standard");
        }
    }
    // The direction is rotation * 2 + polarity: 0 gives 0 and 0, 1 gives 0 and 1, 2 gives 1 and 0,
    // 3 gives 1 and 1. Any other value is shown like 2.
    const int direction = GetInt(kEncoderDirection);
    m_rotation = direction == 0 || direction == 1 ? 0 : 1;
    m_polarity = direction == 1 || direction == 3 ? 1 : 0;

    const int mask = GetInt(kValidHallStateMask);
    m_mask.assign(8, '0');
    // Bit 0 becomes the rightmost digit, so 0x7E is shown as "01111110". Apply reads the text back
    // in the same direction.
    for (int bit = 0; bit < 8; ++bit) {
        if ((mask & (1 << bit)) != 0)
            m_mask[static_cast<size_t>(7 - bit)] = '1';
    }
    for (size_t i = 0; i < m_hallAngles.size(); ++i)
        m_hallAngles[i] = commutation_parameters_form::FormatAngle(GetInt(kHallAngle1 + static_cast<int>(i)));

    m_encoderTolerance = m_record.lineFitTolerance;
    m_hallTolerance = m_record.hallAngleTolerance;
    m_widthTolerance = m_record.hallSpacingTolerance;
    m_indexTolerance = m_record.indexTolerance;

    m_indexSync2 = commutation_parameters_form::NullTorqueFromRaw(GetInt(commutation_parameters_form::kIndexSync2));
    m_indexSync1 = commutation_parameters_form::NullTorqueFromRaw(GetInt(commutation_parameters_form::kIndexSync1));
    m_hallSync2 = commutation_parameters_form::NullTorqueFromRaw(GetInt(commutation_parameters_form::kHallSync2));
    m_hallSync1 = commutation_parameters_form::NullTorqueFromRaw(GetInt(commutation_parameters_form::kHallSync1));
    SetDlgItemText(IDC_CP_HALL_SYNC_GROUP, "Hall Angle Synchronization");
    SetDlgItemText(IDC_CP_INDEX_SYNC_GROUP, "Index Angle Synchronization");
    SetDlgItemText(IDC_CP_HALL_SYNC1_LABEL, "Null Torque Sync Angle #1");
    SetDlgItemText(IDC_CP_HALL_SYNC2_LABEL, "Null Torque Sync Angle #2");
    SetDlgItemText(IDC_CP_INDEX_SYNC1_LABEL, "Null Torque Sync Angle #1");
    SetDlgItemText(IDC_CP_INDEX_SYNC2_LABEL, "Null Torque Sync Angle #2");

    m_indexError = commutation_parameters_form::ToDegrees(GetInt(commutation_parameters_form::kIndexErrorWindow));
    m_indexAdjust = commutation_parameters_form::ToDegrees(GetInt(commutation_parameters_form::kIndexAdjustment));
    m_hallError = commutation_parameters_form::ToDegrees(GetInt(commutation_parameters_form::kHallErrorWindow));
    m_hallAdjust = commutation_parameters_form::ToDegrees(GetInt(commutation_parameters_form::kHallAdjustment));

    // When the separate no-synchronization choice is offered, the "none" radio gets a caption that
    // sets it apart from that choice.
    if (IsAvailable(commutation_parameters_form::kNoSynchronizationOffer)) {
        SetDlgItemText(IDC_CP_NONE, "Synchronize on power-up only");
        Show(IDC_CP_NO_SYNC, true);
    }

    // The selection must be one the radios can show for this commutation.
    const int before = m_selection;
    const int s = m_selection;
    if (m_commutationType == 1) {
        // 5 is no edge with option five, the same number OnRadio produces for external mode.
        m_selection = 5;
    } else if (m_commutationType >= 2 && m_feedbackDevice == 2) {
        // 0 is no edge with option one. Apply does not write a selection of 0.
        m_selection = 0;
    } else if (m_commutationType >= 2 && m_feedbackDevice == 1 && (s & 2) == 0) {
        // This branch is entered with bit 1 of the selection clear. Values 0, 4 and 33 stay as
        // they are; others become 35, index edge with start-up correction, for example 17.
        Enable(IDC_CP_HALL_EDGE, false);
        if (s != 0 && s != 4 && s != 6 && s != 33 && s != 34 && s != 35)
            m_selection = 35;
    } else if (m_commutationType >= 2 && m_feedbackDevice == 3) {
        // Accepted are the edge-less 0, 4 and 6, the hall edge with corrections 1 to 4 (17 to 20)
        // and the index edge with 1 to 3 (33 to 35). Anything else, such as 5 or 36, becomes 19,
        // hall edge with start-up.
        if (s != 0 && s != 4 && s != 6 && !(s >= 17 && s <= 20) && !(s >= 33 && s <= 35))
            m_selection = 19;
    }
    // The replaced value differs from the drive's, so it counts as a pending change. The fields
    // are not filled yet, which is why the button state is decided again at the end of Open.
    if (m_selection != before)
        CountChange();

    m_syncWordAtOpening = GetInt(commutation_parameters_form::kSynchronizationMode);
    const int word = m_syncWordAtOpening;
    // Bit 1 says whether an edge is used at all, and only then does bit 0 choose index over hall.
    // A word of 18 therefore means hall edge, 19 index edge and 8 none.
    if ((word & 2) == 0)
        m_edge = commutation_parameters_form::kNoEdge;
    else if ((word & 1) != 0)
        m_edge = commutation_parameters_form::kIndexEdge;
    else
        m_edge = commutation_parameters_form::kHallEdge;
    // For resolver inputs the fitted index decides the edge, whatever the word says, so this must
    // come after the decoding above.
    if (commutation_parameters_form::IsResolverInput(m_optionCode))
        m_edge =
            (m_availability & 2) != 0 ? commutation_parameters_form::kIndexEdge : commutation_parameters_form::kNoEdge;

    m_motorTypeWord = GetInt(kMotorType);
    // The low two bits hold the mode; 0 and 1 both count as trapezoidal. The remaining bits are
    // kept in m_motorTypeWord for Apply to put back.
    switch (m_motorTypeWord & 3) {
    case 2:
        m_mode = commutation_parameters_form::kSinusoidal;
        break;
    case 3:
        m_mode = commutation_parameters_form::kExternal;
        break;
    default:
        m_mode = commutation_parameters_form::kTrapezoidal;
        break;
    }
    // 8 needs a case of its own: its bits 4 and 5 are zero and would otherwise be decoded as
    // start-up correction.
    if (word == 8) {
        m_correction = commutation_parameters_form::kNone;
    } else {
        constexpr int kByBits[] = {commutation_parameters_form::kStartUp, commutation_parameters_form::kComplete,
                                   commutation_parameters_form::kPartial, commutation_parameters_form::kNone};
        m_correction = kByBits[(word >> 4) & 3];
    }

    // Edge and correction can be chosen only in sinusoidal mode, so both other modes lock these
    // radios. OnRadio unlocks them when the mode changes.
    if (m_mode == commutation_parameters_form::kTrapezoidal) {
        for (const int id : {IDC_CP_HALL_EDGE, IDC_CP_INDEX_EDGE, IDC_CP_COMPLETE, IDC_CP_PARTIAL, IDC_CP_STARTUP,
                             IDC_CP_NONE, IDC_CP_NO_SYNC})
            Enable(id, false);
    } else if (m_mode == commutation_parameters_form::kExternal) {
        for (const int id : {IDC_CP_POLARITY, IDC_CP_POLARITY_LABEL, IDC_CP_COUNTS, IDC_CP_COUNTS_LABEL})
            Show(id, false);
        for (const int id : {IDC_CP_TRAPEZOIDAL, IDC_CP_HALL_EDGE, IDC_CP_INDEX_EDGE, IDC_CP_COMPLETE, IDC_CP_PARTIAL,
                             IDC_CP_STARTUP, IDC_CP_NONE, IDC_CP_NO_SYNC})
            Enable(id, false);
    }
    Enable(IDC_CP_PARTIAL, m_mode == commutation_parameters_form::kSinusoidal);
    Enable(IDC_CP_STARTUP, m_mode == commutation_parameters_form::kSinusoidal);
    // Stays locked until OnRadio sees a change to sinusoidal mode.
    Enable(IDC_CP_NO_SYNC, false);
    // Comes after the mode branches on purpose: it lifts the lock that external mode put on the
    // trapezoidal radio, so the user can leave that mode. Option code 2 locks that radio again
    // further down.
    Enable(IDC_CP_SINUSOIDAL, true);
    Enable(IDC_CP_TRAPEZOIDAL, true);

    // For commutation types 2 and 3 the server supplies the counts per electrical cycle. Resolver
    // inputs with another type compute them from the resolution, and everything else shows 0.
    if (m_commutationType == 2 || m_commutationType == 3) {
        m_counts = GetInt(kEncoderCountsPerElectricalCycle);
    } else if (commutation_parameters_form::IsResolverInput(m_optionCode)) {
        IMotorServices* services = GetMotorServices();
        const int resolution = services != nullptr ? services->GetResolverResolution() : 0;
        // Stays 0 when there is no service, no resolution or no usable pole count.
        m_counts = 0;
        if (resolution != 0) {
            const bool coarse = (GetInt(commutation_parameters_form::kResolverView) & 0x100) != 0;
            // The resolution packs two bit counts into one number: the upper half applies when the
            // coarse flag is set, the lower half otherwise.
            const int bits = coarse ? (resolution >> 16) & 0xFFFF : resolution & 0xFFFF;
            // A pole count below 2 leaves no pole pair to divide by.
            const int pairs = static_cast<int>(std::trunc(GetFloat(kMotorNumberOfPoles))) / 2;
            // The limit of 30 keeps the shift within a signed int. With 14 bits and 6 poles, which
            // is 3 pairs, the result is 16384 / 3 = 5461, the remainder being dropped.
            if (pairs > 0 && bits >= 0 && bits <= 30)
                m_counts = (1 << bits) / pairs;
        }
    } else {
        m_counts = 0;
    }

    const int hallTable[] = {IDC_CP_HALL_TABLE_GROUP, IDC_CP_MASK, IDC_CP_MASK_LABEL};
    const int hallGroup[] = {IDC_CP_HALL_SYNC_GROUP,  IDC_CP_HALL_SYNC1,       IDC_CP_HALL_SYNC2,
                             IDC_CP_HALL_ERROR,       IDC_CP_HALL_ADJ,         IDC_CP_HALL_SYNC1_LABEL,
                             IDC_CP_HALL_SYNC2_LABEL, IDC_CP_HALL_ERROR_LABEL, IDC_CP_HALL_ADJ_LABEL};
    const int indexGroup[] = {IDC_CP_INDEX_SYNC_GROUP,  IDC_CP_INDEX_SYNC1,       IDC_CP_INDEX_SYNC2,
                              IDC_CP_INDEX_ERROR,       IDC_CP_INDEX_ADJ,         IDC_CP_INDEX_SYNC1_LABEL,
                              IDC_CP_INDEX_SYNC2_LABEL, IDC_CP_INDEX_ERROR_LABEL, IDC_CP_INDEX_ADJ_LABEL};
    auto hideHallTable = [&] {
        for (const int id : hallTable)
            Show(id, false);
        // The label ids are expected to run consecutively from the first one, whereas the edit ids
        // come from the table.
        for (size_t i = 0; i < 8; ++i) {
            Show(commutation_parameters_form::kHallAngleIds[i], false);
            Show(IDC_CP_HALL_LABEL0 + static_cast<int>(i), false);
        }
    };
    // Option code 2 brings in the phase zero and wiring fields and removes everything that
    // concerns halls and index angles, including the hall edge radio.
    if (m_optionCode == 2) {
        m_phaseZero = 0;
        for (const int id : {IDC_CP_PHASE_ZERO, IDC_CP_PHASE_ZERO_LABEL, IDC_CP_WIRING, IDC_CP_WIRING_LABEL})
            Show(id, true);
        hideHallTable();
        for (const int id : hallGroup)
            Show(id, false);
        for (const int id : indexGroup)
            Show(id, false);
        Enable(IDC_CP_TRAPEZOIDAL, false);
        Show(IDC_CP_HALL_EDGE, false);
    } else if (commutation_parameters_form::IsResolverInput(m_optionCode)) {
        hideHallTable();
        // The hall group with its error and adjustment; the index group
        // stays with the resolver input.
        for (const int id : hallGroup)
            Show(id, false);
        for (const int id : {IDC_CP_NO_SYNC, IDC_CP_HALL_EDGE, IDC_CP_NO_EDGE})
            Show(id, false);
        // Without a fitted index the last edge choice disappears too, because the hall and "no
        // edge" radios were hidden just above.
        if ((m_availability & 2) == 0)
            Show(IDC_CP_INDEX_EDGE, false);
    }

    m_cycleCount = GetInt(kElectricalCycleAdjustCount);
    m_cycleAmount = GetDouble(kEncoderCountsAdjustAmount);
    m_sinCosWindow = GetDouble(commutation_parameters_form::kSinCosErrorWindow);
    m_status = StatusText(m_record.checkFlags, m_record.checkFlags2);
    // Sends all members to the controls in one go, so every member must have its value by now. The
    // validity check that follows reads the controls, not the members.
    UpdateData(FALSE);
    // A selection normalised above is a change to apply.
    if (m_changes > 0)
        Enable(IDC_CP_APPLY, FirstInvalidField() == 0);
}

void CCommutationParametersForm::CountChange()
{
    // Counts notifications, not distinct edits; only zero or not zero matters. Typing a value and
    // then restoring it still leaves a change pending.
    ++m_changes;
    Enable(IDC_CP_APPLY, FirstInvalidField() == 0);
}

// Returns the id of the first control whose text cannot be used, or 0 when all can. It reads the
// controls rather than the members, so it works on half-typed input and before any UpdateData.
// Hidden fields are checked as well.
int CCommutationParametersForm::FirstInvalidField()
{
    for (const int id : commutation_parameters_form::kHallAngleIds) {
        if (!commutation_parameters_form::IsAngle(GetDlgItemText(id)))
            return id;
    }
    if (!commutation_parameters_form::IsMask(GetDlgItemText(IDC_CP_MASK)))
        return IDC_CP_MASK;
    double value = 0;
    for (const int id : {IDC_CP_HALL_SYNC1, IDC_CP_HALL_SYNC2, IDC_CP_INDEX_SYNC1, IDC_CP_INDEX_SYNC2}) {
        // Null-torque angles: degrees, or a negative "not set" mark.
        if (!commutation_parameters_form::ReadNumber(GetDlgItemText(id), value) || value >= 360)
            return id;
    }
    for (const int id : {IDC_CP_HALL_ERROR, IDC_CP_HALL_ADJ, IDC_CP_INDEX_ERROR, IDC_CP_INDEX_ADJ}) {
        if (!commutation_parameters_form::IsAngle(GetDlgItemText(id)))
            return id;
    }
    // These fields only have to be numbers; no range is enforced for them.
    for (const int id : {IDC_CP_CYCLE_AMOUNT, IDC_CP_TOL_ENCODER, IDC_CP_TOL_INDEX, IDC_CP_TOL_HALL, IDC_CP_TOL_WIDTH,
                         IDC_CP_CUSTOM_HALL, IDC_CP_PHASE_ZERO}) {
        if (!commutation_parameters_form::ReadNumber(GetDlgItemText(id), value))
            return id;
    }
    std::int32_t count = 0;
    if (!ParseInt32(GetDlgItemText(IDC_CP_CYCLE_COUNT), count))
        return IDC_CP_CYCLE_COUNT;
    // The same limits as in DoDataExchange, tested here first so that a bad value disables Apply
    // before the exchange has to reject it.
    if (!commutation_parameters_form::ReadNumber(GetDlgItemText(IDC_CP_SINCOS), value) || value < 0 || value > 1)
        return IDC_CP_SINCOS;
    return 0;
}

// The old indexes are kept so that comparison with the freshly read ones shows which group was
// clicked. A mode change takes precedence over an edge change, and that over a correction change;
// each adjusts the other groups to fit. The result is written back to the radios at the end.
void CCommutationParametersForm::OnRadio()
{
    const int mode = m_mode;
    const int edge = m_edge;
    const int correction = m_correction;
    ExchangeRadios(true);
    const bool indexFitted = (m_availability & 2) != 0;
    const bool hallsFitted = (m_availability & 1) != 0;
    if (m_mode != mode) {
        if (m_mode == commutation_parameters_form::kTrapezoidal || m_mode == commutation_parameters_form::kExternal ||
            m_correction == commutation_parameters_form::kNone || m_correction == commutation_parameters_form::kNoSync)
            m_edge = commutation_parameters_form::kNoEdge;
        if (m_mode == commutation_parameters_form::kSinusoidal) {
            // Sinusoidal mode looks for a suitable edge only when none is selected. Going from
            // trapezoidal with feedback device 3 and halls fitted gives hall edge and complete
            // correction, selection 17.
            if (m_edge == commutation_parameters_form::kNoEdge) {
                if (m_feedbackDevice == 1 && indexFitted)
                    m_edge = commutation_parameters_form::kIndexEdge;
                else if (m_feedbackDevice == 3 && hallsFitted)
                    m_edge = commutation_parameters_form::kHallEdge;
                else if (m_feedbackDevice == 4 && hallsFitted)
                    m_edge = commutation_parameters_form::kIndexEdge;
            }
            for (const int id : commutation_parameters_form::kCorrectionIds)
                Enable(id, true);
            Enable(IDC_CP_HALL_EDGE, m_feedbackDevice != 1);
            Enable(IDC_CP_INDEX_EDGE, indexFitted);
            // Device 1 without an index has no edge to correct from, so it starts with "none";
            // other cases start with complete correction.
            m_correction = m_feedbackDevice == 1 && !indexFitted ? commutation_parameters_form::kNone
                                                                 : commutation_parameters_form::kComplete;
        } else {
            // With the edge already cleared, trapezoidal mode yields selection 0 and external mode
            // 5.
            m_correction = m_mode == commutation_parameters_form::kTrapezoidal
                               ? commutation_parameters_form::kOptionOne
                               : commutation_parameters_form::kOptionFive;
            for (const int id : commutation_parameters_form::kCorrectionIds)
                Enable(id, false);
            Enable(IDC_CP_HALL_EDGE, false);
            Enable(IDC_CP_INDEX_EDGE, false);
        }
    } else if (m_edge != edge) {
        if (m_edge == commutation_parameters_form::kNoEdge) {
            // Correction needs an edge, so giving up the edge also sets the correction to "none",
            // selection 4.
            m_correction = commutation_parameters_form::kNone;
        } else if (m_mode == commutation_parameters_form::kSinusoidal &&
                   m_correction == commutation_parameters_form::kNoSync) {
            m_correction = commutation_parameters_form::kStartUp;
        } else if (m_mode == commutation_parameters_form::kTrapezoidal) {
            // Picking an edge in trapezoidal mode implies sinusoidal mode. The index edge then
            // gives 2 * 16 + 3 = 35.
            m_mode = commutation_parameters_form::kSinusoidal;
            m_correction = commutation_parameters_form::kStartUp;
            for (const int id : {IDC_CP_COMPLETE, IDC_CP_PARTIAL, IDC_CP_STARTUP, IDC_CP_NONE})
                Enable(id, true);
        }
    } else if (m_correction != correction && m_correction == commutation_parameters_form::kNoSync) {
        // The reverse dependency: choosing no synchronization drops the edge, which gives
        // selection 6.
        m_edge = commutation_parameters_form::kNoEdge;
    }
    const int selection = m_edge * 16 + m_correction;
    // Clicking a radio that is already selected leaves the number unchanged and is not counted.
    if (selection != m_selection) {
        m_selection = selection;
        CountChange();
    }
    // The rules above may have moved members of groups the user did not click, so the radios have
    // to be set from them.
    ExchangeRadios(false);
    const bool sinusoidal = m_mode == commutation_parameters_form::kSinusoidal;
    // These four get their final state here whichever branch ran. Partial, start-up and no
    // synchronization keep the state set earlier.
    Enable(IDC_CP_COMPLETE, sinusoidal);
    Enable(IDC_CP_NONE, sinusoidal);
    Enable(IDC_CP_INDEX_EDGE, sinusoidal);
    Enable(IDC_CP_HALL_EDGE, sinusoidal && m_feedbackDevice != 1);
}

void CCommutationParametersForm::OnIndexAngleChanged()
{
    if (m_loading)
        return;
    // A lone minus is the beginning of a negative "not set" mark; the radios are not reread until
    // more has been typed.
    if (GetDlgItemText(IDC_CP_INDEX_SYNC1) != "-" && GetDlgItemText(IDC_CP_INDEX_SYNC2) != "-")
        ExchangeRadios(true);
    if ((m_availability & 2) != 0) {
        // With an index fitted, editing its angle makes the index edge selectable. Without one, an
        // index edge still selected is dropped together with its correction.
        Enable(IDC_CP_INDEX_EDGE, true);
    } else if (m_edge == commutation_parameters_form::kIndexEdge) {
        m_edge = commutation_parameters_form::kNoEdge;
        m_correction = commutation_parameters_form::kNone;
        Enable(IDC_CP_INDEX_EDGE, false);
        ExchangeRadios(false);
    }
    CountChange();
}

void CCommutationParametersForm::OnMaskChanged()
{
    if (m_loading)
        return;
    const std::string text = GetDlgItemText(IDC_CP_MASK);
    const size_t wrong = text.find_first_not_of("01");
    if (wrong != std::string::npos) {
        // Selects the offending character, so the next key replaces it. For "0120" that is the "2"
        // at position 2.
        if (auto* edit = GetDlgItemAs<CEdit>(IDC_CP_MASK))
            edit->SetSel(static_cast<int>(wrong), static_cast<int>(wrong) + 1);
        Enable(IDC_CP_APPLY, false);
        return;
    }
    // An empty mask occurs while the user retypes it and is not counted. It cannot be stored,
    // because FirstInvalidField requires eight digits.
    if (!text.empty())
        CountChange();
}

void CCommutationParametersForm::OnFieldChanged()
{
    if (m_loading)
        return;
    CountChange();
}

void CCommutationParametersForm::OnFieldKillFocus()
{
    if (m_loading)
        return;
    Compare();
}

// Compares the typed values with the members, which hold the last exchanged state, and counts a
// change if any differ. UpdateData overwrites the members, so they become the baseline for the
// next call and the same edit is not found twice.
void CCommutationParametersForm::Compare()
{
    CWnd* apply = GetDlgItem(IDC_CP_APPLY);
    if (apply == nullptr || !apply->IsWindowVisible())
        return;
    // Checked before the exchange, so that a half-finished entry only disables Apply instead of
    // failing in UpdateData.
    if (FirstInvalidField() != 0) {
        Enable(IDC_CP_APPLY, false);
        return;
    }
    // The old angles are parsed before UpdateData replaces their text. Comparing numbers makes
    // "30" and "30.0" equal.
    std::array<double, 8> angles{};
    for (size_t i = 0; i < 8; ++i)
        commutation_parameters_form::ReadNumber(m_hallAngles[i], angles[i]);
    // make_tuple copies the values. A tuple of references would follow the members through
    // UpdateData and never show a difference. A field added here must be added at the same place
    // in the second tuple.
    const auto before = std::make_tuple(m_mask, m_polarity, m_rotation, m_hallSync1, m_hallSync2, m_hallError,
                                        m_hallAdjust, m_indexSync1, m_indexSync2, m_indexError, m_indexAdjust,
                                        m_cycleAmount, m_cycleCount, m_encoderTolerance, m_indexTolerance,
                                        m_hallTolerance, m_widthTolerance, m_customHallDeviation, m_sinCosWindow);
    if (!UpdateData(TRUE))
        return;
    bool changed = before != std::make_tuple(m_mask, m_polarity, m_rotation, m_hallSync1, m_hallSync2, m_hallError,
                                             m_hallAdjust, m_indexSync1, m_indexSync2, m_indexError, m_indexAdjust,
                                             m_cycleAmount, m_cycleCount, m_encoderTolerance, m_indexTolerance,
                                             m_hallTolerance, m_widthTolerance, m_customHallDeviation, m_sinCosWindow);
    for (size_t i = 0; i < 8; ++i) {
        double now = 0;
        commutation_parameters_form::ReadNumber(m_hallAngles[i], now);
        changed = changed || now != angles[i];
    }
    if (changed)
        CountChange();
}

BOOL CCommutationParametersForm::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        // Enter does not take the focus away from the field being edited, so the comparison that
        // normally runs on focus loss is made here before applying. The message then still goes to
        // the base class.
        Compare();
        OnApply();
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CCommutationParametersForm::OnOK()
{
    if (IEditingServices* services = GetEditingServices())
        services->SetProjectModified();
    // Pending changes are applied before closing. With the button disabled, because nothing
    // changed or an entry is invalid, nothing is written.
    if (IsApplyEnabled())
        OnApply();
    EndDialog(IDOK);
}

void CCommutationParametersForm::OnApply()
{
    try {
        // If a server call throws, the settings already sent stay sent. The counter is not reset
        // in that case, so the edits remain pending and Apply can be repeated.
        Apply();
    } catch (const _com_error& error) {
        Report(error);
    }
}

// Passes three gates before the first write: there is a change, every field is valid, and the
// exchange into the members succeeds. After that the text conversions below can rely on the
// checked input.
void CCommutationParametersForm::Apply()
{
    if (m_changes == 0) {
        Enable(IDC_CP_APPLY, false);
        return;
    }
    if (const int invalid = FirstInvalidField()) {
        // Nothing reaches the drive while an entry cannot be written.
        if (CWnd* field = GetDlgItem(invalid))
            field->SetFocus();
        Enable(IDC_CP_APPLY, false);
        return;
    }
    if (!UpdateData(TRUE))
        return;
    if (IsAvailable(commutation_parameters_form::kCustomHallsDeviation))
        SetFloat(commutation_parameters_form::kCustomHallsDeviation, m_customHallDeviation);
    if (m_selection != 0) {
        SetInt(commutation_parameters_form::kMotorCommutationValue, m_selection);
        WriteParameter(kStoredSetupSoftwareBlock);
    }
    // External mode stores type 1, which Open turns into selection 5; the two other modes both
    // store 2.
    SetInt(0x2D0004, m_mode == commutation_parameters_form::kExternal ? 1 : 2);
    // A combo box without a selection gives -1, which is replaced by 0 so that it cannot distort
    // the combined direction. Rotation 1 with polarity 0 gives 2.
    const int rotation = m_rotation == 0 || m_rotation == 1 ? m_rotation : 0;
    const int polarity = m_polarity == 0 || m_polarity == 1 ? m_polarity : 0;
    SetInt(kEncoderDirection, rotation * 2 + polarity);

    for (size_t i = 0; i < 8; ++i) {
        double degrees = 0;
        commutation_parameters_form::ReadNumber(m_hallAngles[i], degrees);
        SetInt(kHallAngle1 + static_cast<int>(i), commutation_parameters_form::DegreesToRaw(degrees));
    }
    // Reads the digits from the right, so the last one is bit 0 and "01111110" gives 0x7E, the
    // reverse of the loop in Open.
    int mask = 0;
    for (size_t i = 0; i < m_mask.size(); ++i) {
        if (m_mask[m_mask.size() - 1 - i] == '1')
            mask |= 1 << i;
    }
    SetInt(kValidHallStateMask, mask);

    m_record.lineFitTolerance = m_encoderTolerance;
    m_record.indexTolerance = m_indexTolerance;
    m_record.hallAngleTolerance = m_hallTolerance;
    m_record.hallSpacingTolerance = m_widthTolerance;
    SendAutoCommutationData(AcquirePellix(), m_record);

    const int index1 = commutation_parameters_form::NullTorqueToRaw(m_indexSync1);
    const int index2 = commutation_parameters_form::NullTorqueToRaw(m_indexSync2);
    const int hall1 = commutation_parameters_form::NullTorqueToRaw(m_hallSync1);
    const int hall2 = commutation_parameters_form::NullTorqueToRaw(m_hallSync2);
    // The shared limits follow the active edge. With no edge selected they are left as they are,
    // while both sets of windows are still stored further down.
    if (m_edge == commutation_parameters_form::kIndexEdge) {
        SetInt(commutation_parameters_form::kMaxPhaseAngleError,
               commutation_parameters_form::DegreesToRaw(m_indexError));
        SetInt(commutation_parameters_form::kMaxPhaseAngleAdjustment,
               commutation_parameters_form::DegreesToRaw(m_indexAdjust));
    } else if (m_edge == commutation_parameters_form::kHallEdge) {
        SetInt(commutation_parameters_form::kMaxPhaseAngleError,
               commutation_parameters_form::DegreesToRaw(m_hallError));
        SetInt(commutation_parameters_form::kMaxPhaseAngleAdjustment,
               commutation_parameters_form::DegreesToRaw(m_hallAdjust));
    }
    SetInt(commutation_parameters_form::kIndexSync1, index1);
    SetInt(commutation_parameters_form::kIndexSync2, index2);
    SetInt(commutation_parameters_form::kHallSync1, hall1);
    SetInt(commutation_parameters_form::kHallSync2, hall2);
    // Angle 2 belongs to the counter-clockwise count and angle 1 to the clockwise one; the order
    // is easy to swap by mistake.
    SetInt(kEncoderCounterClockwiseSyncCount, index2);
    SetInt(kEncoderClockwiseSyncCount, index1);
    SetInt(commutation_parameters_form::kStoredHall2, hall2);
    SetInt(commutation_parameters_form::kStoredHall1, hall1);
    SetInt(commutation_parameters_form::kIndexErrorWindow, commutation_parameters_form::DegreesToRaw(m_indexError));
    SetInt(commutation_parameters_form::kIndexAdjustment, commutation_parameters_form::DegreesToRaw(m_indexAdjust));
    SetInt(commutation_parameters_form::kHallErrorWindow, commutation_parameters_form::DegreesToRaw(m_hallError));
    SetInt(commutation_parameters_form::kHallAdjustment, commutation_parameters_form::DegreesToRaw(m_hallAdjust));

    SetInt(kElectricalCycleAdjustCount, m_cycleCount);
    SetInt(kEncoderCountsAdjustAmount, static_cast<int>(m_cycleAmount));

    // External mode stores a bare 3. The other modes replace just the low two bits of the word
    // read at opening: 0x12 becomes 0x11 when switched to trapezoidal.
    if (m_mode == commutation_parameters_form::kExternal)
        SetInt(kMotorType, 3);
    else
        SetInt(kMotorType, (m_motorTypeWord & ~3) | (m_mode == commutation_parameters_form::kTrapezoidal ? 1 : 2));

    // 8 means no synchronization and remains for external mode and for sinusoidal mode without an
    // edge. Trapezoidal mode stores only bit 2 of the opening word, so 0 or 4.
    int word = 8;
    if (m_mode == commutation_parameters_form::kTrapezoidal)
        word = (m_syncWordAtOpening & 4) != 0 ? 4 : 0;
    else if (m_mode == commutation_parameters_form::kSinusoidal && m_edge != commutation_parameters_form::kNoEdge)
        word = SynchronizationWord(m_edge, m_correction, m_syncWordAtOpening);
    SetInt(commutation_parameters_form::kSynchronizationMode, word);

    // The block writes come after the settings above have been set, so a setting added to this
    // method belongs before them. The sine/cosine window is set and written on its own afterwards.
    WriteParameter(kStoredMotorData2Block);
    WriteParameter(kCurrentLoopControlBlock);
    SetDouble(commutation_parameters_form::kSinCosErrorWindow, m_sinCosWindow);
    WriteParameter(commutation_parameters_form::kSinCosErrorWindow);

    // Reached only when no call above has thrown, which is what makes a failed Apply repeatable.
    m_changes = 0;
    Enable(IDC_CP_APPLY, false);
}
