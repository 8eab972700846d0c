#pragma once
// Dialogs built from templates: modal (DoModal returns the EndDialog result,
// IDOK, IDCANCEL, IDYES, ...), modeless (Create with a popup template) and
// child dialogs (Create with a WS_CHILD template: panes inside a dialog or a
// view, placed with MoveWindow onto a placeholder's rectangle). The default
// message map sends IDOK to OnOK and IDCANCEL to OnCancel; OnInitDialog
// exchanges data into the controls.
//
// Tests run modal dialogs without a nested event loop through a modal driver:
// DoModal creates and shows the dialog, calls the driver with it, and returns
// what the driver made it end with.

#include <functional>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Wnd.h"

class QKeyEvent;

class CDialog : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(const DlgTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    // Modeless or child dialog from a template registered in the resource table.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const DlgTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);

    UINT GetTemplateID() const { return m_nIDTemplate; }
    const DlgTemplate* GetTemplate() const;
    const CDialogUnits& GetDialogUnits() const { return m_units; }
    void MapDialogRect(CRect* pRect) const { m_units.MapRect(pRect); }
    void SetDefID(UINT nID) { m_nDefID = nID; }
    DWORD GetDefID() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    bool IsModal() const { return m_bModal; }
    bool HasEnded() const { return m_bEnded; }

    using ModalDriver = std::function<void(CDialog&)>;
    // Installs a driver for every following DoModal (empty: the real nested
    // loop); returns the previous one.
    static ModalDriver SetModalDriver(ModalDriver driver);

    // Enter (VK_RETURN) or Escape (VK_ESCAPE) that reached the dialog.
    void HandleDialogKey(UINT vk);
    // The key handling of a dialog's Qt window (top-level or child pane): plain
    // Enter and Escape go to the widget's dialog object (HandleDialogKey).
    // TRUE when the key was taken.
    static bool RouteDialogKey(QWidget* widget, QKeyEvent* event);

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL CreateFromTemplate(const DlgTemplate& t, CWnd* pParentWnd, bool modal);

    UINT m_nIDTemplate = 0;
    const DlgTemplate* m_pTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;
    CDialogUnits m_units{1, 1};
    UINT m_nDefID = 0;
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nModalResult = -1;
};
