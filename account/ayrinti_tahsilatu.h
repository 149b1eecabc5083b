#pragma once

// The collection detail of a statement row, with the card terminal's
// payment receipt as a PDF file when there is one.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;
class QPushButton;

namespace qv {
class DBGrid;
class Dataset;
class SQLConnection;
} // namespace qv

class Tayrinti_tahsilat : public QDialog
{
    Q_OBJECT
public:
    explicit Tayrinti_tahsilat(QWidget *owner = nullptr);
    ~Tayrinti_tahsilat() override;

    std::unique_ptr<qv::Dataset> TAH;
    // Set by the opener; the connection is borrowed.
    qv::SQLConnection *bagim = nullptr;
    int sirano = 0; // card terminal receipt number; 0 or less: none

    // Tahsilat and SanalposSiranoVer on one proxy over the main connection.
    // Returns the receipt number; 0 when the connection could not be opened
    // (the check has said so) or there is no receipt.
    int TahsilatAl(qv::SQLConnection &bagc, int IDNO);

    void EnIyile();
    void KapatClick();
    void Button2Click();
    // "PDF Al": fetches the receipt into the documents folder and opens it.
    void belgeyazClick();

    qv::DBGrid *cxGrid1;
    QPushButton *belgeyaz;
    QPushButton *Kapat;
    QPushButton *Button2;
};

// DocumentsFolder + "/sanalposodeme" + number + ".pdf".
QString ReceiptFilePath(int sirano);

// Writes the stream to the file only when its length is exactly the
// announced size; true when the file was written. A file that cannot be
// written is reported to the user; a short stream is not.
bool SaveReceipt(QIODevice *stream,
                 std::int64_t boy,
                 const QString &path,
                 QWidget *owner = nullptr);

// The collection window of a statement row, filled and shown modally.
void OpenCollectionDetail(QWidget *owner, qv::SQLConnection &bagc, int IDNO);
// The same window filled but not shown; nullptr when an error was shown.
std::unique_ptr<Tayrinti_tahsilat> PrepareCollectionDetail(QWidget *owner,
                                                           qv::SQLConnection &bagc,
                                                           int IDNO);
