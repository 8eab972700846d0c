#pragma once
// A document: the data behind one or more views, with a title, a path, a
// modified flag and the views that show it. Commands that reach a view go on
// to its document. Closing the last frame of a document closes the document
// (and deletes it, unless m_bAutoDelete is cleared).

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CmdUI.h"
#include "platform/ui/RuntimeClass.h"

class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CDocument)

public:
    CDocument();
    ~CDocument() override;

    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const std::string& path, BOOL bAddToMRU = TRUE);

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified != FALSE; }

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    const std::vector<CView*>& GetViews() const { return m_views; }
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    // OnUpdate on every view but the sender. A view that leaves the document
    // while the views are updated (its frame closed) is skipped; when the
    // document itself closes, the remaining views are not updated.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, void* pHint = nullptr);

    virtual BOOL OnNewDocument();
    // A document opened with a path (CMultiDocTemplate::OpenDocumentFile):
    // FALSE refuses it, and the template then closes the new frame. The default
    // reads nothing and accepts.
    virtual BOOL OnOpenDocument(const char* lpszPathName);
    // Closes every frame that shows the document, then the document itself.
    virtual void OnCloseDocument();
    // May the frame close? When it is the document's last frame, SaveModified decides.
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    // Asked before the document's last frame closes; FALSE keeps it open. A
    // modified document asks "Save changes to <name>?" through the message box
    // service: Yes saves (DoFileSave), No discards, Cancel keeps the frame.
    virtual BOOL SaveModified();
    // Saves under the document's path; FALSE when the save failed.
    virtual BOOL DoFileSave();
    // Writes the document to a file. The layer has no storage of its own: a
    // document that can be saved overrides this; the default saves nothing and
    // answers FALSE, so a modified document is never shown as saved.
    virtual BOOL OnSaveDocument(const std::string& pathName);
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    virtual void DeleteContents() {}

    BOOL m_bAutoDelete = TRUE;

protected:
    // The list of views changed; without views an auto-delete document closes.
    virtual void OnChangedViewList();

private:
    friend class CDocTemplate;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
    std::string m_strTitle;
    std::string m_strPathName;
    bool m_bModified = false;
    bool m_bClosing = false;
    // Expires when the document is deleted (a loop over the views checks it).
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};
