/*
 * Shows a bar with an optional picture and a rich text, built from a QFrame holding two labels in
 * a row. Create has to come first: until then the picture calls fail or do nothing, while SetText
 * only remembers its arguments. Text arrives in Windows-1252 with control marks and is turned into
 * HTML for the label. Changes to text or picture end in Relayout, which sets the bar's fixed
 * height.
 */
#include "platform/ui/CaptionBarEx.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPixmap>

#include "platform/ui/Cp1252.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/ToolBarImages.h"

namespace {

Qt::Alignment ToQt(BarElementAlignment a)
{
    switch (a) {
    case BarElementAlignment::ALIGN_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case BarElementAlignment::ALIGN_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

CCaptionBarEx::CCaptionBarEx() = default;

CCaptionBarEx::~CCaptionBarEx()
{
    // With a parent, Qt's object tree owns the frame and deletes it; only a parentless one is
    // deleted here.
    if (m_frame && !m_frame->parent())
        delete m_frame.data();
}

QWidget* CCaptionBarEx::GetWidget() const
{
    return m_frame.data();
}

BOOL CCaptionBarEx::Create(DWORD dwStyle, CWnd* pParentWnd, UINT nID, int nHeight)
{
    if (!pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    if (!Create(pParentWnd->GetWidget(), nID, nHeight))
        return FALSE;
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd))
        frame->AddTopBar(m_frame);
    m_frame->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

void CCaptionBarEx::ShowPane(BOOL bShow, BOOL, BOOL)
{
    if (m_frame)
        m_frame->setVisible(bShow);
}

bool CCaptionBarEx::IsVisible() const
{
    // isHidden reflects the bar's own setting, so a shown bar counts as visible even while its
    // window is not on screen.
    return m_frame && !m_frame->isHidden();
}

BOOL CCaptionBarEx::Create(QWidget* parent, UINT nID, int nHeight)
{
    if (m_frame)
        return FALSE;
    m_frame = new QFrame(parent);
    m_frame->setObjectName(QStringLiteral("CaptionBar%1").arg(nID));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setAutoFillBackground(true);
    m_frame->setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(m_frame);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(6);
    m_image = new QLabel(m_frame);
    m_image->hide();
    m_label = new QLabel(m_frame);
    m_label->setTextFormat(Qt::RichText);
    // The text is cut at the bar's right edge rather than widening the bar:
    // a long summary would otherwise take its width from the docked panes.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_image);
    layout->addWidget(m_label, 1);
    m_nID = nID;
    m_height = nHeight;
    Relayout();
    return TRUE;
}

// Character 0x08 switches bold on and off, a double ampersand shows one, and a single ampersand is
// dropped: A && B shows as A & B, while A&B shows as AB. Characters with meaning in HTML are
// escaped so that they appear as typed.
QString CCaptionBarEx::TextToHtml(const std::string& text)
{
    const QString s = Cp1252ToQString(text);
    // Rich text would otherwise fold runs of spaces into one.
    QString html = QStringLiteral("<span style=\"white-space:pre\">");
    bool bold = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QChar(0x08)) {
            html += bold ? QStringLiteral("</b>") : QStringLiteral("<b>");
            bold = !bold;
        } else if (c == QLatin1Char('&')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
                html += QStringLiteral("&amp;");
                ++i;
            }
        } else if (c == QLatin1Char('<')) {
            html += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            html += QStringLiteral("&gt;");
        } else if (c == QLatin1Char('"')) {
            html += QStringLiteral("&quot;");
        } else {
            html += c;
        }
    }
    // An odd number of bold marks leaves the tag open; it is closed here so that the tags nest
    // properly.
    if (bold)
        html += QStringLiteral("</b>");
    html += QStringLiteral("</span>");
    return html;
}

void CCaptionBarEx::SetText(const std::string& text, BarElementAlignment align)
{
    m_text = text;
    m_align = align;
    if (!m_label)
        return;
    m_label->setText(TextToHtml(text));
    m_label->setAlignment(ToQt(align));
    Relayout();
}

QString CCaptionBarEx::GetShownHtml() const
{
    return m_label ? m_label->text() : QString();
}

BOOL CCaptionBarEx::SetBitmap(UINT nID, COLORREF clrTransparent, BOOL bStretch, BarElementAlignment align)
{
    if (!m_image)
        return FALSE;
    const QImage image = CResourceTable::Instance().FindImage(nID);
    if (image.isNull())
        return FALSE;
    m_image->setPixmap(QPixmap::fromImage(CToolBarImages::MakeTransparent(image, clrTransparent)));
    m_image->setScaledContents(bStretch != FALSE);
    m_image->show();
    m_imageAlign = align;
    auto* layout = static_cast<QHBoxLayout*>(m_frame->layout());
    layout->removeWidget(m_image);
    // Once the picture is taken out, the label is the only item left, so index 0 puts the picture
    // before it and 1 after it. Centre alignment also uses 0.
    layout->insertWidget(align == BarElementAlignment::ALIGN_RIGHT ? 1 : 0, m_image);
    Relayout();
    return TRUE;
}

void CCaptionBarEx::RemoveBitmap()
{
    if (!m_image)
        return;
    // The pixmap goes before Relayout runs, since the height counts a picture while one is set.
    m_image->clear();
    m_image->hide();
    Relayout();
}

bool CCaptionBarEx::HasBitmap() const
{
    return m_image && !m_image->pixmap().isNull();
}

void CCaptionBarEx::RedrawWindow()
{
    if (m_frame)
        m_frame->repaint();
}

void CCaptionBarEx::Relayout()
{
    if (!m_frame)
        return;
    int h = m_height;
    // A negative height means automatic: the taller of a text line and the picture, plus 8. A 16
    // pixel line with a 24 pixel picture gives 32, and without the picture 24.
    if (h < 0) {
        const int text = m_label->fontMetrics().height();
        const int image = HasBitmap() ? m_image->pixmap().height() : 0;
        h = std::max(text, image) + 8;
    }
    m_frame->setFixedHeight(h);
}
