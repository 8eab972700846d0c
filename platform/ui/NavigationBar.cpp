/*
 * Puts a QToolBox into a docking pane and manages its pages by index. Create has to succeed first:
 * without a box the methods do nothing or return -1, 0, null or an empty text. Labels are
 * Windows-1252 text outside and QString inside.
 */
#include "platform/ui/NavigationBar.h"

#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBox>

#include "platform/ui/Cp1252.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/Wnd.h"

CNavigationBar::CNavigationBar() = default;
CNavigationBar::~CNavigationBar() = default;

BOOL CNavigationBar::Create(const std::string& title, QMainWindow* frame, const CRect& rect, UINT nID, DWORD dwStyle)
{
    if (!CDockablePane::Create(title, frame, rect, TRUE, nID, dwStyle))
        return FALSE;
    m_box = new QToolBox(GetContent());
    m_box->setObjectName(QStringLiteral("NavigationPages"));
    GetContent()->layout()->addWidget(m_box);
    return TRUE;
}

BOOL CNavigationBar::Create(const std::string& title, CWnd* pParentWnd, const CRect& rect, UINT nID, DWORD dwStyle)
{
    // A null parent, or one whose widget is no QMainWindow, becomes a null frame, and the other
    // overload passes that on to the pane.
    auto* frame = pParentWnd ? qobject_cast<QMainWindow*>(pParentWnd->GetWidget()) : nullptr;
    return Create(title, frame, rect, nID, dwStyle);
}

int CNavigationBar::AddTab(QWidget* page, const std::string& label, UINT imageId)
{
    if (!m_box || !page)
        return -1;
    QIcon icon;
    if (imageId != 0) {
        const QImage image = CResourceTable::Instance().FindImage(imageId);
        // An unknown image id is no error; the page is then added without an icon.
        if (!image.isNull())
            icon = QIcon(QPixmap::fromImage(image));
    }
    return m_box->addItem(page, icon, Cp1252ToQString(label));
}

int CNavigationBar::GetTabCount() const
{
    return m_box ? m_box->count() : 0;
}

QWidget* CNavigationBar::GetTab(int index) const
{
    return m_box ? m_box->widget(index) : nullptr;
}

void CNavigationBar::SetActiveTab(int index)
{
    // An index out of range leaves the current page as it is.
    if (m_box && index >= 0 && index < m_box->count())
        m_box->setCurrentIndex(index);
}

int CNavigationBar::GetActiveTab() const
{
    return m_box ? m_box->currentIndex() : -1;
}

std::string CNavigationBar::GetTabLabel(int index) const
{
    return m_box ? QStringToCp1252(m_box->itemText(index)) : std::string();
}
