/*
 * Supplies the stock-status pictures, the tables that map each grid's status values onto them, and
 * the legend that explains them. Pictures are loaded lazily from the client's resources, so
 * StatusPicture registers those resources before it first reads them. A grid column is given its
 * pictures through setStatusPictures, which pairs each mapping's picture with the meaning
 * StatusMeaning derives from the legend. The legend table drives both StatusMeaning and the
 * widgets that addStatusLegend appends to a row.
 */
#include "statuspictures.h"

#include "dbgrid.h"
#include "theme.h"

#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QList>

// Outside any namespace, as the macro requires.
void initClientAssets()
{
    // The function-local static runs the lambda only on the first call, so repeated calls register
    // the resources once.
    static const bool done = [] {
        Q_INIT_RESOURCE(assets);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// Each entry is {status value, picture index, filter name}; value 10 shows picture 3 and has an
// empty filter name.
constexpr StatusMapping stockList[] = {
    {0, 4, u"Yok"},
    {4, 1, u"Özel Sipariş"},
    {3, 2, u"Yolda"},
    {10, 3, u""},
    {1, 0, u"Var"},
    {6, 10, u"Kritik"},
    {2, 8, u"Ara"},
};

constexpr StatusMapping basket[] = {
    {0, 4, u"Yok"},
    {4, 1, u"Özel Sipariş"},
    {3, 2, u"Yolda"},
    {1, 0, u"Var"},
    {5, 5, u"Tedarik Sürecinde"},
    {2, 8, u"Telefon Açınız"},
};

// Holds the same pairs as the basket, but not "Tedarik Sürecinde" listed before "Telefon Açınız"
// as the basket has it; the order is the order addPicture receives them.
constexpr StatusMapping orderLines[] = {
    {0, 4, u"Yok"},
    {1, 0, u"Var"},
    {2, 8, u"Telefon Açınız"},
    {3, 2, u"Yolda"},
    {4, 1, u"Özel Sipariş"},
    {5, 5, u"Tedarik Sürecinde"},
};

// The legend's pictures and texts, with the main window's spacing blanks.
constexpr struct
{
    int picture;
    const char16_t *text;
} legend[] = {
    {0, u" Stok mevcut  "},
    {8, u" Telefon Açınız  "},
    {2, u" Yolda  "},
    {5, u" Tedarik Sürecinde "},
    {1, u" Özel Sipariş  "},
    {4, u" Yok  "},
};

} // namespace

// Views over the anonymous tables; each table lives for the whole program, so the spans never
// dangle.
const std::span<const StatusMapping> StockListStatuses{stockList};
const std::span<const StatusMapping> BasketStatuses{basket};
const std::span<const StatusMapping> OrderLineStatuses{orderLines};

QPixmap StatusPicture(int index)
{
    // The pictures come from resources, which must be registered before QFile::exists can see
    // them.
    initClientAssets();
    // Built once on first use: every later call returns a copy from this list.
    static const QList<QPixmap> pictures = [] {
        QList<QPixmap> list;
        for (int i = 0; i < StatusPictureCount; ++i) {
            // The index is zero-padded to two digits, so index 5 reads ":/status/05.svg" and index
            // 10 reads ":/status/10.svg".
            const QString path = QStringLiteral(":/status/%1.svg").arg(i, 2, 10, QLatin1Char('0'));
            // A missing file keeps its slot as a null pixmap, so list positions still equal
            // picture indexes.
            list.append(QFile::exists(path) ? qv::svgPixmap(path, QSize(24, 24)) : QPixmap());
        }
        return list;
    }();
    if (index < 0 || index >= pictures.size())
        return {};
    return pictures.at(index);
}

// Linear scan in table order; the first entry with a matching value wins, and an unmatched value
// returns fallback unchanged.
int StatusPictureFor(std::span<const StatusMapping> mapping, int value, int fallback)
{
    for (const StatusMapping &s : mapping) {
        if (s.value == value)
            return s.picture;
    }
    return fallback;
}

void setStatusPictures(qv::DBGridColumn &column,
                       std::span<const StatusMapping> mapping,
                       int nullPicture)
{
    column.setCellKind(qv::CellKind::Picture);
    column.setAlignment(Qt::AlignHCenter);
    for (const StatusMapping &s : mapping) {
        column.addPicture(s.value, StatusPicture(s.picture), QString::fromUtf16(s.name));
        // The hover text is the legend meaning of the picture, not the mapping's filter name
        // passed just above.
        column.setPictureText(s.value, StatusMeaning(s.picture));
    }
    // A negative nullPicture skips this, so empty values get no picture and no text.
    if (nullPicture >= 0) {
        column.setNullPicture(StatusPicture(nullPicture));
        column.setNullPictureText(StatusMeaning(nullPicture));
    }
}

// Searches the legend first, trimmed of its spacing; for example, 8 gives "Telefon Açınız". Only 3
// and 10, which have no legend entry, use the switch. Every other index gives an empty string.
QString StatusMeaning(int picture)
{
    for (const auto &[p, text] : legend)
        if (p == picture)
            return QString::fromUtf16(text).trimmed();
    switch (picture) {
    case 3:
        return QStringLiteral("Durum bilinmiyor");
    case 10:
        return QStringLiteral("Kritik stok");
    default:
        return {};
    }
}

// Appends three widgets per legend entry after the caption: a 24 by 24 icon, then its text. All
// are owned by parent.
QLabel *addStatusLegend(QBoxLayout &row, QWidget *parent, const QString &caption, bool padded)
{
    auto *label = new QLabel(caption, parent);
    row.addWidget(label);
    for (const auto &[picture, text] : legend) {
        auto *icon = new QLabel(parent);
        icon->setPixmap(StatusPicture(picture));
        // The icon's accessible name is always trimmed, even when the visible text keeps its
        // padding.
        icon->setAccessibleName(QString::fromUtf16(text).trimmed());
        icon->setFixedSize(24, 24);
        row.addWidget(icon);
        const QString shown = QString::fromUtf16(text);
        row.addWidget(new QLabel(padded ? shown : shown.trimmed(), parent));
    }
    return label;
}
