#pragma once
// What the setting-editor tests share: the real drive models, transfer manager
// and adapter over the fake server with the user-units translation (the
// user-units tests' rig), the board's signals in both models, and the reads of
// an editor's fields.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UserUnitsFixture.h"
#include "app/editors/SettingEditor.h"
#include "app/model/transfer/TransferManager.h"

namespace editors_test {

using userunits_test::U;

// The rig every editor test starts from (started by the test's SetUp), the
// editors made on it and the texts of an editor's entries.
class EditorsRig : public ::testing::Test, public userunits_test::UnitsRig {
protected:
    void TearDown() override { Stop(); }

    qvx_drive::TransferManager& Manager() { return *services.GetTransferManager(); }

    template <class Editor>
    std::unique_ptr<Editor> Make()
    {
        auto editor = std::make_unique<Editor>(adapter.get(), &Manager());
        editor->SetUserUnitsTranslation(&translation);
        return editor;
    }

    static std::vector<std::string> EntryTexts(QVXDataEditor& editor, int field)
    {
        QVXDataEditor::EnumEntries entries;
        editor.GetEnumEntries(field, entries);
        std::vector<std::string> texts;
        for (const auto& entry : entries) {
            texts.push_back(entry.text);
        }
        return texts;
    }
};

class EditorsFixture : public EditorsRig {
protected:
    void SetUp() override
    {
        Start();
        qvx_drive::test::GiveEverySignal(Model(0).GetControlBoard().GetBoard());
        qvx_drive::test::GiveEverySignal(Model(1).GetControlBoard().GetBoard());
    }

    static double Double(QVXDataEditor& editor, int field)
    {
        double value = -999;
        EXPECT_TRUE(editor.GetDouble(field, value)) << field;
        return value;
    }
    static int Int(QVXDataEditor& editor, int field)
    {
        int value = -999;
        EXPECT_TRUE(editor.GetInt(field, value)) << field;
        return value;
    }
    static int Enum(QVXDataEditor& editor, int field)
    {
        int value = -999;
        EXPECT_TRUE(editor.GetEnum(field, value)) << field;
        return value;
    }
    static std::vector<bool> Enabled(QVXDataEditor& editor, int count)
    {
        std::vector<bool> enabled;
        for (int field = 0; field < count; ++field) {
            enabled.push_back(editor.IsFieldEnabled(field));
        }
        return enabled;
    }
    static std::string Error(QVXDataEditor& editor)
    {
        std::string text;
        editor.TakeError(text);
        return text;
    }
    static std::string Notice(QVXDataEditor& editor)
    {
        std::string text;
        editor.TakeNotice(text);
        return text;
    }
    // The parameter writes the fake server was asked for, in order.
    std::vector<std::string> Writes()
    {
        return fake->CallTexts({"WriteParameterToDrive", "WriteParameterVerifiedToDrive"});
    }
};

}  // namespace editors_test
