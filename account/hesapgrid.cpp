#include "hesapgrid.h"

#include "connection.h"
#include "dbgrid.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTableView>

namespace hesap {

void SetupReadOnlyGrid(qv::DBGrid &grid)
{
    grid.setDataRowHeight(40);
    grid.setHeaderHeight(40);
    grid.setFooterVisible(true);
}

void FitColumnsToGridWidth(qv::DBGrid &grid)
{
    const QList<qv::DBGridColumn *> columns = grid.visibleColumns();
    int total = 0;
    for (const qv::DBGridColumn *c : columns)
        total += c->width();
    const QTableView *view = grid.view();
    const int room = view->viewport()->width();
    if (room <= 0 || total <= 0)
        return;
    grid.beginUpdate();
    int used = 0;
    for (int i = 0; i < columns.size(); ++i) {
        qv::DBGridColumn *c = columns.at(i);
        // The last column takes what the rounding left over.
        const int w
            = i + 1 == columns.size() ? room - used : int(qint64(c->width()) * room / total);
        c->setWidth(std::max(w, 4));
        used += w;
    }
    grid.endUpdate();
}

void ShowColumn(qv::DBGrid &grid, QStringView field, bool on)
{
    if (qv::DBGridColumn *c = grid.columnByFieldName(field)) {
        c->setVisible(on);
        c->setOffered(on);
    }
}

OpenedConnection::OpenedConnection(qv::SQLConnection &connection)
    : m_connection(connection)
{
    m_connection.open();
}

OpenedConnection::~OpenedConnection()
{
    m_connection.close();
}

int ScreenWidthOf(const QWidget *widget)
{
    const QScreen *s
        = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

} // namespace hesap
