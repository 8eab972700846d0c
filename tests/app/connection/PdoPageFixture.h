#pragma once

// A PDO page test in the window layer's test frame on the fake server: the
// fake answering from a drive's tables (PdoDriveTable, with the standard
// catalogues and the server accepting every write), handed to the pages by
// the frame's editing services.

#include <gtest/gtest.h>

#include <memory>

#include "FakePellix.h"
#include "PdoDriveTable.h"
#include "PdoPageFrame.h"
#include "platform/com/ComObject.h"

namespace pdo_test {

class PdoPageFixture : public PdoPageFrame {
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

    // A mapping the server refuses to write: the failure's box, then the
    // warning that the node must be stopped; the page stays modified.
    template <class Page>
    void ExpectRefusedWriteWarns(Page& page)
    {
        fake->Fail("SetPdoConfiguration", E_FAIL);
        page.OnApply();
        ASSERT_EQ(boxes->ShownBoxes().size(), 2u);  // the failure, then the warning
        EXPECT_EQ(boxes->ShownBoxes()[1].text,
                  "Could not write mapping to the drive.\n Ensure the node's communication state is stop.");
        EXPECT_TRUE(page.IsPageModified());
    }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    std::unique_ptr<PdoDriveTable> drive;
};

}  // namespace pdo_test
