#pragma once

// What a page of the main window borrows from the window that hosts it. The
// main window owns the main connection and the login record and outlives
// every page; a page keeps a reference to its host and asks it each time,
// because the login record is made after the pages.

#include <QString>

#include <cstdint>
#include <memory>

class QDialog;
class QWidget;
class TSonucBilgisi;

namespace qv {
class SQLConnection;
class TableData;
} // namespace qv

class IPageHost
{
public:
    // The main connection `bagc`; pages clone it for their loads.
    virtual qv::SQLConnection &mainConnection() = 0;
    // The login record `sbilgi`; null before the login.
    virtual TSonucBilgisi *loginRecord() = 0;
    // Sets the caption of the tab that holds page.
    virtual void setPageCaption(QWidget *page, const QString &caption) = 0;
    // Runs a modal window; a test may take the running over.
    virtual int execModal(QDialog &dialog) = 0;
    // The screen width that grids compare with their narrow boundary.
    virtual int ScreenWidth() const = 0;

protected:
    ~IPageHost() = default;
};

// A page's list fetched on a pool thread on a connection clone; the table is
// for the UI thread to take.
struct ListLoadResult
{
    bool failed = true;
    int count = 0;
    std::shared_ptr<qv::TableData> table;
};

// At or below this width grids take their narrow layout: the stock list
// compares the window's outer width, the other grids the screen's.
inline constexpr int NarrowBoundary = 1152;

// The count form of tab captions: "0=Stok Listesi".
inline QString TabCountCaption(int count, const QString &name)
{
    return QString::number(count) + QLatin1Char('=') + name;
}
