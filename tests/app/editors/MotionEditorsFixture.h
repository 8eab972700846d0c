#pragma once
// What the motion editors' tests share: the real drive models, transfer
// manager and adapter over the fake server with the user-units translation
// (the user-units tests' rig), editors made on them, and the calls the fake
// recorded.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "UserUnitsFixture.h"
#include "app/model/transfer/TransferManager.h"

namespace editors_test {

using userunits_test::U;

class MotionEditorsTest : public ::testing::Test, public userunits_test::UnitsRig {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    qvx_drive::TransferManager& Manager() { return *services.GetTransferManager(); }
    // Makes the transfers (each reads the fake's zeros once) so that a case
    // can set the models up before the editor opens.
    void Ensure(std::initializer_list<int> classes)
    {
        for (int cls : classes)
            Manager().EnsureTransfer(cls);
    }
    template <class Editor>
    std::unique_ptr<Editor> Make()
    {
        auto editor = std::make_unique<Editor>(adapter.get(), &Manager());
        editor->SetUserUnitsTranslation(&translation);
        return editor;
    }
    // The parameters written to the drive (codes), in order.
    std::vector<int> WrittenCodes() const
    {
        std::vector<int> codes;
        for (const FakePellix::Call& call : fake->Calls()) {
            if (call.method == "WriteParameterToDrive" || call.method == "WriteParameterVerifiedToDrive")
                codes.push_back(std::stoi(call.text.substr(call.text.find('(') + 1)));
        }
        return codes;
    }
    bool Wrote(int code) const
    {
        for (int written : WrittenCodes())
            if (written == code)
                return true;
        return false;
    }
    // The class's whole-block code or any of its parameters was written.
    bool WroteClass(int cls) const
    {
        for (int written : WrittenCodes())
            if (((static_cast<unsigned>(written) >> 16) & 0xFF) == static_cast<unsigned>(cls))
                return true;
        return false;
    }
    // Failing writes of one parameter (the fake answers result 0).
    void RefuseWrite(int code)
    {
        FakePellix::Answer refused;
        refused.result = 0;
        fake->SetAnswer("WriteParameterToDrive", code, refused);
    }
};

template <class Editor>
std::vector<std::string> EntryTexts(Editor& editor, int field)
{
    QVXDataEditor::EnumEntries entries;
    editor.GetEnumEntries(field, entries);
    std::vector<std::string> texts;
    for (const auto& entry : entries)
        texts.push_back(entry.text);
    return texts;
}

}  // namespace editors_test
