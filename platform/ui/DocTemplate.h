#pragma once
// Document templates: the program opens each of its views through a template
// by the template's resource id. The string-table entry of that id holds the
// template's strings separated by "\n" (window title, document name, ...);
// "\nScope" names the document "Scope". A template creates the document, its
// frame and its view from their run-time classes.

#include <string>
#include <vector>

#include "platform/ui/CmdTarget.h"
#include "platform/ui/RuntimeClass.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                 const CRuntimeClass* pViewClass);
    ~CDocTemplate() override;

    UINT GetResourceID() const { return m_nIDResource; }
    BOOL GetDocString(std::string& text, DocStringIndex index) const;

    // A new document with its frame and view (nullptr path), made visible and
    // updated; null when any part fails.
    virtual CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* pDocument);

    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    const std::vector<CDocument*>& GetDocuments() const { return m_docs; }
    CDocument* GetFirstDocument() const { return m_docs.empty() ? nullptr : m_docs.front(); }
    // Closes every document (no question asked).
    virtual void CloseAllDocuments(BOOL bEndSession);
    // Whether every document may be closed (SaveModified of each).
    virtual BOOL SaveAllModified();

protected:
    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    std::vector<CDocument*> m_docs;
};

class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE) override;
};
