// Toolbar 617, its images, the six state images and the command prompts of
// the Drive Status pane.

#include "app/resources/StatusPaneResources.h"

#include <QColor>
#include <QImage>
#include <QPainter>

namespace kv_resources {

namespace {

constexpr UINT kStatusButtons[] = {1078, 1082, ID_SEPARATOR, 1086, 1092, 1095};
constexpr ToolBarTemplate kStatusBar{IDR_STATUS_BAR, 16, 15, kStatusButtons};

constexpr StringEntry kStatusStrings[] = {
    {1069, "Expand the status tree one level\nExpand"},
    {1073, "Collapse the status tree one level\nCollapse"},
    {1078, "Expand all levels of the status tree\nExpand All"},
    {1082, "Collapse all levels of the status tree\nCollapse All"},
    {1086, "Reset the event status display\nReset Events"},
    {1092, "Show or hide the inactive status events\nShow Inactive"},
    {1095, "Show or hide the status history events\nShow History"},
};

QImage Strip(int cells, int value)
{
    QImage image(16 * cells, 15, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    for (int i = 0; i < cells; ++i) {
        p.setBrush(QColor::fromHsv((i * 60) % 360, 150, value));
        p.setPen(Qt::NoPen);
        p.drawRect(i * 16 + 3, 3, 10, 9);
    }
    return image;
}

// A state image on white (the pane turns white into the window colour).
QImage StateImage(QColor color)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(color.darker(150));
    p.drawEllipse(2, 2, 12, 12);
    return image;
}

}  // namespace

void RegisterStatusPaneResources()
{
    CFrameResources::Instance().AddToolBar(kStatusBar);
    CResourceTable& table = CResourceTable::Instance();
    table.AddStrings(kStatusStrings);
    table.AddImage(IDB_STATUS_BAR, Strip(5, 200));
    table.AddImage(IDB_STATUS_BAR_HOT, Strip(5, 255));
    // Inactive (grey), active and disabling (red), active (amber), history
    // (blue), neutral (green), empty group (light grey).
    const QColor colors[] = {QColor(160, 160, 160), QColor(220, 0, 0), QColor(240, 170, 0),
                             QColor(60, 110, 220),  QColor(0, 170, 0), QColor(225, 225, 225)};
    for (size_t i = 0; i < std::size(kStatusImageIds); ++i)
        table.AddImage(kStatusImageIds[i], StateImage(colors[i]));
}

}  // namespace kv_resources
