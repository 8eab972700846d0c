#pragma once
// The input set-up pane that the current limits and temperature pages embed
// over a placeholder of their template, for the source type chosen in their
// combo box (item 0 none, 1 analog input, 2 interface input), given the
// purpose the chosen input serves (5 current-limit scaling input, 6 motor
// temperature input).

#include "platform/ui/UiDefs.h"

class CQVXSetupPane;
class CQVXSetupView;

class CInputSetupSlot {
public:
    // Purposes of the embedded pane.
    static constexpr int kCurrentLimitScaling = 5;
    static constexpr int kMotorTemperature = 6;

    CInputSetupSlot(CQVXSetupView& view, int placeholderId, int purpose);
    ~CInputSetupSlot();
    CInputSetupSlot(const CInputSetupSlot&) = delete;
    CInputSetupSlot& operator=(const CInputSetupSlot&) = delete;

    CQVXSetupPane* GetPane() const { return m_pane; }
    // The combo item the pane was made for.
    int GetItem() const { return m_item; }

    // Stores the present pane's choice into the model, removes it and embeds
    // the pane of `item` (none for item 0).
    void Select(int item);
    // Removes and destroys the pane without storing its choice.
    void Remove();

private:
    void Destroy();

    CQVXSetupView& m_view;
    int m_placeholderId;
    int m_purpose;
    int m_item = 0;
    CQVXSetupPane* m_pane = nullptr;
};
