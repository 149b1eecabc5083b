/*
 * Shows the collection rows of one statement entry in a grid bound to TAH. When the server gives a
 * card terminal receipt number for the entry, a "PDF Al" button appears as well.
 * PrepareCollectionDetail fills the window through TahsilatAl and EnIyile. Only after that does it
 * hand over the connection and receipt number that belgeyazClick needs. That click downloads the
 * receipt PDF over the same connection into the documents folder and opens it.
 */
#include "ayrinti_tahsilatu.h"

#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "documents.h"
#include "excelexport.h"
#include "hesapgrid.h"
#include "machinefacts.h"
#include "messageseam.h"
#include "proxim.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// For example, sirano 42 gives DocumentsFolder() followed by "/sanalposodeme42.pdf". The same
// number always maps to the same file, so belgeyazClick removes any earlier copy before fetching.
QString ReceiptFilePath(int sirano)
{
    return DocumentsFolder() + QStringLiteral("/sanalposodeme") + QString::number(sirano)
           + QStringLiteral(".pdf");
}

bool SaveReceipt(QIODevice *stream, std::int64_t boy, const QString &path, QWidget *owner)
{
    // When DownloadStream returns no bytes, this returns false without writing anything.
    const std::optional<QByteArray> bytes = qv::DownloadStream(stream, boy);
    if (!bytes)
        return false;
    return qv::WriteDocument(path, *bytes, owner);
}

Tayrinti_tahsilat::Tayrinti_tahsilat(QWidget *owner)
    : QDialog(owner)
    , TAH(std::make_unique<qv::Dataset>())
{
    setObjectName(QStringLiteral("ayrinti_tahsilat"));
    setWindowTitle(QStringLiteral("Evrak Ayrıntı"));
    resize(1064, 529);

    cxGrid1 = new qv::DBGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->defineColumns({
        {u"Tarih", u"", 1, true},
        {u"Türü", u"", 1, true},
        {u"Cins", u"", 1, true},
        {u"EvrakNo", u"", 1, false},
        {u"Vade", u"", 1, true},
        {u"Tutar", u"", 1, true},
        {u"Kur", u"", 1, false, false},
        {u"KurTL", u"", 1, false, false},
        {u"Açıklama", u"", 1, true},
        {u"Döviz Tutar", u"", 1, false, false},
        {u"Ref", u"", 1, false},
        {u"Saat", u"", 1, false},
    });
    hesap::SetupReadOnlyGrid(*cxGrid1);
    cxGrid1->setDataset(TAH.get());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(cxGrid1, 1);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    root->addWidget(panel);

    belgeyaz = new QPushButton(QStringLiteral("PDF Al"), panel);
    belgeyaz->setObjectName(QStringLiteral("belgeyaz"));
    belgeyaz->setMinimumHeight(40);
    belgeyaz->setAutoDefault(false);
    belgeyaz->setVisible(false);
    row->addWidget(belgeyaz, 0, Qt::AlignTop);
    row->addStretch(1);

    auto *buttons = new QVBoxLayout;
    Kapat = new QPushButton(QStringLiteral("Kapat"), panel);
    Kapat->setObjectName(QStringLiteral("Kapat"));
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Kapat, Button2}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(40);
        buttons->addWidget(b);
    }
    row->addLayout(buttons);

    connect(belgeyaz, &QPushButton::clicked, this, &Tayrinti_tahsilat::belgeyazClick);
    connect(Kapat, &QPushButton::clicked, this, &Tayrinti_tahsilat::KapatClick);
    connect(Button2, &QPushButton::clicked, this, &Tayrinti_tahsilat::Button2Click);
}

Tayrinti_tahsilat::~Tayrinti_tahsilat()
{
    cxGrid1->detach();
}

// Both server calls run on one proxy while the connection is open, before the rows are copied. The
// copy uses the same switch-off, switch-on-on-failure pattern as elsewhere. The receipt number is
// returned even when the reader is null.
int Tayrinti_tahsilat::TahsilatAl(qv::SQLConnection &bagc, int IDNO)
{
    if (!qv::CheckConnection(bagc, true))
        return 0;
    qv::CloseAfter closing(bagc);
    TServerMethods1Client proxy(bagc.DBXConnection_());
    qv::TableReader *reader = proxy.Tahsilat(IDNO);
    const int receipt = proxy.SanalposSiranoVer(IDNO);
    TAH->disableControls();
    try {
        if (reader)
            qv::CopyReaderToDataset(*reader, *TAH);
    } catch (...) {
        TAH->enableControls();
        throw;
    }
    TAH->enableControls();
    return receipt;
}

void Tayrinti_tahsilat::EnIyile()
{
    qv::FormatFloatFields(*TAH);
    // The floats are formatted first, so the minimum widths fit the formatted text.
    cxGrid1->widenToMinimum();
}

void Tayrinti_tahsilat::KapatClick()
{
    close();
}

void Tayrinti_tahsilat::Button2Click()
{
    qv::ExportGridToExcel(*cxGrid1, this);
}

void Tayrinti_tahsilat::belgeyazClick()
{
    // bagim and sirano are set only by PrepareCollectionDetail, so a window created any other way
    // does nothing here.
    if (!bagim || sirano <= 0)
        return;
    if (qv::PrepareDocumentsFolder(this).isEmpty())
        return;
    const QString path = ReceiptFilePath(sirano);
    // An earlier file is removed first. That way the existence check at the end only finds a file
    // written by this fetch, never an old one.
    if (QFile::exists(path))
        QFile::remove(path);
    try {
        // A connection that fails to open is reported, and nothing is fetched.
        bagim->open();
    } catch (const std::exception &e) {
        qv::showDefaultError(e);
        return;
    }
    {
        // The inner scope closes the connection before the document is opened.
        qv::CloseAfter closing(*bagim);
        TServerMethods1Client proxy(bagim->DBXConnection_());
        try {
            std::int64_t boy = 0;
            QIODevice *stream = proxy.SAnalPosPdfVer(sirano, boy);
            // The stream, when there is one, is rewound before SaveReceipt reads it.
            if (stream)
                stream->seek(0);
            SaveReceipt(stream, boy, path, this);
        } catch (const std::exception &) {
            // A receipt that cannot be fetched leaves no file; nothing is said.
        }
    }
    // The document is opened only when SaveReceipt actually wrote the file.
    if (QFile::exists(path))
        qv::OpenDocument(path, this);
}

std::unique_ptr<Tayrinti_tahsilat> PrepareCollectionDetail(QWidget *owner,
                                                           qv::SQLConnection &bagc,
                                                           int IDNO)
{
    auto window = std::make_unique<Tayrinti_tahsilat>(owner);
    int receipt = 0;
    try {
        receipt = window->TahsilatAl(bagc, IDNO);
        window->EnIyile();
    } catch (const std::exception &e) {
        qv::showDefaultError(e);
        return nullptr;
    }
    // The button is shown only for a receipt number above 0. The connection and the number are
    // stored only after a successful fill. The window borrows bagc, so bagc must outlive it.
    window->belgeyaz->setVisible(receipt > 0);
    window->bagim = &bagc;
    window->sirano = receipt;
    return window;
}

void OpenCollectionDetail(QWidget *owner, qv::SQLConnection &bagc, int IDNO)
{
    if (auto window = PrepareCollectionDetail(owner, bagc, IDNO))
        window->exec();
}
