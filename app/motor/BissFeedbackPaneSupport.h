/*
 * Holds the template table, the texts and control id groups of the rotary pane, and small inline
 * helpers for access, numbers, list filling and error messages. The template dialog reads
 * kTemplates by list position, so a row's place in the table is also its template number. The
 * helpers keep no state of their own; the caller passes in the list, the selection and whether it
 * may be edited.
 */
#pragma once

// The helpers the BissFeedbackPane files share.

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/resources/BissResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBoxService.h"

namespace biss_feedback_pane {

using namespace kv_resources;

constexpr int kBissSerialType = 3;
// The option code whose multi-turn bits come from the turn count.
constexpr int kTurnCountOptionCode = 6;
// Entry n is 2 to the power n, so a list position doubles as the exponent: position 5 is "32".
const char* const kDividers[] = {"1", "2", "4", "8", "16", "32", "64", "128", "256", "512"};
// The advanced button's captions: » while the controls are hidden, « while
// they are shown (UTF-8).
constexpr const char* kShowCaption = "\xC2\xBB";
constexpr const char* kHideCaption = "\xC2\xAB";
constexpr const char* kShowTip = "Show Advanced Controls";
constexpr const char* kHideTip = "Hide Advanced Controls";
constexpr const char* kTemplateTip = "Auto-Fill Parameters from a Template";

constexpr int kAdvancedEdits[] = {IDC_BISS_SINGLE_WIDTH, IDC_BISS_MULTI_WIDTH};
constexpr int kAdvancedButtons[] = {IDC_BISS_SINGLE_LEFT, IDC_BISS_SINGLE_RIGHT, IDC_BISS_MULTI_LEFT,
                                    IDC_BISS_MULTI_RIGHT};
constexpr int kAdvancedLabels[] = {IDC_BISS_WIDTH_LABEL, IDC_BISS_SINGLE_LABEL, IDC_BISS_MULTI_LABEL,
                                   IDC_BISS_JUSTIFICATION_LABEL};

// What each template gives: its name and the four settings texts.
struct TemplateRow {
    const char* name;
    const char* singleWidth;
    const char* singleJustification;
    const char* multiWidth;
    const char* multiJustification;
};
// The order matters: the pane treats indexes 0 and 1 as the fixed makers and any later one as
// custom.
constexpr TemplateRow kTemplates[] = {
    {"AMO", "32", "Right", "0", "Right"},
    {"Renishaw", "(Same as Resolution)", "Right", "0", "Right"},
    {"Custom", "", "", "", ""},
};

inline bool HasExclusiveAccess()
{
    // With no editing service at hand the answer is true, so the controls stay editable.
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

inline int TruncatedInt(double value)
{
    // NaN and the infinities give 0. Other values lose their fraction and are held to the int
    // range before the cast, which would be undefined outside it: -2.7 gives -2, 1e12 gives
    // 2147483647.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// 2 to the power m, as a real so that any width compares.
inline double PowerOfTwo(int m)
{
    // A width of 32 gives 4294967296, more than an int holds; 100 counts as 64.
    return std::ldexp(1.0, std::clamp(m, -64, 64));
}

inline bool IsPowerOfTwo(int turns)
{
    // A fraction in the logarithm means no power of two: 4096 gives 12 and passes, 1000 gives
    // about 9.97 and fails.
    const double exponent = std::log2(static_cast<double>(turns));
    return !(exponent - std::floor(exponent) > 0.0);
}

inline void FillDividers(CComboBox* list, int selected, bool enable)
{
    if (list == nullptr)
        return;
    list->ResetContent();
    for (const char* text : kDividers)
        list->AddString(text);
    list->SetCurSel(selected);
    list->EnableWindow(enable);
}

inline void FillPolarity(CComboBox* list, int selected, bool enable)
{
    if (list == nullptr)
        return;
    // Position 0 is inverted and 1 is standard, so the selection passed in must follow this order.
    list->ResetContent();
    list->AddString("Inverted");
    list->AddString("Standard");
    list->SetCurSel(selected);
    list->EnableWindow(enable);
}

inline void Report(const std::exception& error)
{
    const auto* comError = dynamic_cast<const _com_error*>(&error);
    AfxMessageBox(comError != nullptr ? comError->Description() : std::string(error.what()), MB_OK | MB_ICONERROR);
}

}  // namespace biss_feedback_pane
