#pragma once

// The window layer's test frame for the PDO pages, whatever server answers
// them: the editing services that hand the server to the pages, the pages
// registered under their view ids and opened, the message boxes shown, the
// focus given to a control and a tree item copied and pasted by the keys.

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

#include "EditingFixture.h"
#include "FrameFixture.h"
#include "PdoPageHelpers.h"
#include "platform/ui/DocTemplate.h"

namespace pdo_test {

using frame_test::TestChildFrame;
using frame_test::TestDoc;

class PdoPageFrame : public frame_test::FrameTest {
protected:
    void AddPage(UINT viewId, const CRuntimeClass* view)
    {
        app->AddDocTemplate(new CMultiDocTemplate(viewId, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame), view));
    }

    template <class V>
    V* OpenPage(UINT viewId)
    {
        CDocument* doc = Open(viewId);
        V* page = doc ? dynamic_cast<V*>(doc->GetFirstView()) : nullptr;
        Pump();
        return page;
    }

    // The message boxes shown, from the one numbered `since` on, as
    // "caption: text".
    std::vector<std::string> Boxes(std::size_t since = 0) const
    {
        std::vector<std::string> texts;
        const auto& shown = boxes->ShownBoxes();
        for (std::size_t i = since; i < shown.size(); ++i)
            texts.push_back(shown[i].caption + ": " + shown[i].text);
        return texts;
    }
    // Gives a control the focus and waits until it has it.
    static bool Focus(CWnd& control)
    {
        control.SetFocus();
        return editing_test::WaitUntil([&] { return CWnd::GetFocus() == &control; });
    }

    // Copies a tree item by Ctrl+C and pastes it onto the list by Ctrl+V,
    // or by Insert, as typed.
    void CopyAndPaste(CTreeCtrl& tree, const std::string& text, CListCtrl& list, bool byInsert = false)
    {
        QWindow* window = frame->GetMainWindow()->windowHandle();
        ASSERT_TRUE(Focus(tree));
        HTREEITEM item = FindTreeItem(tree, text);
        ASSERT_NE(item, nullptr) << text;
        tree.SelectItem(item);
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(Focus(list));
        if (byInsert)
            QTest::keyClick(window, Qt::Key_Insert);
        else
            QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    }

    editing_test::RecordingServices services;
};

}  // namespace pdo_test
