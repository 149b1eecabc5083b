// The grid's header in the program's look: the sort arrow and the filter
// button stand out on the dark header, a filtered column is marked, captions
// wrap clear of the button, and a footer too narrow for its sum says so.

#include "dataset.h"
#include "dbgrid.h"
#include "dbgridfilter.h"
#include "theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

int lightness(QRgb c)
{
    return QColor(c).lightness();
}

// Pixels of a part of the header far lighter or darker than the header.
int contrasting(const QImage &image, const QRect &part, QRgb background)
{
    int n = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            n += std::abs(lightness(image.pixel(x, y)) - lightness(background)) > 100 ? 1 : 0;
    return n;
}

class HeaderLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_palette = QApplication::palette();
        m_style = QApplication::style()->name();
        qv::applyStyle(*qApp);
        qv::TableData t;
        t.addField({QStringLiteral("ADI"), qv::FieldType::String, 0});
        t.addField({QStringLiteral("TUTAR"), qv::FieldType::Float, 0});
        t.appendRow({QStringLiteral("BALATA"), 8155646.2});
        t.appendRow({QStringLiteral("DİSK"), 12.5});
        data.setData(std::move(t));
        qv::FormatFloatFields(data);
        grid = std::make_unique<qv::DBGrid>();
        grid->defineColumns(
            {{u"ADI", u"Kampanyalı Fiyat", 1, true}, {u"TUTAR", u"Tutar", 1, true}});
        grid->column(1).setSummary(qv::SummaryKind::Sum);
        grid->setFooterVisible(true);
        grid->setHeaderHeight(40);
        grid->setDataset(&data);
        grid->resize(500, 200);
        grid->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        grid.reset();
        qApp->setStyleSheet(QString());
        QApplication::setStyle(m_style);
        QApplication::setPalette(m_palette);
    }

    qv::DBGridHeader &header() const
    {
        return *static_cast<qv::DBGridHeader *>(grid->view()->horizontalHeader());
    }
    QImage headerImage() const
    {
        QApplication::processEvents();
        return header().grab().toImage();
    }

    qv::Dataset data;
    std::unique_ptr<qv::DBGrid> grid;
    QPalette m_palette;
    QString m_style;
};

TEST_F(HeaderLook, SortArrowAndFilterButtonStandOutAndAFilterIsMarked)
{
    grid->column(0).setWidth(200);
    grid->column(1).setWidth(200);
    grid->view()->sortByColumn(0, Qt::AscendingOrder);
    QImage image = headerImage();
    const QRgb background = image.pixel(header().labelRect(0).left(), 1);
    EXPECT_LT(lightness(background), 80) << "the header is dark in the program's look";
    EXPECT_GT(contrasting(image, header().sortArrowRect(0), background), 4);
    const QRect button = header().filterButtonRect(1);
    ASSERT_FALSE(button.isEmpty());
    const int plain = contrasting(image, button, background);
    EXPECT_GT(plain, 10);

    grid->setColumnFilter(1, {QStringLiteral("12,50")});
    image = headerImage();
    // The filtered column's button looks otherwise than the plain one.
    double moved = 0;
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            moved += QColor(image.pixel(x, y)).red() - QColor(background).red();
    EXPECT_GT(moved / (button.width() * button.height()), 60.0);
    EXPECT_NE(contrasting(image, button, background), plain);
}

TEST_F(HeaderLook, CaptionWrapsClearOfTheButton)
{
    grid->column(0).setWidth(grid->minimumWidth(0));
    QApplication::processEvents();
    const QStringList lines = header().labelLines(0);
    ASSERT_EQ(lines, QStringList({QStringLiteral("Kampanyalı"), QStringLiteral("Fiyat")}));
    EXPECT_LT(header().labelRect(0).right(), header().filterButtonRect(0).left());
    // No caption pixel runs to the section's left edge: the first letter is whole.
    const QImage image = headerImage();
    const QRgb background = image.pixel(1, 1);
    EXPECT_EQ(contrasting(image, QRect(0, 0, 2, header().height()), background), 0);
    EXPECT_GT(contrasting(image, header().labelRect(0), background), 20);
}

TEST_F(HeaderLook, FooterTooNarrowForItsSumShowsTheCut)
{
    grid->column(0).setWidth(120);
    grid->column(1).setWidth(50);
    QApplication::processEvents();
    // The sum does not run into the neighbour's empty footer cell.
    const QImage image = grid->footer()->grab().toImage();
    const int left = grid->view()->horizontalHeader()->sectionViewportPosition(0);
    const QRect neighbour(left + 2, 2, 110, image.height() - 4);
    const QRgb background = image.pixel(neighbour.left(), neighbour.top());
    EXPECT_EQ(contrasting(image, neighbour, background), 0);
    // And widened to its minimum, the column holds the whole sum.
    EXPECT_GE(grid->minimumWidth(1),
              grid->footer()->fontMetrics().horizontalAdvance(grid->footerText(1)) + 6);
}

} // namespace
