#pragma once
// The help bar ("Articles"): a tree of the help articles over the help
// folder's pages, with Back and Forward through the pages shown. Choosing an
// article opens the help view (672) on its page; the views tell the bar
// which article belongs to what the user is doing (ShowHelpContext).

#include <map>
#include <string>
#include <vector>

#include "app/shell/HelpArticleTable.h"
#include "platform/ui/CreateContext.h"
#include "platform/ui/DockablePane.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeCtrl.h"

class CCmdUI;
class CHtmlHelpView;

// The help bar's own toolbar (Back, Forward).
class CHelpToolBar : public CToolBar {};

class CDynamicHelpViewBar : public CDockablePane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTreeId = 3379;
    static constexpr UINT kHelpViewId = 672;

    CDynamicHelpViewBar();
    ~CDynamicHelpViewBar() override;

    // Selects the article of selectTopic and shows the page of pageTopic in
    // the help view: opening it when show is set, else only an open one.
    // Nothing happens when no article carries pageTopic.
    void ShowHelpContext(UINT selectTopic, UINT pageTopic, BOOL show);
    // The first article with oldTopic gets newTopic; rebuild refills the tree
    // when an article changed.
    void ReplaceTopic(UINT oldTopic, UINT newTopic, bool rebuild);
    // A page the help view has shown.
    void RecordNavigation(const std::string& address);
    void GoBack();
    void GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;

    // The address of a topic's page: the program folder, "/Help/" and the
    // topic's file name, without double quotes.
    static std::string BuildHelpFilePath(UINT topic);

    CTreeCtrl& GetTree() { return m_wndTree; }
    CHelpToolBar& GetToolBar() { return m_wndToolBar; }
    const std::vector<std::string>& GetHistory() const { return m_history; }
    int GetHistoryPosition() const { return m_historyPosition; }
    // The article item that carries the topic (the last one inserted), or null.
    HTREEITEM FindTopicItem(UINT topic) const;
    const HelpArticle* ArticleOf(HTREEITEM item) const;

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBack() { GoBack(); }
    void OnForward() { GoForward(); }
    void OnUpdateBack(CCmdUI* pCmdUI);
    void OnUpdateForward(CCmdUI* pCmdUI);

private:
    void FillTree();
    void ChooseItem(HTREEITEM item);
    void ShowHistoryEntry();
    // Tells the view the bar and shows the address.
    void Navigate(CHtmlHelpView* view, const std::string& address);

    CHelpToolBar m_wndToolBar;
    CTreeCtrl m_wndTree;
    CImageList m_images;
    // The article table, whose topics ReplaceTopic may change.
    std::vector<HelpArticle> m_articles;
    std::map<UINT, HTREEITEM> m_topicMap;
    std::vector<std::string> m_history;
    int m_historyPosition = -1;
    BYTE m_historyNavigation = 0;
    bool m_choosing = false;
};
