#pragma once

// The stock-status pictures every grid and the legends show, and the
// client's picture resources. The pictures are addressed by index (0 stock
// present, 1 special order, 2 on the way, 3 unknown, 4 none, 5 in supply,
// 8 call us, 10 critical); each grid maps its own status values onto them.

#include <QPixmap>
#include <QString>

#include <span>

class QBoxLayout;
class QLabel;
class QWidget;

namespace qv {
class DBGridColumn;
}

// Registers the client's resources (pictures, flags, tab icons); a static
// library needs that done by hand. Idempotent.
void initClientAssets();

// 24 x 24; unused indexes and indexes out of range give a null pixmap.
inline constexpr int StatusPictureCount = 11;
QPixmap StatusPicture(int index);

// One status value of a grid: its picture and the name the filter lists.
struct StatusMapping
{
    int value;
    int picture;
    const char16_t *name;
};

// The stock list's mapping.
extern const std::span<const StatusMapping> StockListStatuses;
// The basket's, shared by the campaign list; an empty value shows picture 3.
extern const std::span<const StatusMapping> BasketStatuses;
inline constexpr int BasketNullPicture = 3;
// The order lines' (open balances, all orders).
extern const std::span<const StatusMapping> OrderLineStatuses;

// The picture a mapping gives a status value; fallback for a value it lacks.
int StatusPictureFor(std::span<const StatusMapping> mapping, int value, int fallback);
// What a status picture means, as the legend says it ("Stok mevcut").
QString StatusMeaning(int picture);

// Turns a status column into centred pictures of a mapping; nullPicture < 0
// leaves an empty value without a picture.
void setStatusPictures(qv::DBGridColumn &column,
                       std::span<const StatusMapping> mapping,
                       int nullPicture = -1);

// Appends the legend's pairs of picture and text to a row: the caption label
// first (returned). padded keeps the blanks the main window's legend spaces
// its texts with; without them the texts are trimmed.
QLabel *addStatusLegend(QBoxLayout &row, QWidget *parent, const QString &caption, bool padded);
