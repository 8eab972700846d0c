#pragma once
// The program's document: a project held in the drive-access server. A
// document opened with a path (the command line's project) hands the path to
// the application's project open. Closing a form view with unapplied changes
// asks what becomes of them (SaveModified).

#include <string>

#include "platform/ui/Document.h"

class CKavelin300Doc : public CDocument {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CKavelin300Doc)

public:
    CKavelin300Doc();
    ~CKavelin300Doc() override;

    BOOL OnOpenDocument(const char* lpszPathName) override;
    BOOL SaveModified() override;
    // The first view, when it is a form view, applies its changes; true when
    // it is no longer pending afterwards. False for any other view.
    virtual BOOL DoSave(const std::string& pathName, BOOL bReplace = TRUE);
    BYTE IsSaveAndStore() const { return m_saveAndStore; }

protected:
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();

    BYTE m_saveAndStore = 0;
};
