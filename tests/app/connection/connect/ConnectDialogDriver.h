#pragma once
// What the connect dialog tests share, offscreen and end to end: the
// application's side of the dialog recorded, message boxes answered by a
// script, the program's channel editors made afresh (as at a program start)
// and the dialog run modally with a test body as its user.

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/connection/ChannelEditor.h"
#include "app/connection/ChannelEditorRegistration.h"
#include "app/connection/ConnectDialog.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/resources/ConnectResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ScriptedMessageBox.h"

namespace connect_test {

// The application as the dialog sees it.
class RecordingConnectServices : public IConnectDialogServices {
public:
    int GetAccessLevel() override { return accessLevel; }
    void SetAccessLevel(int level) override
    {
        accessLevel = level;
        levels.push_back(level);
    }
    void SetCaptionBarText(const std::string& text) override { captions.push_back(text); }
    bool IsProjectModified() override { return modified; }
    void SetProjectModified(bool value) override { modified = value; }

    int accessLevel = 0;
    std::vector<int> levels;
    std::vector<std::string> captions;
    bool modified = false;
};

// Installs the recorded services and scripted boxes for its lifetime.
class ConnectDialogDriver {
public:
    ConnectDialogDriver()
    {
        previousServices_ = CConnectDialog::SetServices(&connectServices);
        previousBoxes_ = SetMessageBoxService(boxPtr_);
    }
    ~ConnectDialogDriver()
    {
        CDialog::SetModalDriver({});
        DropEditors();
        SetMessageBoxService(previousBoxes_);
        CConnectDialog::SetServices(previousServices_);
    }
    ConnectDialogDriver(const ConnectDialogDriver&) = delete;
    ConnectDialogDriver& operator=(const ConnectDialogDriver&) = delete;

    // The program's editors made afresh over the given port listing, bound to
    // the descriptors (in kind order; null keeps the program's own).
    static void MakeEditors(std::function<void(std::vector<std::string>&)> probe,
                            const std::vector<qvx_host::Channel*>& channels)
    {
        DropEditors();
        RegisterChannelEditors(std::move(probe), [] { return false; });
        for (std::size_t slot = 0; slot < channels.size(); ++slot) {
            if (channels[slot] != nullptr)
                Editor(static_cast<int>(slot))->SetChannel(channels[slot]);
        }
    }
    static void DropEditors()
    {
        for (auto& editor : ConnectChannelEditors())
            editor.reset();
    }
    static ChannelEditor* Editor(int slot)
    {
        return dynamic_cast<ChannelEditor*>(ConnectChannelEditors()[static_cast<std::size_t>(slot)].get());
    }

    // Runs the dialog modally with `body` as the user; answers its result
    // (-1 when `body` left it open).
    static INT_PTR RunDialog(const std::function<void(CConnectDialog&)>& body)
    {
        bool ended = true;
        CDialog::SetModalDriver([&](CDialog& dialog) {
            auto& connect = dynamic_cast<CConnectDialog&>(dialog);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.GetWidget(), 10000));
            dialog.GetWidget()->activateWindow();
            QTest::qWait(0);
            body(connect);
            QTest::qWait(0);
            ended = dialog.HasEnded();
            if (!ended)
                dialog.EndDialog(-1);
        });
        CConnectDialog dialog;
        const INT_PTR result = dialog.DoModal();
        return ended ? result : -1;
    }

    static CComboBox* Combo(CWnd& window, int id) { return window.GetDlgItemAs<CComboBox>(id); }
    static std::string SelectedText(CWnd& window, int id)
    {
        CComboBox* combo = Combo(window, id);
        return combo->GetCurSel() < 0 ? std::string() : combo->GetLBText(combo->GetCurSel());
    }
    static int CountOf(CConnectDialog& dialog, const std::string& text)
    {
        CComboBox* combo = Combo(dialog, kv_resources::IDC_CONNECT_INTERFACE);
        int count = 0;
        for (int i = 0; i < combo->GetCount(); ++i)
            count += combo->GetLBText(i) == text ? 1 : 0;
        return count;
    }
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static void Click(CWnd& window, int id)
    {
        window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(window.GetDlgItem(id)->GetSafeHwnd()));
        QTest::qWait(0);
    }
    static void Select(CWnd& window, int comboId, const std::string& text)
    {
        auto* combo = window.GetDlgItemAs<CComboBox>(comboId);
        ASSERT_GE(combo->SelectString(-1, text), 0) << text;
        window.SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
        QTest::qWait(0);
    }
    static void Release(CWnd* control, Qt::Key key)
    {
        QTest::keyClick(control->GetWidget(), key);
        QTest::qWait(0);
    }
    // The key releases that offer CAN.
    static void TypeKeySequence(CWnd* control)
    {
        for (Qt::Key key : {Qt::Key_J, Qt::Key_W, Qt::Key_Z, Qt::Key_Control})
            Release(control, key);
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.ShownBoxes())
            texts.push_back(box.text);
        return texts;
    }

    RecordingConnectServices connectServices;

private:
    std::shared_ptr<ScriptedMessageBox> boxPtr_ = std::make_shared<ScriptedMessageBox>();

public:
    ScriptedMessageBox& boxes = *boxPtr_;

private:
    IConnectDialogServices* previousServices_ = nullptr;
    std::shared_ptr<IMessageBoxService> previousBoxes_;
};

}  // namespace connect_test
