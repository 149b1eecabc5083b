/*
 * Implements the mail dialog and two text helpers. Gönder checks the subject and the text, then
 * turns the text into one comma-separated line with MemoLines and CommaText. It runs SendMail on a
 * background task. SendMail looks up this machine's account on the server and passes its details,
 * the subject and the text to MailGonserCariNormal. While a send runs, Button2 is disabled, and
 * that disabled state is the only sending flag. Kapat, Escape and window closes are refused until
 * the completion callback enables the button again.
 */
#include "mailformu.h"

#include "baglantiu.h"
#include "beklesinu.h"
#include "checkconnection.h"
#include "connection.h"
#include "machinefacts.h"
#include "messagedialog.h"
#include "messageseam.h"
#include "mobilstokunit.h"
#include "proxim.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Each line-break form a memo can hold is turned into LF: CRLF first, so it does not count twice,
// then lone CR and the two Unicode separators. Example: a\r\nb\n becomes a\nb\n and splits into a,
// b and an empty last item, which is dropped. An empty text gives no lines, and a text of just \n
// gives one empty line.
QStringList MemoLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

// A line is quoted when any character is at or below U+0020 (space and control characters) or is a
// comma or a double quote, and double quotes inside it are doubled. Example: the lines ab, a b and
// x"y give ab,"a b","x""y". An empty line stays unquoted and becomes an empty field between
// commas. No lines give an empty text.
QString CommaText(const QStringList &lines)
{
    QStringList parts;
    parts.reserve(lines.size());
    for (const QString &line : lines) {
        bool quote = false;
        for (const QChar c : line) {
            if (c.unicode() <= 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"')) {
                quote = true;
                break;
            }
        }
        if (quote) {
            QString inner = line;
            inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts.append(QLatin1Char('"') + inner + QLatin1Char('"'));
        } else {
            parts.append(line);
        }
    }
    return parts.join(QLatin1Char(','));
}

Tmailform::Tmailform(QWidget *owner,
                     const TSonucBilgisi &bilgi,
                     const qv::SQLConnection &bag,
                     const MachineFacts &facts)
    : QDialog(owner)
    , con(bag.clone())
    , Bilgim(std::make_unique<TSonucBilgisi>())
    , idsi(MachineId(facts))
{
    // Bilgim gets its own copy, so the caller's object may go once the constructor returns.
    Bilgim->Kopyala(bilgi);
    setObjectName(QStringLiteral("mailform"));
    setWindowTitle(QStringLiteral("Mail Gönder"));
    resize(560, 420);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Konu:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    baslik = new QLineEdit(this);
    baslik->setObjectName(QStringLiteral("baslik"));
    Label2 = new QLabel(QStringLiteral("Mail:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    konu = new QPlainTextEdit(this);
    konu->setObjectName(QStringLiteral("konu"));
    // The buddies tie each label to its edit for mnemonics and accessibility.
    Label1->setBuddy(baslik);
    Label2->setBuddy(konu);
    // Both scroll bars, so a line stays one line as the user typed it.
    konu->setLineWrapMode(QPlainTextEdit::NoWrap);
    konu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    konu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(baslik, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(konu, 1, 1);
    grid->setRowStretch(1, 1);
    layout->addLayout(grid, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QHBoxLayout(Panel1);
    Button2 = new QPushButton(QStringLiteral("Gönder"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Kapat"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton *b : {Button2, Button1}) {
        // Enter in the subject must not send the mail.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    panelLayout->addWidget(Button2);
    panelLayout->addStretch(1);
    panelLayout->addWidget(Button1);
    layout->addWidget(Panel1);

    connect(Button2, &QPushButton::clicked, this, &Tmailform::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &Tmailform::Button1Click);

    // Tab runs subject, text, Gönder, Kapat, and the focus starts in the subject.
    setTabOrder(baslik, konu);
    setTabOrder(konu, Button2);
    setTabOrder(Button2, Button1);
    baslik->setFocus();
}

Tmailform::~Tmailform() = default;

// A disabled Gönder means a send is in flight. Button2Click disables it before starting, and only
// the completion callback enables it again.
bool Tmailform::sending() const
{
    return !Button2->isEnabled();
}

// The subject is checked first, then the text, each after trimming. The first empty one gets
// focus, selection and a warning, and false stops the send.
bool Tmailform::CheckMailInput()
{
    const qv::DialogButtons ok = qv::buttonSet({qv::mbOK});
    if (baslik->text().trimmed().isEmpty()) {
        baslik->selectAll();
        baslik->setFocus();
        ShowMessageDialog(QStringLiteral("Lütfen Başlık Giriniz !"),
                          int(qv::DialogKind::Warning),
                          ok,
                          qv::mbOK,
                          this);
        return false;
    }
    if (konu->toPlainText().trimmed().isEmpty()) {
        konu->selectAll();
        konu->setFocus();
        ShowMessageDialog(QStringLiteral("Lütfen Konu Giriniz !"),
                          int(qv::DialogKind::Warning),
                          ok,
                          qv::mbOK,
                          this);
        return false;
    }
    return true;
}

// Runs off the GUI thread, so it reports failure only through its return value. Any exception is
// caught here and becomes the generic error message in Button2Click.
bool Tmailform::SendMail(const QString &subject, const QString &message)
{
    if (!qv::CheckConnection(*con, true))
        return false;
    try {
        TMobilCariBilgisi cari; // stays empty when the server knows no account
        {
            // Each server call gets its own proxy on the same connection, and the first proxy is
            // gone before the second is made.
            TServerMethods1Client proxy(con->DBXConnection_());
            // When no account is found, cari keeps its default fields and those are sent.
            if (const TMobilCariBilgisi *answer = proxy.MobilCariBilgisiGetir(0, idsi))
                cari.Kopyala(*answer);
        }
        {
            TServerMethods1Client proxy(con->DBXConnection_());
            // The account fields go in the same order as in the password request. An empty value
            // takes the slot where that request passes kargoambar, and the joined text comes last.
            proxy.MailGonserCariNormal(idsi,
                                       subject,
                                       cari.CARIADI(),
                                       cari.ADRES1(),
                                       cari.ADRES2(),
                                       cari.ILCE(),
                                       cari.SEHIR(),
                                       cari.TEL1(),
                                       cari.FAX1(),
                                       cari.VERGIDAIRESI(),
                                       cari.VERGINO(),
                                       cari.YETKILI(),
                                       cari.KULLANICIADI(),
                                       cari.SIFRE(),
                                       cari.MAIL(),
                                       QString(),
                                       message);
        }
    } catch (...) {
        con->close();
        return false;
    }
    // The connection is closed on both outcomes.
    con->close();
    return true;
}

void Tmailform::Button2Click()
{
    // A click during a send, or with invalid input, does nothing.
    if (sending() || !CheckMailInput())
        return;
    Button2->setEnabled(false);

    // The texts are read here; the background touches no control.
    const QString subject = baslik->text();
    // Example: a text with the two lines Hello and a, b is sent as Hello,"a, b".
    const QString message = CommaText(MemoLines(konu->toPlainText()));
    // The flag is shared so the background task and the completion callback see the same value. It
    // starts true, so a task that never sets it counts as failed.
    auto failed = std::make_shared<bool>(true);
    // The second lambda shows the outcome and only then enables Gönder again, which ends the
    // sending state.
    Async([this, failed, subject, message] {
        *failed = !SendMail(subject, message);
    })->Await(this, [this, failed] {
        const qv::DialogButtons ok = qv::buttonSet({qv::mbOK});
        if (*failed)
            ShowMessageDialog(QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"),
                              int(qv::DialogKind::Error),
                              ok,
                              qv::mbOK,
                              this);
        else
            ShowMessageDialog(QStringLiteral("Mail Gönderildi !"),
                              int(qv::DialogKind::Information),
                              ok,
                              qv::mbOK,
                              this);
        Button2->setEnabled(true);
    });
}

// Does nothing during a send. Otherwise close() goes through closeEvent.
void Tmailform::Button1Click()
{
    if (!sending())
        close();
}

// QDialog routes Escape here too, so Escape is also ignored while sending.
void Tmailform::reject()
{
    // The send runs on this window's connection; the window must outlive it.
    if (!sending())
        QDialog::reject();
}

// Window-manager closes and close() calls are refused while sending by ignoring the event.
void Tmailform::closeEvent(QCloseEvent *event)
{
    if (sending()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
