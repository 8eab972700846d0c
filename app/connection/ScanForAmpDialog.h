#pragma once

// "Scan for drive...": searches the listed serial ports, from the start port
// to the end port, for a drive at every rate and address (CSerialPortScan on
// its worker thread) and ends with OK and the address, port and rate it
// found ("Apply Settings", enabled only by a find), or with Cancel.
//
// The worker reaches the dialog only by the message it posts; the dialog
// takes the worker's events on its own thread and writes the controls.
// Cancel, and the dialog's end in any other way, waits for the worker.

#include <atomic>
#include <string>
#include <vector>

#include "app/connection/SerialPortScan.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"

class CScanForAmpDialog : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    // The worker's "events are waiting" message.
    static constexpr UINT WM_SCAN_EVENTS = WM_USER + 2;

    explicit CScanForAmpDialog(CWnd* parent = nullptr);
    ~CScanForAmpDialog() override;

    // The results after IDOK.
    const std::string& GetAddressText() const { return m_address; }
    const std::string& GetPortText() const { return m_port; }
    const std::string& GetBaudText() const { return m_baud; }
    const std::vector<std::string>& GetPortList() const { return m_ports; }
    bool IsScanning() const { return m_scan.IsRunning(); }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

private:
    void OnStart();
    void OnApply();
    LRESULT OnScanEvents(WPARAM, LPARAM);
    void SetProgress(int position);
    void EnableControl(int id, bool enable);

    std::string m_address;
    std::string m_baud;
    std::string m_port;
    std::string m_status;
    std::string m_startPort;
    std::string m_endPort;
    std::vector<std::string> m_ports;
    CComboBox m_startCombo;
    CComboBox m_endCombo;
    // Where the worker posts (null once the window has gone).
    std::atomic<HWND> m_target{nullptr};
    // Last: the worker ends before anything above goes.
    CSerialPortScan m_scan;
};
