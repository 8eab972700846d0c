#pragma once

// A PDO page test in the window layer's test frame on the fake server: the
// fake answering from a drive's tables (PdoDriveTable, with the standard
// catalogues and the server accepting every write), the editing services
// that hand it to the pages, and the pages registered under their view ids.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "FakePellix.h"
#include "FrameFixture.h"
#include "PdoDriveTable.h"
#include "PdoPageHelpers.h"
#include "platform/com/ComObject.h"
#include "platform/ui/DocTemplate.h"

namespace pdo_test {

using frame_test::TestChildFrame;
using frame_test::TestDoc;

class PdoPageFixture : public frame_test::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        fake = static_cast<FakePellix*>(pellix.p);
        fake->SetResult("SetPdoConfiguration", 1);
        drive = std::make_unique<PdoDriveTable>(*fake);
        drive->canObjects[TransmitMappable] = StandardCatalogue(true);
        drive->canObjects[ReceiveMappable] = StandardCatalogue(false);
        services.pellix = pellix;
    }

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

    editing_test::RecordingServices services;
    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    std::unique_ptr<PdoDriveTable> drive;
};

}  // namespace pdo_test
