#pragma once
// The "Firmware Download" dialog: learns the connected drive's identity, finds
// firmware files in the default and the last firmware folder (or where the user
// points), lists them as "Recommended" and "Other Compatible" and turns the
// user's choice into the upgrade and downgrade paths of a download.
//
// What the dialog needs of the application comes in through
// BurnFirmwareServices, so that the dialog does not depend on the shell.

#include "app/model/commander/IDriveClock.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTreeListCtrl;
struct _TREEITEM;

struct BurnFirmwareServices {
    // A new reference to the server, null without one.
    std::function<CComPtr<IPellix>()> pellix;
    // The clock of the fixed pauses after a read (null: the steady clock).
    qvx_drive::IDriveClock* clock = nullptr;
    std::string startDirectory;
    bool engineeringMode = false;
    // HKEY_LOCAL_MACHINE key of "LastFirmwarePath".
    std::string settingsKey;
    // The program version, fields separated by ",".
    std::string programVersion = "7,3,2,0";
    // After the dialog, with the drive in an operational mode.
    std::function<void()> initialiseUserUnits;
    std::function<void()> resumeDriveDataUsers;
    // After the dialog, with the drive no longer operational.
    std::function<void()> updateConnectionStatus;
    // While the burn runs: the drive-data users are suspended, the
    // application's drive objects released and the caption bar says so.
    std::function<void()> suspendDriveDataUsers;
    std::function<void()> releaseDriveObjects;
    std::function<void(const std::string&)> setCaptionBarText;
};

class CBurnFirmware : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    // Reads the drive's identity; a failed server call is shown and DoModal
    // then answers IDCANCEL without opening the dialog.
    explicit CBurnFirmware(BurnFirmwareServices services, CWnd* pParent = nullptr);
    ~CBurnFirmware() override;

    INT_PTR DoModal() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    bool HasBurned() const { return m_hasBurned; }
    bool ConstructionFailed() const { return m_constructionFailed; }

    // -1 refused; 0 newer than the program, or a segment file or a name
    // without ".kff" already listed; 1 a segment file not asked for; 2
    // otherwise (listed, a release already listed, or not compatible).
    int AddFirmwareFile(const std::string& path, bool asSegmentFile, bool quiet);
    // The number of files for which AddFirmwareFile answered 1 or 2.
    int ScanFirmwareFolder(const std::string& folder, bool quiet = true);
    // Below 1 stops the download; 1 or 2 lets it go on.
    int PrepareBurnFiles();

    // The status box: an empty text clears it; every piece of the text (split
    // at carriage returns) becomes a line, the last one indented by two
    // blanks when the text has no ':'. The box shows its last five lines.
    void AppendStatusLine(const std::string& text);
    // The same, never indented and never clearing.
    void AppendErrorLine(const std::string& text);

    // After a completed burn: 1 when the dialog may finish, 0 when the
    // server goes on reconfiguring the drive.
    int FinishBurnStep();
    // 1 when the drive was rebooted and answers again.
    int RebootAndReconnect();
    // 1 when the start-up setting and the project are back in the drive.
    int RestoreSetupAfterReboot();
    void KillPollTimer();
    int ReconfigureFlags() const { return m_reconfigureFlags; }
    bool IsBurning() const { return m_burning; }
    bool IsReconfiguring() const { return m_reconfigurationPhase; }

    // The folders shared by every opening of the dialog.
    static std::string& LastFirmwareFolder();
    static std::string& DefaultFirmwareFolder();

    // What the dialog knows and chose (for the download and for tests).
    const std::string& DriveFirmwareName() const { return m_driveFirmwareName; }
    const std::string& SerialNumber() const { return m_serialNumber; }
    int HardwareId() const { return m_hardwareId; }
    int OperationalMode() const { return m_operationalMode; }
    const std::string& InformationText() const { return m_information; }
    const std::string& StatusText() const { return m_status; }
    const std::string& UpgradePath() const { return m_upgradePath; }
    const std::string& DowngradePath() const { return m_downgradePath; }
    const std::string& CurrentFirmwarePath() const { return m_currentFirmwarePath; }
    const std::string& SelectedName() const { return m_selectedName; }
    const std::string& SelectedPath() const { return m_selectedPath; }
    int DowngradeState() const { return m_downgradeState; }
    CTreeListCtrl* FirmwareList() const { return m_list.get(); }

    // The letters of the hidden chords (each typed with Ctrl held) that list
    // every file of the last folder.
    static std::string HiddenSequence();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnBrowseFolder();
    void OnBrowseFile();
    void OnDownload();
    void OnTimer(UINT_PTR nIDEvent);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnDestroy();
    void OnCloseCheck() {}

private:
    using Item = _TREEITEM*;

    CComPtr<IPellix> Pellix() const;
    void Pause(int milliseconds) const;
    void ReadDriveIdentity();
    // A value read from the drive: the read, the pause it needs, then the
    // value the server holds.
    LONG ReadDriveInt(IPellix& pellix, LONG code, int pauseMilliseconds) const;
    std::string ReadDriveText(IPellix& pellix, LONG code) const;
    void ShowFailure(const std::exception& failure) const;
    void AppendLines(const std::string& text, bool indent);
    void ShowStatus();
    // The check box into its member, then every member into its control.
    void ShowData();
    void BuildInformationText();
    void StartPollTimer(UINT period);
    // One poll of the engine; true when polling goes on at 50 ms.
    bool PollBurn();
    void FinishBurn(const std::string& text);
    // The list and both browse buttons (by the connection) and "Cancel" or
    // "Close" after a burn ended.
    void EnableFileControls(bool enable);
    void EnterBurning();
    bool StatusEndsWith(const std::string& text) const;

    bool IsFirmwareFileCompatible(const std::string& path) const;
    bool IsConnected() const;
    void EnableDownload(bool enable);

    void CreateFirmwareGroups();
    Item FindChildByName(Item group, const std::string& name) const;
    Item FindChildByPath(Item group, const std::string& path) const;
    Item InsertSorted(Item group, const std::string& name, const std::string& path);
    Item Append(Item group, const std::string& name, const std::string& path);
    void MoveToOtherCompatible(Item item);
    void SelectFirstFirmware(bool expand);
    int CountChildren(Item group) const;
    bool IsSameRelease(const std::string& a, const std::string& b) const;
    int CompareWithLastRecommended(const std::string& name) const;
    void LocateCurrentFirmware();
    void SortFirmwareGroups();
    void SortGroup(Item group, bool ascending);
    void UpdateSelection(unsigned direction);
    int ClassifyListText(const std::string& text) const;
    void ShowAndSelect(Item item);
    void ReportAlreadyListed(const std::string& path, bool quiet);
    // One chord of the hidden sequence (its control character; 0 for none).
    bool TakeChord(int chord);

    BurnFirmwareServices m_services;
    std::unique_ptr<CTreeListCtrl> m_list;
    Item m_recommended = nullptr;
    Item m_otherCompatible = nullptr;

    bool m_constructionFailed = false;
    std::string m_status;
    std::string m_information;
    int m_closeOnCompletion = 1;
    std::string m_driveFirmwareName;
    std::string m_serialNumber;
    int m_hardwareId = 0;
    int m_operationalMode = 0;
    int m_startUpSequenceControl = 0;
    bool m_driveOperational = false;
    int m_reconfigureFlags = 0;
    bool m_burning = false;
    bool m_reconfigurationPhase = false;
    std::string m_currentText;
    // Reported once per burn: a lost connection, a failed poll.
    bool m_connectionLossShown = false;
    bool m_pollFailureShown = false;
    std::string m_upgradePath;
    std::string m_downgradePath;
    std::string m_currentFirmwarePath;
    std::string m_selectedPath;
    std::string m_selectedName;
    int m_downgradeState = 0;
    bool m_resetOfferPending = true;
    bool m_hasBurned = false;
    bool m_listEverything = false;
    bool m_placementRestored = false;
    UINT_PTR m_pollTimer = 0;
    // Position in the hidden sequence; -1 while broken.
    int m_sequencePosition = -1;
    // The character that follows the chord just taken, or 0.
    int m_chordCharacter = 0;
};
