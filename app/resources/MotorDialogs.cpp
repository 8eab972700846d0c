// The Motor page's form (263), the permanent-magnet motor pane (843), the
// AC induction motor pane (844) with its sub-panes (1055, 1056), the
// braking pane (438), the motor selection menu (841) and the menu button's
// image (855).

#include <QColor>
#include <QImage>
#include <QPainter>

#include "app/resources/LoopResources.h"
#include "app/resources/MotorResources.h"

namespace kv_resources {

namespace {

// The group boxes act as frames for panes that are separate child templates. The parameter,
// placeholder, feedback and braking boxes all end at y = 376 (26 + 350, 88 + 288, 26 + 350, 239 +
// 137), so a height changed in one column has to be matched in the others. The placeholder is 175
// x 288, which holds either motor pane (175 x 200 or 175 x 285). WS_GROUP on Encoder starts the
// radio group; Resolver and BISS belong to it because no other WS_GROUP comes between.
constexpr DlgControl kViewControls[] = {
    dlg::LTEXT("Motor Type:", IDC_STATIC, 5, 9, 42, 8),
    dlg::EDITTEXT(IDC_MOTOR_TYPE, 48, 7, 90, 12, ES_AUTOHSCROLL | ES_READONLY),
    dlg::PUSHBUTTON("Select Motor", IDC_MOTOR_SELECT, 142, 6, 60, 14, WS_TABSTOP),
    dlg::LTEXT("Manufacturer:", IDC_STATIC, 210, 9, 46, 8),
    dlg::EDITTEXT(IDC_MOTOR_MANUFACTURER, 258, 7, 100, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Model:", IDC_STATIC, 366, 9, 24, 8),
    dlg::EDITTEXT(IDC_MOTOR_MODEL, 392, 7, 125, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::GROUPBOX("Motor Parameters", IDC_STATIC, 5, 26, 175, 350),
    dlg::LTEXT("Rotation Direction:", IDC_MOTOR_DIRECTION_LABEL, 12, 42, 66, 8),
    dlg::COMBOBOX(IDC_MOTOR_DIRECTION, 82, 40, 90, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::GROUPBOX("Motor Group PlaceHolder", IDC_MOTOR_PANE_PLACE, 5, 88, 175, 288),
    dlg::GROUPBOX("Feedback Type", IDC_MOTOR_FEEDBACK_GROUP, 186, 26, 176, 350),
    dlg::AUTORADIOBUTTON("Encoder", IDC_MOTOR_ENCODER, 192, 40, 45, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Resolver", IDC_MOTOR_RESOLVER, 240, 40, 45, 10),
    dlg::AUTORADIOBUTTON("BISS", IDC_MOTOR_BISS, 288, 40, 40, 10),
    dlg::AUTOCHECKBOX("Overrride Encoder", IDC_MOTOR_OVERRIDE_ENCODER, 192, 54, 80, 10, WS_TABSTOP),
    dlg::GROUPBOX("Commutation", IDC_MOTOR_COMMUTATION_GROUP, 367, 26, 150, 209),
    dlg::GROUPBOX("Braking", IDC_MOTOR_BRAKING_GROUP, 367, 239, 150, 137),
};

// Positions and sizes are in dialog units, which scale with the font named here, so another font
// or size rescales the whole form. The boxes reach x = 517 and y = 376, which leaves margins of 9
// and 17 inside 526 x 393. WS_CHILD with an empty caption means the form has to be created inside
// a parent window.
constexpr DlgTemplate kView{IDD_MOTOR_DATA_VIEW, "", 0, 0, 526, 393, WS_CHILD, "MS Shell Dlg", 8, kViewControls};

// Each row: a label, an edit and its unit (a label or a drop-down list).
constexpr short kLabelX = 5;
// Labels are 66 wide and start at 5, so they end at 71 and leave 3 units before the edits. A
// longer label text has to fit that width or the column has to move, in both motor panes at once.
constexpr short kEditX = 74;
// The edits end at 74 + 46 = 120, 4 units before this column. The widest unit control here is 46,
// ending at 170, inside the 175 wide panes.
constexpr short kUnitX = 124;
// Top of an edit in the permanent-magnet pane, counted from row 0. Row(0) is 8 and Row(8) is 8 +
// 21 * 8 = 176, so the ninth edit, 12 high, ends at 188 in a pane 200 high. A tenth row would
// start at 197 and run over the edge. Labels add 2 to this, which centres an 8 high text on a 12
// high edit.
constexpr short Row(int row)
{
    // The arithmetic is done in int, so the cast states the narrowing to the short used for
    // coordinates; the row numbers used here stay far below its limit.
    return static_cast<short>(8 + 21 * row);
}

// CBS_DROPDOWNLIST lets the user pick a unit but not type one. The heights of 60 and 80 given to
// these lists are those of the opened list, as usual for combo boxes in dialog templates, which is
// why they may exceed the distance between rows.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// Each row is a label, an edit and a unit, and all three carry an id of their own, so a row can be
// renamed, hidden or disabled as a whole. A fixed unit is a text set 2 lower like the label, while
// a selectable one is a list level with the edit. The lists name no items, so they have to be
// filled after the pane is created. Tab order follows the order of the entries, so a new row
// belongs at its visual place in the array.
constexpr DlgControl kPmControls[] = {
    dlg::LTEXT("Peak Current:", IDC_PM_PEAK_LABEL, kLabelX, Row(0) + 2, 66, 8),
    dlg::EDITTEXT(IDC_PM_PEAK, kEditX, Row(0), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Adc", IDC_PM_PEAK_UNIT, kUnitX, Row(0) + 2, 44, 8),
    dlg::LTEXT("Cont. Current:", IDC_PM_CONTINUOUS_LABEL, kLabelX, Row(1) + 2, 66, 8),
    dlg::EDITTEXT(IDC_PM_CONTINUOUS, kEditX, Row(1), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Adc", IDC_PM_CONTINUOUS_UNIT, kUnitX, Row(1) + 2, 44, 8),
    dlg::LTEXT("Max Speed:", IDC_PM_SPEED_LABEL, kLabelX, Row(2) + 2, 66, 8),
    dlg::EDITTEXT(IDC_PM_SPEED, kEditX, Row(2), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_PM_SPEED_UNITS, kUnitX, Row(2), 46, 80, kList),
    dlg::LTEXT("Pole Pitch:", IDC_PM_POLES_LABEL, kLabelX, Row(3) + 2, 66, 8),
    dlg::EDITTEXT(IDC_PM_POLES, kEditX, Row(3), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_PM_POLE_PITCH_UNITS, kUnitX, Row(3), 46, 60, kList),
    dlg::LTEXT("Motor Resistance:", IDC_PM_RESISTANCE_LABEL, kLabelX, Row(4) + 2, 66, 8),
    dlg::EDITTEXT(IDC_PM_RESISTANCE, kEditX, Row(4), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Ohms", IDC_PM_RESISTANCE_UNIT, kUnitX, Row(4) + 2, 44, 8),
    dlg::LTEXT("Motor Inductance:", IDC_PM_INDUCTANCE_LABEL, kLabelX, Row(5) + 2, 66, 8),
    dlg::EDITTEXT(IDC_PM_INDUCTANCE, kEditX, Row(5), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("mH", IDC_PM_INDUCTANCE_UNIT, kUnitX, Row(5) + 2, 44, 8),
    dlg::LTEXT("Motor Ke:", IDC_PM_KE_LABEL, kLabelX, Row(6) + 2, 66, 8),
    dlg::EDITTEXT(IDC_PM_KE, kEditX, Row(6), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_PM_KE_UNITS, kUnitX, Row(6), 46, 60, kList),
    dlg::LTEXT("Motor Kt:", IDC_PM_KT_LABEL, kLabelX, Row(7) + 2, 66, 8),
    dlg::EDITTEXT(IDC_PM_KT, kEditX, Row(7), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_PM_KT_UNITS, kUnitX, Row(7), 46, 80, kList),
    dlg::LTEXT("Max Motor Temp:", IDC_PM_TEMPERATURE_LABEL, kLabelX, Row(8) + 2, 66, 8),
    dlg::EDITTEXT(IDC_PM_TEMPERATURE, kEditX, Row(8), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_PM_TEMPERATURE_UNITS, kUnitX, Row(8), 46, 60, kList),
};

// The width of 175 equals that of the form's placeholder box, so the columns line up with the
// frame. The last row ends at 188, which leaves 12 units at the bottom.
constexpr DlgTemplate kPmPane{IDD_MOTOR_PM_PANE, "", 0, 0, 175, 200, WS_CHILD, "MS Shell Dlg", 8, kPmControls};

// Top of an edit in the induction pane, which packs its eleven rows closer than Row does.
// AciRow(10) is 6 + 17 * 10 = 176, so the last row ends at 188, above the sub-pane area at 198.
// With the 21 unit spacing of Row the same row would start at 218, inside that area.
constexpr short AciRow(int row)
{
    // With a pitch of 17 and edits 12 high, 5 units stay free between rows; a pitch below 12 would
    // make them overlap.
    return static_cast<short>(6 + 17 * row);
}

// Rows are built as in the permanent-magnet pane, with the same columns. The phase parameter list
// is 96 wide because it spans the edit and the unit column (46 + 4 + 46). The last entry is an
// empty, disabled text that only marks a rectangle of 161 x 82 at (7, 198), large enough for
// either sub-pane (147 x 82 or 158 x 82). The rated speed's unit list starts disabled, so its unit
// cannot be picked by the user in that state.
constexpr DlgControl kAciControls[] = {
    dlg::LTEXT("No Load Current:", IDC_ACI_NO_LOAD_LABEL, kLabelX, AciRow(0) + 2, 66, 8),
    dlg::EDITTEXT(IDC_ACI_NO_LOAD, kEditX, AciRow(0), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Arms", IDC_ACI_NO_LOAD_UNIT, kUnitX, AciRow(0) + 2, 44, 8),
    dlg::LTEXT("Rated Current:", IDC_ACI_RATED_CURRENT_LABEL, kLabelX, AciRow(1) + 2, 66, 8),
    dlg::EDITTEXT(IDC_ACI_RATED_CURRENT, kEditX, AciRow(1), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Arms", IDC_ACI_RATED_CURRENT_UNIT, kUnitX, AciRow(1) + 2, 44, 8),
    dlg::LTEXT("Peak Current:", IDC_ACI_PEAK_LABEL, kLabelX, AciRow(2) + 2, 66, 8),
    dlg::EDITTEXT(IDC_ACI_PEAK, kEditX, AciRow(2), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Adc", IDC_ACI_PEAK_UNIT, kUnitX, AciRow(2) + 2, 44, 8),
    dlg::LTEXT("Max Speed:", IDC_ACI_SPEED_LABEL, kLabelX, AciRow(3) + 2, 66, 8),
    dlg::EDITTEXT(IDC_ACI_SPEED, kEditX, AciRow(3), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_ACI_SPEED_UNITS, kUnitX, AciRow(3), 46, 80, kList),
    dlg::LTEXT("Rated Speed:", IDC_ACI_RATED_SPEED_LABEL, kLabelX, AciRow(4) + 2, 66, 8),
    dlg::EDITTEXT(IDC_ACI_RATED_SPEED, kEditX, AciRow(4), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_ACI_RATED_SPEED_UNITS, kUnitX, AciRow(4), 46, 80, kList | WS_DISABLED),
    dlg::LTEXT("Motor Poles:", IDC_ACI_POLES_LABEL, kLabelX, AciRow(5) + 2, 66, 8),
    dlg::EDITTEXT(IDC_ACI_POLES, kEditX, AciRow(5), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_ACI_POLE_PITCH_UNITS, kUnitX, AciRow(5), 46, 60, kList),
    dlg::LTEXT("Base Frequency:", IDC_ACI_FREQUENCY_LABEL, kLabelX, AciRow(6) + 2, 66, 8),
    dlg::EDITTEXT(IDC_ACI_FREQUENCY, kEditX, AciRow(6), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Hz", IDC_ACI_FREQUENCY_UNIT, kUnitX, AciRow(6) + 2, 44, 8),
    dlg::LTEXT("Rated Voltage:", IDC_ACI_VOLTAGE_LABEL, kLabelX, AciRow(7) + 2, 66, 8),
    dlg::EDITTEXT(IDC_ACI_VOLTAGE, kEditX, AciRow(7), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Vrms", IDC_ACI_VOLTAGE_UNIT, kUnitX, AciRow(7) + 2, 44, 8),
    dlg::LTEXT("Max Motor Temp:", IDC_ACI_TEMPERATURE_LABEL, kLabelX, AciRow(8) + 2, 66, 8),
    dlg::EDITTEXT(IDC_ACI_TEMPERATURE, kEditX, AciRow(8), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_ACI_TEMPERATURE_UNITS, kUnitX, AciRow(8), 46, 60, kList),
    dlg::LTEXT("Motor Power:", IDC_ACI_POWER_LABEL, kLabelX, AciRow(9) + 2, 66, 8),
    dlg::EDITTEXT(IDC_ACI_POWER, kEditX, AciRow(9), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_ACI_POWER_UNITS, kUnitX, AciRow(9), 46, 60, kList),
    dlg::LTEXT("Phase Parameters:", IDC_ACI_PHASE_LABEL, kLabelX, AciRow(10) + 2, 66, 8),
    dlg::COMBOBOX(IDC_ACI_PHASE_PARAMETERS, kEditX, AciRow(10), 96, 60, kList),
    dlg::LTEXT("", IDC_ACI_SUB_PANE_PLACE, 7, 198, 161, 82, WS_DISABLED),
};

// The sub-pane area ends at 198 + 82 = 280, so 285 leaves 5 units below it, and the form's
// placeholder offers 288. That leaves only 3 units to grow before the form has to change too.
constexpr DlgTemplate kAciPane{
    IDD_MOTOR_AC_INDUCTION_PANE, "", 0, 0, 175, 285, WS_CHILD, "MS Shell Dlg", 8, kAciControls};

// Top of an edit in the two sub-panes. SubRow(4) is 4 + 16 * 4 = 68, so a fifth row ends at 80 and
// just fits the height of 82; a sixth would not.
constexpr short SubRow(int row)
{
    // The result is narrowed explicitly, as in the other row functions.
    return static_cast<short>(4 + 16 * row);
}

// The equivalent circuit values all share one unit, so the units are plain texts. Labels and units
// carry the common IDC_STATIC and cannot be told apart by id; only the five edits can be looked
// up. A label that must change at run time needs an id of its own first.
constexpr DlgControl kAciEcControls[] = {
    dlg::LTEXT("R1:", IDC_STATIC, 4, SubRow(0) + 2, 60, 8),
    dlg::EDITTEXT(IDC_ACI_R1, 66, SubRow(0), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Ohm", IDC_STATIC, 116, SubRow(0) + 2, 28, 8),
    dlg::LTEXT("R2:", IDC_STATIC, 4, SubRow(1) + 2, 60, 8),
    dlg::EDITTEXT(IDC_ACI_R2, 66, SubRow(1), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Ohm", IDC_STATIC, 116, SubRow(1) + 2, 28, 8),
    dlg::LTEXT("X1 (leakage):", IDC_STATIC, 4, SubRow(2) + 2, 60, 8),
    dlg::EDITTEXT(IDC_ACI_X1, 66, SubRow(2), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Ohm", IDC_STATIC, 116, SubRow(2) + 2, 28, 8),
    dlg::LTEXT("X2 (leakage):", IDC_STATIC, 4, SubRow(3) + 2, 60, 8),
    dlg::EDITTEXT(IDC_ACI_X2, 66, SubRow(3), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Ohm", IDC_STATIC, 116, SubRow(3) + 2, 28, 8),
    dlg::LTEXT("Xm:", IDC_STATIC, 4, SubRow(4) + 2, 60, 8),
    dlg::EDITTEXT(IDC_ACI_XM, 66, SubRow(4), 46, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Ohm", IDC_STATIC, 116, SubRow(4) + 2, 28, 8),
};

// The unit column ends at 116 + 28 = 144, which sets the width of 147. The height equals that of
// the area marked in the induction pane.
constexpr DlgTemplate kAciEcPane{IDD_MOTOR_ACI_EC_PANE, "", 0, 0, 147, 82, WS_CHILD, "MS Shell Dlg", 8, kAciEcControls};

// The unit texts are longer than in the other sub-pane, so the edits shrink from 46 to 40 and the
// units get 45, ending at 156. The empty unit beside the power factor keeps the pattern of three
// entries per row, since that value has no unit. Stator values are entered phase to phase, as
// their units say, so they are not per-phase figures.
constexpr DlgControl kAciPowerControls[] = {
    dlg::LTEXT("Stator Resistance:", IDC_STATIC, 4, SubRow(0) + 2, 62, 8),
    dlg::EDITTEXT(IDC_ACI_STATOR_RESISTANCE, 68, SubRow(0), 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Ohm (ph-ph)", IDC_STATIC, 111, SubRow(0) + 2, 45, 8),
    dlg::LTEXT("Stator Inductance:", IDC_STATIC, 4, SubRow(1) + 2, 62, 8),
    dlg::EDITTEXT(IDC_ACI_STATOR_INDUCTANCE, 68, SubRow(1), 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("mH (ph-ph)", IDC_STATIC, 111, SubRow(1) + 2, 45, 8),
    dlg::LTEXT("Power Factor:", IDC_STATIC, 4, SubRow(2) + 2, 62, 8),
    dlg::EDITTEXT(IDC_ACI_POWER_FACTOR, 68, SubRow(2), 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("", IDC_STATIC, 111, SubRow(2) + 2, 45, 8),
    dlg::LTEXT("Efficiency:", IDC_STATIC, 4, SubRow(3) + 2, 62, 8),
    dlg::EDITTEXT(IDC_ACI_EFFICIENCY, 68, SubRow(3), 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("%", IDC_STATIC, 111, SubRow(3) + 2, 45, 8),
};

// Four rows end at SubRow(3) + 12 = 64, but the height stays 82 so that both sub-panes cover the
// same area and one can take the place of the other without leaving a strip. The width of 158 is 3
// below the 161 that is reserved.
constexpr DlgTemplate kAciPowerPane{IDD_MOTOR_ACI_POWER_PANE, "", 0, 0, 158, 82, WS_CHILD, "MS Shell Dlg", 8,
                                    kAciPowerControls};

// Both delays are in milliseconds. The delay captions have ids, so they can be changed together
// with their edits, while the two "ms" texts share IDC_STATIC. The caption tops are 2 below the
// edit tops (28 against 26, 48 against 46) to centre the text.
constexpr DlgControl kBrakingControls[] = {
    dlg::AUTOCHECKBOX("Brake", IDC_BRAKE_CONTROL, 8, 8, 60, 10, WS_TABSTOP),
    dlg::LTEXT("Brake Applied Delay:", IDC_BRAKE_APPLIED_LABEL, 8, 28, 72, 8),
    dlg::EDITTEXT(IDC_BRAKE_APPLIED_DELAY, 82, 26, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("ms", IDC_STATIC, 126, 28, 16, 8),
    dlg::LTEXT("Brake Release Delay:", IDC_BRAKE_RELEASE_LABEL, 8, 48, 72, 8),
    dlg::EDITTEXT(IDC_BRAKE_RELEASE_DELAY, 82, 46, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("ms", IDC_STATIC, 126, 48, 16, 8),
};

// The width equals that of the form's Braking box, 150, and 75 fits its height of 137, though the
// box's caption takes some of that space.
constexpr DlgTemplate kBrakingPane{IDD_MOTOR_BRAKING_PANE, "", 0, 0, 150, 75, WS_CHILD, "MS Shell Dlg", 8,
                                   kBrakingControls};

// The list is flat: POPUP opens the submenu, the items after it belong to it, and END closes it,
// so new motor types go between the two. The order shown is not the order of the command ids,
// since AC Induction (32960) stands before Linear AC Induction (32959). A command therefore has to
// be recognised by its id, not by its position in the menu.
constexpr MenuItemTemplate kMotorMenuItems[] = {
    menu::POPUP("Motor"),
    menu::ITEM("Brush", ID_MOTOR_BRUSH),
    menu::ITEM("Brushless", ID_MOTOR_BRUSHLESS),
    menu::ITEM("Linear Brushless", ID_MOTOR_LINEAR_BRUSHLESS),
    menu::ITEM("AC Induction", ID_MOTOR_AC_INDUCTION),
    menu::ITEM("Linear AC Induction", ID_MOTOR_LINEAR_AC_INDUCTION),
    menu::END(),
};

// This template is handed out by MotorMenuTemplate rather than added to the resource table by
// RegisterMotorResources.
constexpr MenuTemplate kMotorMenu{IDR_MOTOR_MENU, kMotorMenuItems};

// A motor seen from its shaft end: a grey housing and a shaft.
QImage MotorSelectImage()
{
    // ARGB32 carries an alpha channel, which the transparent background needs.
    QImage image(16, 16, QImage::Format_ARGB32);
    // A QImage created from a size has undefined pixels, so it has to be filled before anything is
    // drawn on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Smoothing matters at 16 pixels, where the rounded corners would otherwise show as steps.
    painter.setRenderHint(QPainter::Antialiasing);
    // The dark pen outlines both shapes, as only the brush is changed between them.
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(QColor(160, 160, 170));
    // The housing covers x from 1 to 12 and y from 4 to 13, so its middle is at y = 8.5.
    painter.drawRoundedRect(1, 4, 11, 9, 2, 2);
    painter.setBrush(QColor(90, 90, 90));
    // The shaft starts where the housing ends, at x = 12, and spans y from 7 to 10, which centres
    // it on 8.5 as well. Its right edge at 15 still lies inside the 16 pixel image, outline
    // included. If the housing is moved, these numbers have to move with it.
    painter.drawRect(12, 7, 3, 3);
    return image;
}

// Brushless controls above, the phase pair of brush and induction motors
// below; the pane moves the phase pair up into the place of the hidden
// brushless controls.
constexpr DlgControl kCommutationControls[] = {
    dlg::AUTOCHECKBOX("Commutation Sensors (Halls)", IDC_COMM_HALLS, 8, 6, 130, 10, WS_TABSTOP),
    dlg::LTEXT("Commutation Angle:", IDC_COMM_ANGLE_LABEL, 8, 24, 68, 8),
    dlg::COMBOBOX(IDC_COMM_HALL_SPACING, 78, 22, 50, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Trapezoidal", IDC_COMM_TRAPEZOIDAL, 8, 42, 60, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Sinusoidal", IDC_COMM_SINUSOIDAL, 72, 42, 60, 10),
    dlg::PUSHBUTTON("Reset Commutation", IDC_COMM_RESET, 8, 60, 80, 14, WS_TABSTOP),
    dlg::LTEXT("Phasing:", IDC_COMM_PHASING_LABEL, 8, 84, 80, 8),
    dlg::COMBOBOX(IDC_COMM_PHASE_PAIR, 78, 82, 50, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
};

// The width matches the form's Commutation box, and 157 fits its height of 209. The lowest row
// ends at 94, so the lower part of the pane is empty.
constexpr DlgTemplate kCommutationPane{IDD_COMMUTATION_PANE, "", 0, 0, 150, 157, WS_CHILD, "MS Shell Dlg", 8,
                                       kCommutationControls};

// Despite its name this is the style of the dialog's writable edits, the hall mask, the sync
// counts and the cycle count among them. The two read-only fields, counts per cycle and status
// word, spell out their own style and have no tab stop, so a change here does not reach them.
constexpr DWORD kAngleEdit = ES_AUTOHSCROLL | WS_TABSTOP;

// WS_GROUP splits the radio buttons into three independent sets, starting at Trapezoidal, at the
// hidden "option one" and at No Edge; the hall table's box ends the last. If "option one" is
// removed, its WS_GROUP has to pass to Complete, or choosing a correction would clear the mode.
// Hidden buttons share places with others, such as y = 69 for "option one" and Complete. Hall
// angle n sits in the left column when n is even, at y = 205 + 14 * (n / 2) in whole numbers:
// angle 5 is on the right at 233.
constexpr DlgControl kCommutationParametersControls[] = {
    dlg::GROUPBOX("Commutation Mode", IDC_STATIC, 7, 4, 205, 50),
    dlg::AUTORADIOBUTTON("Trapezoidal (DC Brushless)", IDC_CP_TRAPEZOIDAL, 14, 15, 190, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Sinusoidal", IDC_CP_SINUSOIDAL, 14, 27, 190, 10),
    dlg::AUTORADIOBUTTON("External Commutation (Brush Mode)", IDC_CP_EXTERNAL, 14, 39, 190, 10),
    dlg::GROUPBOX("Amount of Electrical Cycle Correction by Synchronization", IDC_STATIC, 7, 58, 205, 80),
    dlg::AUTORADIOBUTTON("option one", IDC_CP_OPTION_ONE, 14, 69, 190, 10, WS_GROUP | WS_TABSTOP | NOT_WS_VISIBLE),
    dlg::AUTORADIOBUTTON("Complete", IDC_CP_COMPLETE, 14, 69, 190, 10),
    dlg::AUTORADIOBUTTON("Partial", IDC_CP_PARTIAL, 14, 81, 190, 10),
    dlg::AUTORADIOBUTTON("Complete on StartUp; Partial there after", IDC_CP_STARTUP, 14, 93, 190, 10),
    dlg::AUTORADIOBUTTON("None", IDC_CP_NONE, 14, 105, 190, 10),
    dlg::AUTORADIOBUTTON("option five", IDC_CP_OPTION_FIVE, 14, 117, 190, 10, NOT_WS_VISIBLE),
    dlg::AUTORADIOBUTTON("No Synchronization", IDC_CP_NO_SYNC, 14, 117, 190, 10, NOT_WS_VISIBLE),
    dlg::GROUPBOX("Synchronization Feedback", IDC_STATIC, 7, 142, 205, 48),
    dlg::AUTORADIOBUTTON("No Edge", IDC_CP_NO_EDGE, 14, 153, 190, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Hall Edge", IDC_CP_HALL_EDGE, 14, 165, 190, 10),
    dlg::AUTORADIOBUTTON("Index Edge", IDC_CP_INDEX_EDGE, 14, 177, 190, 10),
    dlg::GROUPBOX("Hall State Mid-Angles (in degrees)", IDC_CP_HALL_TABLE_GROUP, 7, 194, 205, 76, WS_GROUP),
    dlg::LTEXT("Hall angle 0", IDC_CP_HALL_LABEL0, 14, 207, 46, 8),
    dlg::EDITTEXT(IDC_CP_HALL_ANGLE0, 62, 205, 40, 12, kAngleEdit),
    dlg::LTEXT("Hall angle 1", IDC_CP_HALL_LABEL0 + 1, 112, 207, 46, 8),
    dlg::EDITTEXT(IDC_CP_HALL_ANGLE1, 160, 205, 40, 12, kAngleEdit),
    dlg::LTEXT("Hall angle 2", IDC_CP_HALL_LABEL0 + 2, 14, 221, 46, 8),
    dlg::EDITTEXT(IDC_CP_HALL_ANGLE2, 62, 219, 40, 12, kAngleEdit),
    dlg::LTEXT("Hall angle 3", IDC_CP_HALL_LABEL0 + 3, 112, 221, 46, 8),
    dlg::EDITTEXT(IDC_CP_HALL_ANGLE3, 160, 219, 40, 12, kAngleEdit),
    dlg::LTEXT("Hall angle 4", IDC_CP_HALL_LABEL0 + 4, 14, 235, 46, 8),
    dlg::EDITTEXT(IDC_CP_HALL_ANGLE4, 62, 233, 40, 12, kAngleEdit),
    dlg::LTEXT("Hall angle 5", IDC_CP_HALL_LABEL0 + 5, 112, 235, 46, 8),
    dlg::EDITTEXT(IDC_CP_HALL_ANGLE5, 160, 233, 40, 12, kAngleEdit),
    dlg::LTEXT("Hall angle 6", IDC_CP_HALL_LABEL0 + 6, 14, 249, 46, 8),
    dlg::EDITTEXT(IDC_CP_HALL_ANGLE6, 62, 247, 40, 12, kAngleEdit),
    dlg::LTEXT("Hall angle 7", IDC_CP_HALL_LABEL0 + 7, 112, 249, 46, 8),
    dlg::EDITTEXT(IDC_CP_HALL_ANGLE7, 160, 247, 40, 12, kAngleEdit),
    dlg::LTEXT("Valid Hall Mask", IDC_CP_MASK_LABEL, 14, 277, 70, 8),
    dlg::EDITTEXT(IDC_CP_MASK, 90, 275, 50, 12, kAngleEdit),
    dlg::LTEXT("Commutation Feedback Polarity", IDC_CP_POLARITY_LABEL, 14, 294, 110, 8),
    dlg::COMBOBOX(IDC_CP_POLARITY, 130, 292, 70, 40, CBS_DROPDOWNLIST | WS_TABSTOP),
    dlg::LTEXT("Counts / Electrical Cycle", IDC_CP_COUNTS_LABEL, 14, 311, 110, 8),
    dlg::EDITTEXT(IDC_CP_COUNTS, 130, 309, 70, 12, ES_AUTOHSCROLL | ES_READONLY),
    dlg::LTEXT("Rotation Direction", IDC_CP_ROTATION_LABEL, 14, 328, 110, 8),
    dlg::COMBOBOX(IDC_CP_ROTATION, 130, 326, 70, 40, CBS_DROPDOWNLIST | WS_TABSTOP),
    dlg::LTEXT("Phase Angle @ Zero", IDC_CP_PHASE_ZERO_LABEL, 14, 345, 110, 8, NOT_WS_VISIBLE),
    dlg::EDITTEXT(IDC_CP_PHASE_ZERO, 130, 343, 70, 12, kAngleEdit | NOT_WS_VISIBLE),
    dlg::LTEXT("Encoder Wiring Polarity", IDC_CP_WIRING_LABEL, 14, 362, 110, 8, NOT_WS_VISIBLE),
    dlg::COMBOBOX(IDC_CP_WIRING, 130, 360, 70, 40, CBS_DROPDOWNLIST | WS_TABSTOP | NOT_WS_VISIBLE),
    dlg::GROUPBOX("Hall Counts Synchronization", IDC_CP_HALL_SYNC_GROUP, 218, 4, 204, 72),
    dlg::LTEXT("Hall Sync Count #1", IDC_CP_HALL_SYNC1_LABEL, 225, 17, 100, 8),
    dlg::EDITTEXT(IDC_CP_HALL_SYNC1, 340, 15, 70, 12, kAngleEdit),
    dlg::LTEXT("Hall Sync Count #2", IDC_CP_HALL_SYNC2_LABEL, 225, 31, 100, 8),
    dlg::EDITTEXT(IDC_CP_HALL_SYNC2, 340, 29, 70, 12, kAngleEdit),
    dlg::LTEXT("Hall Phase Sync Error", IDC_CP_HALL_ERROR_LABEL, 225, 45, 100, 8),
    dlg::EDITTEXT(IDC_CP_HALL_ERROR, 340, 43, 70, 12, kAngleEdit),
    dlg::LTEXT("Hall Phase Sync Adj", IDC_CP_HALL_ADJ_LABEL, 225, 59, 100, 8),
    dlg::EDITTEXT(IDC_CP_HALL_ADJ, 340, 57, 70, 12, kAngleEdit),
    dlg::GROUPBOX("Index Counts Synchronization", IDC_CP_INDEX_SYNC_GROUP, 218, 80, 204, 72),
    dlg::LTEXT("Index Sync Count #1", IDC_CP_INDEX_SYNC1_LABEL, 225, 93, 100, 8),
    dlg::EDITTEXT(IDC_CP_INDEX_SYNC1, 340, 91, 70, 12, kAngleEdit),
    dlg::LTEXT("Index Sync Count #2", IDC_CP_INDEX_SYNC2_LABEL, 225, 107, 100, 8),
    dlg::EDITTEXT(IDC_CP_INDEX_SYNC2, 340, 105, 70, 12, kAngleEdit),
    dlg::LTEXT("Index Phase Sync Error", IDC_CP_INDEX_ERROR_LABEL, 225, 121, 100, 8),
    dlg::EDITTEXT(IDC_CP_INDEX_ERROR, 340, 119, 70, 12, kAngleEdit),
    dlg::LTEXT("Index Phase Sync Adj", IDC_CP_INDEX_ADJ_LABEL, 225, 135, 100, 8),
    dlg::EDITTEXT(IDC_CP_INDEX_ADJ, 340, 133, 70, 12, kAngleEdit),
    dlg::LTEXT("Torque Cycle Adjust Amount", IDC_STATIC, 225, 162, 110, 8),
    dlg::EDITTEXT(IDC_CP_CYCLE_AMOUNT, 340, 160, 70, 12, kAngleEdit),
    dlg::LTEXT("Torque Cycle Adjust Count", IDC_STATIC, 225, 178, 110, 8),
    dlg::EDITTEXT(IDC_CP_CYCLE_COUNT, 340, 176, 70, 12, kAngleEdit),
    dlg::LTEXT("AutoCommutation Status Word", IDC_STATIC, 225, 194, 110, 8),
    dlg::EDITTEXT(IDC_CP_STATUS, 340, 192, 70, 12, ES_AUTOHSCROLL | ES_READONLY),
    dlg::GROUPBOX("AutoCommutation Max Deviation (in degrees)", IDC_STATIC, 218, 210, 204, 70),
    dlg::LTEXT("Encoder", IDC_STATIC, 225, 223, 100, 8),
    dlg::EDITTEXT(IDC_CP_TOL_ENCODER, 340, 221, 70, 12, kAngleEdit),
    dlg::LTEXT("Index", IDC_STATIC, 225, 237, 100, 8),
    dlg::EDITTEXT(IDC_CP_TOL_INDEX, 340, 235, 70, 12, kAngleEdit),
    dlg::LTEXT("Hall", IDC_STATIC, 225, 251, 100, 8),
    dlg::EDITTEXT(IDC_CP_TOL_HALL, 340, 249, 70, 12, kAngleEdit),
    dlg::LTEXT("Hall State Width", IDC_STATIC, 225, 265, 100, 8),
    dlg::EDITTEXT(IDC_CP_TOL_WIDTH, 340, 263, 70, 12, kAngleEdit),
    dlg::LTEXT("Custom Hall Max Deviation (in degrees)", IDC_STATIC, 225, 287, 112, 16),
    dlg::EDITTEXT(IDC_CP_CUSTOM_HALL, 340, 290, 70, 12, kAngleEdit),
    dlg::LTEXT("Encoder SinCos Error Window", IDC_STATIC, 225, 308, 112, 8),
    dlg::EDITTEXT(IDC_CP_SINCOS, 340, 306, 70, 12, kAngleEdit),
    dlg::PUSHBUTTON("Apply", IDC_CP_APPLY, 218, 376, 60, 14, WS_TABSTOP),
    dlg::DEFPUSHBUTTON("OK", IDOK, 290, 376, 60, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 362, 376, 60, 14, WS_TABSTOP),
};

// Unlike the panes, this is a window of its own, with a caption and a close box, so it can be
// shown as a modal dialog. Its content spans x from 7 to 422, which leaves the same margin of 7 on
// both sides of 429. OK is the default button, so Enter triggers it; IDOK and IDCANCEL are the
// standard ids.
constexpr DlgTemplate kCommutationParameters{IDD_COMMUTATION_PARAMETERS,
                                             "Advanced Commutation Settings",
                                             0,
                                             0,
                                             429,
                                             399,
                                             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                             "MS Shell Dlg",
                                             8,
                                             kCommutationParametersControls};

// The type list starts hidden and disabled because it lies on the same spot as the check box, (6,
// 4); showing it means moving or hiding the box. The setting rows are 16 apart, from y = 20 to y =
// 84. The resolution's unit is an empty text with an id, so a unit can be put in later, while the
// absolute range has the fixed unit "counts". The lists have no items yet.
constexpr DlgControl kUniversalEncoderControls[] = {
    dlg::AUTOCHECKBOX("No Encoder", IDC_UE_HAS_ENCODER, 6, 4, 150, 10, WS_TABSTOP),
    dlg::COMBOBOX(IDC_UE_TYPE, 6, 4, 100, 60, CBS_DROPDOWNLIST | NOT_WS_VISIBLE | WS_DISABLED),
    dlg::LTEXT("Polarity:", IDC_UE_POLARITY_LABEL, 6, 22, 56, 8),
    dlg::COMBOBOX(IDC_UE_POLARITY, 64, 20, 60, 40, CBS_DROPDOWNLIST | WS_TABSTOP),
    dlg::LTEXT("Serial Interface:", IDC_UE_SERIAL_LABEL, 6, 38, 56, 8),
    dlg::COMBOBOX(IDC_UE_SERIAL, 64, 36, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
    dlg::LTEXT("Abs Range:", IDC_UE_ABS_RANGE_LABEL, 6, 54, 56, 8),
    dlg::EDITTEXT(IDC_UE_ABS_RANGE, 64, 52, 60, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("counts", IDC_UE_ABS_RANGE_UNIT, 128, 54, 40, 8),
    dlg::LTEXT("Resolution:", IDC_UE_RESOLUTION_LABEL, 6, 70, 56, 8),
    dlg::EDITTEXT(IDC_UE_RESOLUTION, 64, 68, 60, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("", IDC_UE_RESOLUTION_UNIT, 128, 70, 40, 8),
    dlg::LTEXT("Interpolation:", IDC_UE_INTERPOLATION_LABEL, 6, 86, 56, 8),
    dlg::COMBOBOX(IDC_UE_INTERPOLATION, 64, 84, 60, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::AUTOCHECKBOX("Index / Ref Marker", IDC_UE_INDEX, 6, 100, 120, 10, WS_TABSTOP),
};

// The width of 172 stays inside the form's Feedback Type box, which is 176 wide, and the Index
// check box ends at 110 of 118.
constexpr DlgTemplate kUniversalEncoderPane{IDD_UNIVERSAL_ENCODER_PANE, "", 0, 0, 172, 118, WS_CHILD, "MS Shell Dlg", 8,
                                            kUniversalEncoderControls};

// Two layouts share one place: the Singleturn edit and its "bits" lie exactly where the line count
// edit and "Lines/mm" lie, at (70, 50) and (114, 52). None of the four is hidden in the template,
// so the code showing the pane has to hide one pair. The working multiturn edit starts disabled
// and has no tab stop. The "= 0" text stands at y = 108, midway between the two working rows it
// sums up (100 and 116), and holds only a starting text.
constexpr DlgControl kEnDatControls[] = {
    dlg::AUTOCHECKBOX("Absolute Encoder", IDC_ED_ABSOLUTE, 6, 4, 120, 10, WS_TABSTOP),
    dlg::LTEXT("Polarity:", IDC_STATIC, 6, 22, 56, 8),
    dlg::COMBOBOX(IDC_ED_POLARITY, 70, 20, 60, 40, CBS_DROPDOWNLIST | WS_TABSTOP),
    dlg::LTEXT("Encoder Resolution", IDC_ED_RESOLUTION_LABEL, 6, 38, 100, 8),
    dlg::LTEXT("Singleturn", IDC_ED_SINGLE_LABEL, 12, 52, 56, 8),
    dlg::EDITTEXT(IDC_ED_SINGLE_TURN, 70, 50, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("bits", IDC_ED_SINGLE_UNIT, 114, 52, 20, 8),
    dlg::LTEXT("Multiturn", IDC_ED_MULTI_LABEL, 12, 68, 56, 8),
    dlg::EDITTEXT(IDC_ED_MULTI_TURN, 70, 66, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("bits", IDC_ED_MULTI_UNIT, 114, 68, 20, 8),
    dlg::LTEXT("Working Resolution", IDC_ED_WORKING_LABEL, 6, 86, 100, 8),
    dlg::LTEXT("Singleturn", IDC_ED_WORKING_SINGLE_LABEL, 12, 100, 56, 8),
    dlg::EDITTEXT(IDC_ED_WORKING_SINGLE, 70, 98, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("bits", IDC_ED_WORKING_SINGLE_UNIT, 114, 100, 20, 8),
    dlg::LTEXT("Multiturn", IDC_ED_WORKING_MULTI_LABEL, 12, 116, 56, 8),
    dlg::EDITTEXT(IDC_ED_WORKING_MULTI, 70, 114, 40, 12, ES_AUTOHSCROLL | WS_DISABLED),
    dlg::LTEXT("bits", IDC_ED_WORKING_MULTI_UNIT, 114, 116, 20, 8),
    dlg::LTEXT("= 0", IDC_ED_TOTAL, 134, 108, 30, 8),
    dlg::LTEXT("Lines/mm", IDC_ED_LINE_UNIT, 114, 52, 40, 8),
    dlg::EDITTEXT(IDC_ED_LINE_COUNT, 70, 50, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Velocity Divider:", IDC_STATIC, 6, 134, 60, 8),
    dlg::COMBOBOX(IDC_ED_DIVIDER, 70, 132, 40, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
};

// It has the same width as the universal encoder pane, so either fits the same frame. The divider
// row ends at 144 of 150.
constexpr DlgTemplate kEnDatPane{IDD_ENDAT_PANE, "", 0, 0, 172, 150, WS_CHILD, "MS Shell Dlg", 8, kEnDatControls};

// The refusals of a commutation mode change while a drive routine runs (the
// waveform generator page refuses with the same texts).
constexpr StringEntry kMotorStrings[] = {
    {IDS_HOMING_ASSERTED,
     "Cannot make this change while Homing is asserted.  Please allow the routine to finish first."},
    {IDS_PHASE_DETECT_ASSERTED,
     "Cannot make this change while Phase Detect is asserted.  Please allow the routine to finish first."},
};
}  // namespace

// The template is a constant with static storage, so the reference stays valid for the whole run
// and can be used whether or not the resources have been registered.
const DlgTemplate& MotorDataViewTemplate()
{
    return kView;
}

const DlgTemplate& MotorPMPaneTemplate()
{
    return kPmPane;
}

// Only the outer pane is handed out. Its two sub-panes have internal linkage and no accessor, so
// they are reached by id through the resource table and need registration first.
const DlgTemplate& MotorACInductionPaneTemplate()
{
    return kAciPane;
}

const DlgTemplate& MotorBrakingPaneTemplate()
{
    return kBrakingPane;
}

// Callers get the menu from here, as registration does not put it into the table.
const MenuTemplate& MotorMenuTemplate()
{
    return kMotorMenu;
}

// Adds everything without testing what is there, so a second call would add the same entries
// again; EnsureMotorResources is the entry point that may be called repeatedly. A new template of
// this page that is looked up by id has to be added to this list, since defining it alone does not
// make it known to the table.
void RegisterMotorResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // This entry is also the marker that EnsureMotorResources tests. Without it the test would
    // fail on each call and the whole set would be added again.
    table.AddDialog(kView);
    table.AddDialog(kPmPane);
    table.AddDialog(kBrakingPane);
    table.AddDialog(kAciPane);
    // The sub-panes are added along with their parent, so switching the phase parameters needs no
    // further registration.
    table.AddDialog(kAciEcPane);
    table.AddDialog(kAciPowerPane);
    table.AddDialog(kCommutationPane);
    table.AddDialog(kCommutationParameters);
    table.AddDialog(kUniversalEncoderPane);
    table.AddDialog(kEnDatPane);
    table.AddStrings(kMotorStrings);
    // The picture is drawn at this point, once per registration, instead of being loaded from a
    // file.
    table.AddImage(IDI_MOTOR_SELECT, MotorSelectImage());
}

// The form's id stands for the whole set: panes, strings and image are not tested one by one. The
// first call registers them and later calls find the form and do nothing, so each user of the page
// can call this before creating a window.
void EnsureMotorResources()
{
    if (CResourceTable::Instance().FindDialog(IDD_MOTOR_DATA_VIEW) == nullptr)
        RegisterMotorResources();
}

}  // namespace kv_resources
