#pragma once

// The salespeople's reports for a date range: the orders received, grouped
// by salesperson with subtotals, and the stock items sold.

#include <QDialog>

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class TSonucBilgisi;

namespace qv {
class DBGrid;
class Dataset;
class SQLConnection;
} // namespace qv

class Traporform : public QDialog
{
    Q_OBJECT
public:
    explicit Traporform(QWidget *owner = nullptr);
    ~Traporform() override;

    // Set by the opener: a connection of this window's own, and the login
    // record (borrowed).
    std::unique_ptr<qv::SQLConnection> bag;
    TSonucBilgisi *sbilgi = nullptr;

    std::unique_ptr<qv::Dataset> siparis;
    std::unique_ptr<qv::Dataset> stok;

    void FormCreate();
    void Button1Click();
    // Throw on a server error; a connection that cannot be opened stops them
    // after the check's own messages.
    void ReportOrdersReceived();
    void ReportStockSold();

    QLabel *Label1;
    QDateEdit *tarih1;
    QDateEdit *tarih2;
    QPushButton *Button1;
    QTabWidget *cxPageControl1;
    QWidget *tabsiparis;
    QWidget *tabstok;
    qv::DBGrid *cxGrid1;
    qv::DBGrid *cxGrid2;

private:
    void DefineDatasets();
    void DefineGrids();
};
