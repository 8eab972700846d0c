#pragma once

// The connect dialog (template 1065): the user chooses the interface, edits
// its channel in the interface's channel pane, chooses the access level and
// connects. While a drive is connected the same dialog is "Connection
// Settings": the interface is fixed and confirmed changes of the link are
// written into the drive. It works on the program's channel editors and
// channel descriptors (ConnectionTexts.h), which outlive it; the last
// interface is remembered in the profile value "Interface".
//
// Connect stays disabled while no interface is selected (a remembered
// interface the list does not offer): without a channel editor there is no
// channel and no address to connect with.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"

class CChannelPane;
struct IPellix;
class ChannelEditor;
class CDataExchange;
namespace qvx_drive {
class IDriveConnector;
}

// What the dialog asks of the application beyond the editing services: the
// access level, the caption bar and the project-modified flag. Without an
// installed implementation the access level is 0, and the caption bar and
// the flag are not kept anywhere.
class IConnectDialogServices {
public:
    virtual ~IConnectDialogServices() = default;
    virtual int GetAccessLevel() = 0;
    virtual void SetAccessLevel(int level) = 0;
    virtual void SetCaptionBarText(const std::string& text) = 0;
    virtual bool IsProjectModified() = 0;
    virtual void SetProjectModified(bool modified) = 0;
};

class CConnectDialog : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    // Profile value "Interface" of the last successful connection.
    static constexpr char kProfileInterface[] = "Interface";
    // The drive status (cached) and the parameters the access test writes.
    static constexpr int kDriveStatusCode = 0x200000;
    static constexpr int kTestWriteCode = 0x1A0000;
    static constexpr int kCanTestWriteCode = 0x460001;
    // The verified test write's wait, in milliseconds.
    static constexpr unsigned long kTestWriteBudget = 2000;

    explicit CConnectDialog(CWnd* parent = nullptr);
    ~CConnectDialog() override;

    // Installs the application's services (not owned; null removes them);
    // answers the previous ones.
    static IConnectDialogServices* SetServices(IConnectDialogServices* services);

    // The server interface remembered for a channel kind, and the kind a
    // remembered value selects (-1: none).
    static int InterfaceOfKind(int kind);
    static int KindOfInterface(int value);

    // The remembered USB device name (shown by the main frame).
    static std::string& GetSelectedUsbDeviceName();
    // The IPv4 value of the program's Ethernet channel, 0 without one.
    static std::uint32_t GetEthernetChannelAddress();
    // Deletes the program's channel editors and descriptors (main frame exit).
    static void DeleteConnectionTables();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CChannelPane* GetPane() const { return m_pane.get(); }
    ChannelEditor* GetChannelEditor() const { return m_editor; }
    int GetAccessIndex() const { return m_accessIndex; }

protected:
    void OnInterfaceChange();
    void OnAccessChange();
    LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);

private:
    void ChangeInterface();
    void ClosePane();
    void AddCanItem();
    void AdvanceKeySequence(UINT vk);
    void ShowAccessIndex(int index, bool enabled);
    bool IsConnected();
    int SelectedKind();
    void Connect();
    void ApplyConnectedSettings();
    void RememberConnection();
    bool ApplyAccessLevel(int newLevel, int oldLevel);
    // A verified write on the drive's server; true when the drive took it.
    bool TestWrite(IPellix& pellix, bool can);
    void MarkProjectModified();
    int ApplicationAccessLevel();
    void ReportComError(const std::string& description);

    qvx_drive::IDriveConnector* m_connector = nullptr;
    unsigned char m_modifiedAtOpening = 0;
    int m_accessIndex = 0;
    std::unique_ptr<CChannelPane> m_pane;
    ChannelEditor* m_editor = nullptr;
    unsigned char m_changedWhileConnected = 0;
};
