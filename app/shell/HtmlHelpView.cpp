/*
 * Shows local help pages in a text browser and reports each one to the help bar. Articles and
 * clicked links both go through Navigate. A newly set page is reported by the browser's
 * sourceChanged signal, while a missing or repeated page is reported by Navigate directly; all end
 * in OnNavigateComplete2, which keeps the location and passes it to the bar if that still exists.
 */
#include "app/shell/HtmlHelpView.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "app/shell/DynamicHelpViewBar.h"
#include "platform/ui/FrameWnd.h"

IMPLEMENT_DYNCREATE(CHtmlHelpView)

QWidget* CHtmlHelpView::CreateViewWidget(QWidget* parent)
{
    auto* browser = new QTextBrowser(parent);
    // A link between pages goes the same way as a chosen article, so a page
    // that is missing says so there too.
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [this, browser](const QUrl& link) {
        // A relative link is resolved against the page on show; a link that leads to no local file
        // is ignored.
        const QUrl url = browser->source().resolved(link);
        if (!url.isLocalFile())
            return;
        std::string address = url.toLocalFile().toStdString();
        if (url.hasFragment())
            address += "#" + url.fragment().toStdString();
        Navigate(address);
    });
    QObject::connect(browser, &QTextBrowser::sourceChanged, browser, [this](const QUrl& url) {
        // The URL is turned back into a plain path with its anchor, the same form that Navigate
        // takes, so the bar records one kind of address.
        std::string address = url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString();
        if (url.hasFragment())
            address += "#" + url.fragment().toStdString();
        OnNavigateComplete2(address);
    });
    return browser;
}

QTextBrowser* CHtmlHelpView::GetBrowser() const
{
    return qobject_cast<QTextBrowser*>(GetWidget());
}

void CHtmlHelpView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText("Help");
}

void CHtmlHelpView::SetHelpBar(CDynamicHelpViewBar* bar)
{
    m_helpBar = bar;
    m_helpBarWindow = bar ? bar->GetWidget() : nullptr;
}

CDynamicHelpViewBar* CHtmlHelpView::GetHelpBar() const
{
    // The raw pointer is handed out while the bar's window lives; the guarded window pointer turns
    // null when the window is destroyed.
    return m_helpBarWindow ? m_helpBar : nullptr;
}

void CHtmlHelpView::Navigate(const std::string& address)
{
    QTextBrowser* browser = GetBrowser();
    if (!browser)
        return;
    // "/help/a.html#b" gives the file "/help/a.html" and the anchor "b". Without a "#" the whole
    // address is the file.
    const size_t hash = address.find('#');
    const QString file = QString::fromStdString(address.substr(0, hash));
    if (!QFileInfo(file).isFile()) {
        // A blank view would look like a page without text: say what is missing.
        browser->setHtml(QStringLiteral("<p>The help page %1 is not installed.</p>").arg(file.toHtmlEscaped()));
        browser->clearHistory();
        OnNavigateComplete2(address);
        return;
    }
    QUrl url = QUrl::fromLocalFile(file);
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(address.substr(hash + 1)));
    // The same page again is shown again and reported again.
    if (browser->source() == url) {
        browser->reload();
        OnNavigateComplete2(address);
    } else {
        // No report follows here, because sourceChanged makes it; a second one would enter the
        // page twice in the bar's record.
        browser->setSource(url);
    }
    browser->clearHistory();
}

void CHtmlHelpView::OnNavigateComplete2(const std::string& address)
{
    m_location = address;
    if (CDynamicHelpViewBar* bar = GetHelpBar())
        bar->RecordNavigation(address);
}
