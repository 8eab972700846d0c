// The program's pictures from the icon theme, offscreen with the Debian theme
// the program installs: every image id of the theme table, every cell and
// state, at the size its picture has.

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <map>
#include <set>
#include <string>

#include "app/resources/ChannelResources.h"
#include "app/resources/ConnectionTimeResources.h"
#include "app/resources/MainFrameResources.h"
#include "app/resources/ShellResources.h"
#include "app/resources/ThemeImages.h"
#include "platform/ui/ResourceTable.h"

namespace kv_resources {
namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_app_resources";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);  // lives as long as the process
    return *app;
}

// The drawn pictures (before the theme) and the themed ones.
class ThemeImagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        App();
        CResourceTable& table = CResourceTable::Instance();
        RegisterShellResources();
        EnsureChannelResources();
        EnsureConnectionTimeResources();
        for (const ThemeImage& entry : ThemeImageTable())
            drawn()[entry.id] = table.FindImage(entry.id);
        InstallThemeImages();
    }
    static std::map<UINT, QImage>& drawn()
    {
        static std::map<UINT, QImage> images;
        return images;
    }
    // The drawn picture with its transparent colour made clear, as the theme
    // leaves the cells it has no picture for.
    static QImage WithTransparency(const QImage& image, QRgb transparent)
    {
        QImage clear = image.convertToFormat(QImage::Format_ARGB32);
        if (image.hasAlphaChannel())
            return clear;
        for (int y = 0; y < clear.height(); ++y)
            for (int x = 0; x < clear.width(); ++x)
                if ((clear.pixel(x, y) & 0xFFFFFF) == (transparent & 0xFFFFFF))
                    clear.setPixel(x, y, 0);
        return clear;
    }
    static QImage Cell(const QImage& image, int index, int count)
    {
        const int width = image.width() / count;
        return image.copy(index * width, 0, width, image.height()).convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(ThemeImagesTest, EveryImageIdResolvesToThemePicturesOfItsSize)
{
    const std::set<std::string> drawnOnPurpose = {""};
    std::set<UINT> ids;
    for (const ThemeImage& entry : ThemeImageTable()) {
        SCOPED_TRACE(entry.id);
        EXPECT_TRUE(ids.insert(entry.id).second) << "listed twice";
        const QImage before = drawn()[entry.id];
        ASSERT_FALSE(before.isNull()) << "no picture registered under the id";
        const QImage after = CResourceTable::Instance().FindImage(entry.id);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(after.hasAlphaChannel());
        const int count = static_cast<int>(entry.cells.size());
        ASSERT_GT(count, 0);
        ASSERT_EQ(before.width() % count, 0) << "cells of unequal width";
        const int side = std::min(before.width() / count, before.height());
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            if (drawnOnPurpose.count(entry.cells[i])) {
                // No name: the drawn cell, its transparent colour made clear.
                const QImage kept = Cell(after, i, count);
                const QImage original = Cell(before, i, count);
                for (int y = 0; y < kept.height(); ++y) {
                    for (int x = 0; x < kept.width(); ++x) {
                        if ((original.pixel(x, y) & 0xFFFFFF) != (entry.transparent & 0xFFFFFF)) {
                            ASSERT_EQ(kept.pixel(x, y), original.pixel(x, y));
                        }
                    }
                }
                continue;
            }
            const QString name = ThemeNameOf(entry.cells[i]);
            ASSERT_FALSE(name.isEmpty()) << entry.cells[i] << " is not in the theme";
            const QPixmap pixmap = ThemePixmap(name, side, entry.mode);
            ASSERT_FALSE(pixmap.isNull()) << name.toStdString();
            EXPECT_EQ(pixmap.size(), QSize(side, side)) << name.toStdString();
            // The cell shows the theme's picture, not the drawn one.
            EXPECT_NE(Cell(after, i, count), Cell(WithTransparency(before, entry.transparent), i, count))
                << name.toStdString();
        }
    }
}

TEST_F(ThemeImagesTest, StatesAndToolbarsDiffer)
{
    // The standard bar's cold, hot and disabled strips: the disabled picture
    // is not the cold one, and its nine buttons are nine different pictures.
    const QImage cold = CResourceTable::Instance().FindImage(823);
    const QImage disabled = CResourceTable::Instance().FindImage(826);
    ASSERT_EQ(cold.size(), QSize(16 * 9, 15));
    EXPECT_NE(cold, disabled);
    std::set<QString> names;
    for (const ThemeImage& entry : ThemeImageTable()) {
        if (entry.id == 823 || entry.id == 1022 || entry.id == 1028) {
            for (const char* cell : entry.cells)
                EXPECT_TRUE(names.insert(ThemeNameOf(cell)).second) << cell;
        }
    }
    EXPECT_EQ(names.size(), 9u + 5u + 7u);
    const QImage large = CResourceTable::Instance().FindImage(821);
    EXPECT_EQ(large.size(), QSize(32 * 9, 30));
}

TEST_F(ThemeImagesTest, ANameTheThemeLacksKeepsTheDrawing)
{
    EXPECT_TRUE(ThemeNameOf("no-such-icon-anywhere").isEmpty());
    EXPECT_EQ(ThemeNameOf("no-such-icon-anywhere|document-open"), QStringLiteral("document-open"));
    // An image id outside the table, and a picture added after the install,
    // pass as they are or themed.
    QImage plain(8, 8, QImage::Format_ARGB32);
    plain.fill(Qt::red);
    EXPECT_EQ(ThemedImage(1, plain), plain);
    CResourceTable::Instance().AddImage(IDI_OPEN_PROJECT, drawn()[IDI_OPEN_PROJECT]);
    EXPECT_NE(CResourceTable::Instance().FindImage(IDI_OPEN_PROJECT), drawn()[IDI_OPEN_PROJECT]);
}

}  // namespace
}  // namespace kv_resources
