#pragma once
// "Drive Information": the connected drive's part number, serial number and
// firmware versions and, in a details section opened on request, its control
// and power boards. When the drive carries no product name, the part number
// is decoded from the two board names.

#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"

#include <array>
#include <functional>
#include <string>

struct DriveInfoServices {
    // A new reference to the server, null without one.
    std::function<CComPtr<IPellix>()> pellix;
    // Whether the drive runs the motion engine.
    std::function<bool()> checkMotionEngine;
};

class CDriveInfoDialog : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    explicit CDriveInfoDialog(DriveInfoServices services, CWnd* pParent = nullptr);
    ~CDriveInfoDialog() override;

    // Reads the identity first: a failed read is shown and the dialog does not
    // open (IDCANCEL).
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The part number and the long part number decoded from the board names;
    // false (both left as they were) when the names cannot be decoded.
    static bool BuildPartNumber(const std::string& controlBoard, const std::string& powerBoard, std::string& partNumber,
                                std::string& longPartNumber);
    bool BuildPartNumber();
    // The text without its bytes 0 and 255.
    static std::string StripControlBytes(const std::string& text);
    // Enables or disables every control from the separator onward.
    void EnableDetails(bool enable);

    bool IsExpanded() const { return m_expanded != 0; }
    int CollapsedHeight() const { return m_collapsedHeight; }
    int FullHeight() const { return m_fullHeight; }

    // The texts read, in the order of the reads.
    enum Text {
        SerialNumber,
        Bootloader,
        ControlBuildDate,
        ControlBuildTime,
        Fpga,
        ControlBoardName,
        ControlBoardSerial,
        ControlBoardVersion,
        PowerBuildDate,
        PowerBuildTime,
        PowerBoardName,
        PowerBoardSerial,
        PowerBoardVersion,
        PartNumber,
        MainFirmware,
        Coprocessor,
        MotionEngineSupport,
        LongPartNumber,
        DriveFirmware,
        TextCount
    };
    const std::string& TextOf(Text text) const { return m_texts[text]; }

protected:
    void OnDetails();

private:
    CComPtr<IPellix> Pellix() const;
    void ReadIdentity();
    void ShowTexts();
    // The window's height in pixels, frame included; position and width stay.
    void SetWindowHeight(int height);

    DriveInfoServices m_services;
    std::array<std::string, TextCount> m_texts;
    bool m_identityRead = false;
    CFont m_boldFont;
    BYTE m_expanded = 0;
    int m_collapsedHeight = 0;
    int m_fullHeight = 0;
    // The frame's part of the window height.
    int m_frameHeight = 0;
};
