/*
 * Sets up the look shared by the order line grids and finds the screen a window is sized by, with
 * a fallback when no screen is known.
 */
#include "siparisgrid.h"

#include "dbgrid.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void SetupOrderLineGrid(qv::DBGrid &grid)
{
    grid.setDataRowHeight(40);
    grid.setHeaderHeight(40);
    grid.columnByFieldName(u"VERILISTARIHI")->setSummary(qv::SummaryKind::Count);
    grid.columnByFieldName(u"MIKTAR")->setSummary(qv::SummaryKind::Sum);
    grid.columnByFieldName(u"KALAN")->setSummary(qv::SummaryKind::Sum);
    grid.setFooterVisible(true);
}

QRect ScreenRect(const QWidget *window)
{
    const QScreen *screen
        = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the result is a 1024 by 768 rectangle at the origin.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}
