#pragma once

// The header filter of the data grid: a proxy that keeps the rows whose
// filter texts are among the values checked per column, and a header that
// draws a filter button on each section.

#include <QHeaderView>
#include <QSet>
#include <QSortFilterProxyModel>

#include <map>

namespace qv {

class DBGrid;

class DBGridFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit DBGridFilterProxy(DBGrid *grid);

    void setValues(int column, const QSet<QString> &values); // empty: no filter
    const std::map<int, QSet<QString>> &filters() const { return m_filters; }
    void clearAll();
    // Whether a dataset row passes every filter but the one of skipColumn.
    bool passes(int row, int skipColumn = -1) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    DBGrid *m_grid;
    std::map<int, QSet<QString>> m_filters;
};

// The label keeps clear of the filter button and the sort arrow, which
// stand one above the other at the section's right; a caption wider than its
// room wraps at its blanks.
class DBGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit DBGridHeader(DBGrid *grid);

    QRect filterButtonRect(int logical) const; // in header coordinates; empty when none
    QRect sortArrowRect(int logical) const;    // where the arrow goes when sorted by it
    QRect labelRect(int logical) const;        // where the caption is written
    // The caption as it is written: one line per entry.
    QStringList labelLines(int logical) const;
    // The room a section needs besides its caption's text.
    int chromeWidth() const;
    // The least width in which a caption wraps into no more lines than the
    // header's height holds.
    int captionWidth(const QString &caption) const;

signals:
    void filterButtonClicked(int logical);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    QSize sectionSizeFromContents(int logical) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect sectionRect(int logical) const;
    QRect buttonIn(const QRect &section, int logical) const;
    QRect arrowIn(const QRect &section) const;
    QRect labelIn(const QRect &section) const;

    DBGrid *m_grid;
};

} // namespace qv
