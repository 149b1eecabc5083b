#pragma once

// The movements of one stock item for the signed-in account, read-only, as
// the server sends them.

#include <QDialog>

#include <memory>

class QPushButton;

namespace qv {
class DBGrid;
class Dataset;
class TableData;
} // namespace qv

class Thareket_stok : public QDialog
{
    Q_OBJECT
public:
    Thareket_stok(QWidget *owner, const qv::TableData &_data);
    ~Thareket_stok() override;

    std::unique_ptr<qv::Dataset> har;
    qv::DBGrid *cxGrid1;  // owned by the window
    QPushButton *Button1; // owned by the window

    void Button1Click();
};
