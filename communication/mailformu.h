#pragma once

// The mail window: a subject and a free text go to the server, which sends
// them on as an e-mail with the company details registered for this computer.

#include "machinefacts.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TSonucBilgisi;

namespace qv {
class SQLConnection;
}

// The lines of a memo's text: a final line break opens no further line.
QStringList MemoLines(const QString &text);

// The lines as one comma-separated text; a line holding a blank, a control
// character, a comma or a double quote is put in double quotes, its double
// quotes doubled.
QString CommaText(const QStringList &lines);

class Tmailform : public QDialog
{
    Q_OBJECT

public:
    // bag is only cloned; bilgi is copied. The machine identity comes from
    // facts.
    Tmailform(QWidget *owner,
              const TSonucBilgisi &bilgi,
              const qv::SQLConnection &bag,
              const MachineFacts &facts = systemMachineFacts());
    ~Tmailform() override;

    void Button2Click(); // "Gönder"
    void Button1Click(); // "Kapat"
    bool CheckMailInput();
    // Runs on a pool thread; touches no control. True when the mail went out.
    bool SendMail(const QString &subject, const QString &message);

    std::unique_ptr<qv::SQLConnection> con;
    std::unique_ptr<TSonucBilgisi> Bilgim;
    QString idsi; // the machine identifier the server knows the sender by

    QLabel *Label1;
    QLineEdit *baslik;
    QLabel *Label2;
    QPlainTextEdit *konu;
    QFrame *Panel1;
    QPushButton *Button2;
    QPushButton *Button1;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool sending() const;
};
