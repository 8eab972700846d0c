/*
 * Shows the help articles as a tree and keeps it in step with the page in the help view. A choice
 * in the tree goes through ChooseItem, a request from elsewhere through ShowHelpContext; both
 * build the address from a topic and pass it to Navigate. Pages reported to RecordNavigation form
 * a list with a current position, which Back and Forward move along. Two flags stop the loops this
 * could cause: m_choosing for selection messages raised by the bar itself, m_historyNavigation for
 * pages shown from the history.
 */
#include "app/shell/DynamicHelpViewBar.h"

#include <algorithm>
#include <cctype>

#include "app/resources/HelpResources.h"
#include "app/shell/HtmlHelpView.h"
#include "app/shell/Kavelin300App.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/DC.h"
#include "platform/ui/ResourceTable.h"

namespace {

// Tree styles the layer's tree takes as they come.
constexpr DWORD kTreeNoToolTips = 0x80;
constexpr DWORD kTreeSingleExpand = 0x400;
constexpr COLORREF kMagenta = 0xFF00FF;
// The button-shadow colour of the frame round the tree.
constexpr COLORREF kButtonShadow = 0xA0A0A0;

// A page name: the address without its "#" anchor and its folders.
std::string PageName(const std::string& address)
{
    // "/Help/Gains.htm#top" becomes "Gains.htm"; without a "#" the search returns npos and substr
    // keeps the whole address.
    std::string page = address.substr(0, address.find('#'));
    const size_t slash = page.find_last_of("/\\");
    if (slash != std::string::npos)
        page.erase(0, slash + 1);
    return page;
}

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII letters.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDynamicHelpViewBar, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_NOTIFY(TVN_SELCHANGED, CDynamicHelpViewBar::kTreeId, &CDynamicHelpViewBar::OnSelChanged)
ON_NOTIFY(NM_CLICK, CDynamicHelpViewBar::kTreeId, &CDynamicHelpViewBar::OnClick)
ON_COMMAND(kv_resources::ID_HELP_BACK, &CDynamicHelpViewBar::OnBack)
ON_COMMAND(kv_resources::ID_HELP_FORWARD, &CDynamicHelpViewBar::OnForward)
ON_UPDATE_COMMAND_UI(kv_resources::ID_HELP_BACK, &CDynamicHelpViewBar::OnUpdateBack)
ON_UPDATE_COMMAND_UI(kv_resources::ID_HELP_FORWARD, &CDynamicHelpViewBar::OnUpdateForward)
END_MESSAGE_MAP()

CDynamicHelpViewBar::CDynamicHelpViewBar()
{
    // A copy of its own, because ReplaceTopic changes topics in it; the shared table stays as it
    // is.
    const std::span<const HelpArticle> articles = HelpArticles();
    m_articles.assign(articles.begin(), articles.end());
}

CDynamicHelpViewBar::~CDynamicHelpViewBar() = default;

int CDynamicHelpViewBar::OnCreate(LPCREATESTRUCT)
{
    const DWORD treeStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kTreeSingleExpand |
                            kTreeNoToolTips | TVS_SHOWSELALWAYS;
    if (!m_wndTree.Create(treeStyle, CRect(0, 0, 10, 10), this, kTreeId))
        return -1;
    m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 0);
    // Magenta is the mask colour: pixels of that colour in the picture are drawn transparent.
    m_images.Add(CResourceTable::Instance().FindImage(kv_resources::IDB_HELP_TREE), kMagenta);
    m_wndTree.SetImageList(&m_images, TVSIL_NORMAL);

    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, 0, kv_resources::IDR_HELP_TOOLBAR))
        return -1;
    CToolBarInfo info;
    info.m_uiColdResID = kv_resources::IDB_HELP_TOOLBAR;
    info.m_uiHotResID = kv_resources::IDB_HELP_TOOLBAR_HOT;
    info.m_uiDisabledResID = kv_resources::IDB_HELP_TOOLBAR_DISABLED;
    if (!m_wndToolBar.LoadToolBarEx(kv_resources::IDR_HELP_TOOLBAR, info, TRUE))
        return -1;
    // Makes this pane the receiver of the toolbar's commands, so Back and Forward reach the
    // message map above.
    m_wndToolBar.SetOwner(this);

    FillTree();
    return 0;
}

void CDynamicHelpViewBar::OnSize(UINT, int cx, int cy)
{
    const int bar = m_wndToolBar.CalcFixedLayout(FALSE, TRUE).cy;
    m_wndToolBar.SetWindowPos(nullptr, 0, 0, cx, bar, SWP_NOZORDER);
    // Leaves one pixel free on each side for the frame that OnPaint draws. With cx 200, cy 300 and
    // a bar of 26 the tree starts at (1, 27) and is 198 by 272; max keeps a very small pane from
    // giving negative sizes.
    m_wndTree.SetWindowPos(nullptr, 1, bar + 1, std::max(0, cx - 2), std::max(0, cy - bar - 2), SWP_NOZORDER);
}

void CDynamicHelpViewBar::OnPaint()
{
    CPaintDC dc(this);
    CRect tree;
    m_wndTree.GetWindowRect(&tree);
    ScreenToClient(&tree);
    tree.InflateRect(1, 1);
    CBrush shadow(kButtonShadow);
    dc.FrameRect(tree, &shadow);
}

void CDynamicHelpViewBar::FillTree()
{
    m_wndTree.DeleteAllItems();
    // The map holds item handles that died with DeleteAllItems, so both are emptied together.
    m_topicMap.clear();
    std::vector<HTREEITEM> parents;
    HTREEITEM root = nullptr;
    for (size_t row = 0; row < m_articles.size(); ++row) {
        const HelpArticle& article = m_articles[row];
        const int depth = std::max(0, article.depth);
        // Holds the latest item of each level above this row. With rows A, B, C at depths 0, 1, 1,
        // the list is [A, B] when C comes, is cut to [A], and C goes under A. If a level is
        // skipped, resize adds a null entry and the item is inserted at the root.
        parents.resize(static_cast<size_t>(depth));
        const HTREEITEM parent = depth == 0 || parents.empty() ? TVI_ROOT : parents.back();
        const HTREEITEM item = m_wndTree.InsertItem(article.text, article.image, article.selectedImage,
                                                    parent ? parent : TVI_ROOT, TVI_LAST);
        // The item stores its row in m_articles, which ArticleOf uses as an index; reordering the
        // articles without refilling the tree would make items point at the wrong article.
        m_wndTree.SetItemData(item, static_cast<DWORD_PTR>(row));
        parents.push_back(item);
        // Topic 0 marks a heading without a page. When several rows share a topic, the last one
        // takes the entry.
        if (article.topic != 0)
            m_topicMap[article.topic] = item;
        if (depth == 0 && !root)
            root = item;
    }
    if (root)
        m_wndTree.Expand(root, TVE_EXPAND);
}

HTREEITEM CDynamicHelpViewBar::FindTopicItem(UINT topic) const
{
    const auto found = m_topicMap.find(topic);
    return found == m_topicMap.end() ? nullptr : found->second;
}

const HelpArticle* CDynamicHelpViewBar::ArticleOf(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    const DWORD_PTR row = m_wndTree.GetItemData(item);
    return row < m_articles.size() ? &m_articles[row] : nullptr;
}

std::string CDynamicHelpViewBar::BuildHelpFilePath(UINT topic)
{
    CKavelin300App* app = GetApp();
    std::string path = (app ? app->GetProgramFolder() : std::string()) + "/Help/" + AfxLoadString(topic);
    // Quotes are stripped from the finished path, so they may occur in the topic's string as well
    // as in the folder.
    path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
    return path;
}

void CDynamicHelpViewBar::Navigate(CHtmlHelpView* view, const std::string& address)
{
    view->SetHelpBar(this);
    view->Navigate(address);
}

void CDynamicHelpViewBar::ChooseItem(HTREEITEM item)
{
    const HelpArticle* article = ArticleOf(item);
    // SelectItem below can raise a selection change that leads back here through OnSelChanged; the
    // flag ends that second pass.
    if (!article || m_choosing)
        return;
    if (article->topic == 0) {
        // A heading without a page only opens.
        m_wndTree.Expand(item, TVE_EXPAND);
        return;
    }
    CKavelin300App* app = GetApp();
    auto* view = app ? dynamic_cast<CHtmlHelpView*>(app->OpenView(kHelpViewId)) : nullptr;
    if (!view)
        return;
    m_choosing = true;
    Navigate(view, BuildHelpFilePath(article->topic));
    m_wndTree.SelectItem(item);
    m_choosing = false;
}

void CDynamicHelpViewBar::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* change = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    if (change->itemNew.hItem)
        ChooseItem(change->itemNew.hItem);
}

void CDynamicHelpViewBar::OnClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // A click on the article already chosen shows its page again.
    CPoint point;
    ::GetCursorPos(&point);
    // The click notification does not say which item was hit, so the cursor position is looked up
    // in the tree.
    m_wndTree.ScreenToClient(&point);
    UINT flags = 0;
    const HTREEITEM hit = m_wndTree.HitTest(point, &flags);
    // Limited to the item already selected, which raises no selection change; choosing another
    // item is left to OnSelChanged.
    if (hit && hit == m_wndTree.GetSelectedItem() && (flags & TVHT_ONITEM))
        ChooseItem(hit);
}

void CDynamicHelpViewBar::ShowHelpContext(UINT selectTopic, UINT pageTopic, BOOL show)
{
    // Tests the page topic, not the one to select: without an article for the page, the tree and
    // the view both stay as they are.
    if (m_topicMap.find(pageTopic) == m_topicMap.end())
        return;
    if (HTREEITEM selected = m_wndTree.GetSelectedItem())
        m_wndTree.SetItemState(selected, 0, TVIS_SELECTED);
    const HTREEITEM item = FindTopicItem(selectTopic);
    if (item) {
        if (HTREEITEM parent = m_wndTree.GetParentItem(item))
            m_wndTree.Expand(parent, TVE_EXPAND);
        m_wndTree.Expand(item, TVE_EXPAND);
        m_wndTree.EnsureVisible(item);
    }
    CKavelin300App* app = GetApp();
    CView* view = nullptr;
    if (app && show) {
        // The pane is brought up only when the caller asks to show help; otherwise just a help
        // view that is already open follows along.
        if (!IsVisible())
            ShowPane(TRUE, FALSE, TRUE);
        view = app->OpenView(kHelpViewId);
    } else if (app) {
        view = app->FindOpenView("Help");
    }
    if (auto* help = dynamic_cast<CHtmlHelpView*>(view))
        Navigate(help, BuildHelpFilePath(pageTopic));
    // The drop highlight marks the article without a selection change, so ChooseItem does not run
    // and replace the page. A null item, when selectTopic has no article, clears the mark.
    m_wndTree.SelectDropTarget(item);
}

void CDynamicHelpViewBar::ReplaceTopic(UINT oldTopic, UINT newTopic, bool rebuild)
{
    const auto found =
        std::find_if(m_articles.begin(), m_articles.end(), [&](const HelpArticle& a) { return a.topic == oldTopic; });
    if (found == m_articles.end())
        return;
    found->topic = newTopic;
    // Until the tree is refilled, m_topicMap still knows the old topic only, so ShowHelpContext
    // cannot find the new one. Before the window exists no refill is needed: OnCreate fills the
    // tree from the changed list.
    if (rebuild && m_wndTree.GetSafeHwnd())
        FillTree();
}

void CDynamicHelpViewBar::RecordNavigation(const std::string& address)
{
    if (m_historyNavigation)
        return;
    // A new page after going back drops the forward entries: with A, B, C and position 0, showing
    // D leaves A, D and position 1.
    if (m_historyPosition >= 0 && static_cast<size_t>(m_historyPosition) + 1 < m_history.size())
        m_history.resize(static_cast<size_t>(m_historyPosition) + 1);
    // Only page names are compared, so a jump to another anchor on the same page adds no entry.
    if (m_history.empty() || PageName(address) != PageName(m_history.back()))
        m_history.push_back(address);
    m_historyPosition = static_cast<int>(m_history.size()) - 1;
}

bool CDynamicHelpViewBar::CanGoBack() const
{
    return m_history.size() >= 2 && m_historyPosition > 0;
}

bool CDynamicHelpViewBar::CanGoForward() const
{
    return m_history.size() >= 2 && m_historyPosition + 1 < static_cast<int>(m_history.size());
}

void CDynamicHelpViewBar::GoBack()
{
    // Also covers the empty history, whose position is -1.
    if (m_historyPosition <= 0)
        return;
    --m_historyPosition;
    ShowHistoryEntry();
}

void CDynamicHelpViewBar::GoForward()
{
    if (m_historyPosition + 1 >= static_cast<int>(m_history.size()))
        return;
    ++m_historyPosition;
    ShowHistoryEntry();
}

void CDynamicHelpViewBar::ShowHistoryEntry()
{
    const std::string address = m_history[static_cast<size_t>(m_historyPosition)];
    const std::string page = Lower(PageName(address));
    // Every page shown while moving through the history stays out of it.
    m_historyNavigation = 1;
    for (const HelpArticle& article : m_articles) {
        // Finds the article by file name, ignoring case, since the history keeps addresses and not
        // topics. If several articles share the page, each is shown in turn and the last keeps the
        // mark.
        if (article.topic != 0 && Lower(AfxLoadString(article.topic)) == page)
            ShowHelpContext(article.topic, article.topic, TRUE);
    }
    CKavelin300App* app = GetApp();
    // Comes after the loop because BuildHelpFilePath gives the topic's own address; this one
    // restores the recorded address with its anchor.
    if (auto* view = app ? dynamic_cast<CHtmlHelpView*>(app->OpenView(kHelpViewId)) : nullptr)
        Navigate(view, address);
    // Only pages reported before this point are kept out of the history.
    m_historyNavigation = 0;
}

void CDynamicHelpViewBar::OnUpdateBack(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanGoBack());
}

void CDynamicHelpViewBar::OnUpdateForward(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanGoForward());
}
