#pragma once
// An edit box that accepts only the characters it is given (typed or pasted);
// text set by the program is taken as it is. The numeric entry controls of the
// program build on it.

#include "platform/ui/Edit.h"

class CMFCMaskedEdit : public CEdit {
public:
    // Characters the user may enter; an empty set allows every character.
    void SetValidChars(const std::string& validChars);
    const std::string& GetValidChars() const { return m_validChars; }
    // Whether the user may enter this text (every character valid).
    bool IsValidInput(const std::string& text) const;

protected:
    void OnAttached() override;

private:
    void Apply();
    std::string m_validChars;
};
