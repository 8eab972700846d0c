#pragma once
// The message box service of tests: records every box and answers from a
// script. A box without a scripted answer gets its default button (the answer
// of Enter) and is counted as unexpected.

#include <deque>
#include <string>
#include <vector>

#include "platform/ui/MessageBoxService.h"

class ScriptedMessageBox : public IMessageBoxService {
public:
    struct Shown {
        std::string text;
        std::string caption;
        UINT type = 0;
    };

    void Answer(int result) { m_answers.push_back(result); }
    const std::vector<Shown>& ShownBoxes() const { return m_shown; }
    int Unexpected() const { return m_unexpected; }
    std::size_t PendingAnswers() const { return m_answers.size(); }

    int Show(CWnd* owner, const std::string& text, const std::string& caption, UINT type) override;

    // The answer Enter gives a box of this type.
    static int DefaultAnswer(UINT type);

private:
    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
    int m_unexpected = 0;
};
