#pragma once
// The help view (view 672, titled "Help"): shows one page of the help
// folder and tells the help bar that navigated it each page it has shown,
// for the bar's Back and Forward history. A page that is not installed is
// shown as a line that names it; links between pages go the same way.

#include <QPointer>
#include <string>

#include "platform/ui/View.h"

class CDynamicHelpViewBar;
class QTextBrowser;

class CHtmlHelpView : public CView {
    DECLARE_DYNCREATE(CHtmlHelpView)

public:
    void OnInitialUpdate() override;
    // The bar told of every page shown from now on.
    void SetHelpBar(CDynamicHelpViewBar* bar);
    CDynamicHelpViewBar* GetHelpBar() const;
    // Shows the page at the address (a file path, optionally with a "#"
    // anchor) without an entry in the browser's own history; a missing file
    // shows "The help page <path> is not installed." and is still reported.
    void Navigate(const std::string& address);
    // The address of the page shown last (empty before the first).
    const std::string& GetLocation() const { return m_location; }
    QTextBrowser* GetBrowser() const;

protected:
    QWidget* CreateViewWidget(QWidget* parent) override;
    // A page has been shown: the help bar records it.
    virtual void OnNavigateComplete2(const std::string& address);

private:
    CDynamicHelpViewBar* m_helpBar = nullptr;
    // Set with the bar: the bar's window, gone when the bar is.
    QPointer<QWidget> m_helpBarWindow;
    std::string m_location;
};
