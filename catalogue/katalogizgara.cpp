/*
 * Gives the catalogue's list grids their shared pieces: a pixel-sized font, flag pictures from the
 * SVG resources for the picture, new and campaign columns, and lookups that turn a field value or
 * the focused grid row into a dataset row or stock number.
 */
#include "katalogizgara.h"

#include "dataset.h"
#include "dbgrid.h"
#include "statuspictures.h"
#include "theme.h"

#include <QPixmap>
#include <QSize>

namespace {

QPixmap flag(const char *name)
{
    // The resources are set up before the first SVG is read, and each flag is drawn at 24 by 24.
    initClientAssets();
    return qv::svgPixmap(QStringLiteral(":/flags/%1.svg").arg(QLatin1String(name)), QSize(24, 24));
}

} // namespace

QFont gridFont(const QString &family, int pixels)
{
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}

void flagPictures(qv::DBGrid &g)
{
    // A grid without one of these columns just skips its pictures.
    if (qv::DBGridColumn *c = g.columnByFieldName(u"RESIM")) {
        c->addPicture(1, flag("resim"), QStringLiteral("Var"));
        c->addPicture(0, QPixmap(), QStringLiteral("Yok"));
        c->setPictureText(1, QStringLiteral("Resimli"));
    }
    if (qv::DBGridColumn *c = g.columnByFieldName(u"Y")) {
        c->addPicture(0, flag("yenidegil"), QStringLiteral("Hayır"));
        c->addPicture(1, flag("yeni"), QStringLiteral("Evet"));
        // A null new mark looks and reads like a 0.
        c->setNullPicture(flag("yenidegil"), QStringLiteral("Hayır"));
        c->setPictureText(0, QStringLiteral("Yeni değil"));
        c->setPictureText(1, QStringLiteral("Yeni"));
        c->setNullPictureText(QStringLiteral("Yeni değil"));
    }
    if (qv::DBGridColumn *c = g.columnByFieldName(u"K")) {
        c->addPicture(0, flag("kampanyayok"), QStringLiteral("Hayır"));
        c->addPicture(1, flag("kampanya"), QStringLiteral("Evet"));
        c->setPictureText(0, QStringLiteral("Kampanyasız"));
        c->setPictureText(1, QStringLiteral("Kampanyalı"));
    }
}

std::size_t findRow(const qv::Dataset &ds, QStringView field, std::int32_t value)
{
    const int col = ds.fieldIndex(field);
    if (col < 0)
        return qv::Dataset::npos;
    // A linear scan that returns the first match: looking for 7 in the values 5, 7, 7 gives row 1.
    for (std::size_t r = 0; r < ds.recordCount(); ++r) {
        if (ds.value(r, col).toInt() == value)
            return r;
    }
    return qv::Dataset::npos;
}

std::int32_t focusedStockNo(const qv::DBGrid &grid, const qv::Dataset &ds)
{
    const int row = grid.focusedRow();
    const int col = ds.fieldIndex(u"STOK_STOKNO");
    // The focused grid row is used as the dataset row, so a row past the last record also gives 0.
    if (row < 0 || col < 0 || std::size_t(row) >= ds.recordCount())
        return 0;
    return ds.value(std::size_t(row), col).toInt();
}
