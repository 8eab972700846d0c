#pragma once

// The shared base of the setting editors: a transfer editor that also holds
// the application's user-units translation (set by the creating window right
// after construction, before Open), used for unit labels and conversions.

#include "app/framework/editing/TransferEditor.h"

class CUserUnitsTranslation;

class SettingEditor : public TransferEditor {
public:
    using TransferEditor::TransferEditor;

    void SetUserUnitsTranslation(CUserUnitsTranslation* translation) { m_translation = translation; }
    CUserUnitsTranslation* GetUserUnitsTranslation() const { return m_translation; }

protected:
    CUserUnitsTranslation* m_translation = nullptr;
};
