#include "app/shell/HtmlHelpView.h"

#include <QTextBrowser>
#include <QUrl>

#include "app/shell/DynamicHelpViewBar.h"
#include "platform/ui/FrameWnd.h"

IMPLEMENT_DYNCREATE(CHtmlHelpView)

QWidget* CHtmlHelpView::CreateViewWidget(QWidget* parent)
{
    auto* browser = new QTextBrowser(parent);
    browser->setOpenLinks(true);
    QObject::connect(browser, &QTextBrowser::sourceChanged, browser, [this](const QUrl& url) {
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
    return m_helpBarWindow ? m_helpBar : nullptr;
}

void CHtmlHelpView::Navigate(const std::string& address)
{
    QTextBrowser* browser = GetBrowser();
    if (!browser)
        return;
    const size_t hash = address.find('#');
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(address.substr(0, hash)));
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(address.substr(hash + 1)));
    // The same page again is shown again and reported again.
    if (browser->source() == url) {
        browser->reload();
        OnNavigateComplete2(address);
    } else {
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
