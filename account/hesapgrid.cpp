/*
 * Helpers shared by the account grids: a fixed read-only look with 40-pixel rows and header plus a
 * footer, a column toggle that quietly skips unknown field names, a guard that closes a connection
 * when it leaves scope, and the current screen's width.
 */
#include "hesapgrid.h"

#include "connection.h"
#include "dbgrid.h"

#include <QGuiApplication>
#include <QScreen>

namespace hesap {

void SetupReadOnlyGrid(qv::DBGrid &grid)
{
    grid.setDataRowHeight(40);
    grid.setHeaderHeight(40);
    grid.setFooterVisible(true);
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
    // Falls back to the primary screen, and gives 0 when there is no screen at all.
    return s ? s->geometry().width() : 0;
}

} // namespace hesap
