#pragma once

// Small pieces the account windows share: their grids' column tables, the
// read-only grid look, the plain open-and-close of the main connection.

#include <QString>

#include <initializer_list>

class QWidget;

namespace qv {
class DBGrid;
class SQLConnection;
} // namespace qv

namespace hesap {

// Read-only, 40-pixel rows and header, footer row.
void SetupReadOnlyGrid(qv::DBGrid &grid);

// Shows or hides a column and offers it in the customisation, or not.
void ShowColumn(qv::DBGrid &grid, QStringView field, bool on);

// Opens the connection without the retrying check and closes it again when
// it goes, also after an error.
class OpenedConnection
{
public:
    explicit OpenedConnection(qv::SQLConnection &connection);
    ~OpenedConnection();
    OpenedConnection(const OpenedConnection &) = delete;
    OpenedConnection &operator=(const OpenedConnection &) = delete;

private:
    qv::SQLConnection &m_connection;
};

// The width of the screen the widget is on.
int ScreenWidthOf(const QWidget *widget);

} // namespace hesap
