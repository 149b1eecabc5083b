/*
 * Runs the basket page: a grid over the sepet dataset whose SEC column holds check marks, a
 * selection bar, the order totals, and the send and Excel buttons. ssepetShow loads the account's
 * basket through a PageLoad. In that load, onStart clones the main connection and detaches the
 * grid, loader fetches the basket, and beforeAttach moves the fetched table into the dataset and
 * attaches the grid again. FinishBasketLoad then sets the tab caption, the totals and the column
 * widths. Marking a line changes SEC locally, sends the change to the server and recomputes the
 * totals from the marked rows only. Deleting and sending call the server on the main connection,
 * and the basket is then reloaded synchronously by LoadBasket.
 */
#include "sepetsayfasi.h"

#include "ONAYSIPU.h"
#include "baglantiu.h"
#include "beklesinu.h"
#include "checkconnection.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "excelexport.h"
#include "fonts.h"
#include "messagedialog.h"
#include "messageseam.h"
#include "orderlinecolumns.h"
#include "ordertotals.h"
#include "pagehost.h"
#include "proxim.h"
#include "statuspictures.h"
#include "uithread.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString BasketPageName = QStringLiteral("Sepet");

// Returns the dialog's result; No is the default, and callers compare the result with qv::mrYes.
int ask(const QString &question, QWidget *owner)
{
    return ShowMessageDialog(question,
                             int(qv::DialogKind::Question),
                             qv::buttonSet({qv::mbYes, qv::mbNo}),
                             qv::mbNo,
                             owner);
}

void inform(const QString &text, QWidget *owner)
{
    ShowMessageDialog(
        text, int(qv::DialogKind::Information), qv::buttonSet({qv::mbOK}), qv::mbOK, owner);
}

// The basket of an account, or null when the connection check failed (it
// has shown its messages then). Touches no window: the page load runs it on
// a pool thread.
std::shared_ptr<qv::TableData> fetchBasket(qv::SQLConnection &clone, std::int32_t carino)
{
    // A failed check returns null, so callers keep the rows they already have. A null reply from
    // the server becomes an empty table, so a fetch that passes the check always yields a table.
    if (!qv::CheckConnection(clone, true))
        return {};
    std::shared_ptr<qv::TableData> table;
    {
        // The proxy lives in its own block, so it is destroyed before the connection is closed.
        TServerMethods1Client proxy(clone.DBXConnection_());
        table = proxy.SepetVer2(carino);
    }
    clone.close();
    return table ? table : std::make_shared<qv::TableData>();
}

// Closes the connection whenever its scope is left, including when a server call throws.
struct CloseWhenDone
{
    qv::SQLConnection &connection;
    ~CloseWhenDone() { connection.close(); }
};

} // namespace

bool HasRows(const qv::Dataset &dataset)
{
    // An inactive dataset counts as having no rows.
    return dataset.active() && dataset.recordCount() > 0;
}

bool HasLinesToSend(const qv::Dataset &dataset)
{
    if (!HasRows(dataset))
        return false;
    // Without a SEC column, nothing counts as marked for sending.
    const int sec = dataset.fieldIndex(u"SEC");
    if (sec < 0)
        return false;
    for (std::size_t r = 0; r < dataset.recordCount(); ++r) {
        // Only a value of exactly 1 counts as marked.
        if (dataset.value(r, sec).toInt() == 1)
            return true;
    }
    return false;
}

TSepetSayfasi::TSepetSayfasi(IPageHost &host, QWidget *tab, QWidget *busyIndicator)
    : QWidget(tab)
    , sepet(std::make_unique<qv::Dataset>())
    , m_host(host)
    , m_tab(tab)
    , m_busyIndicator(busyIndicator)
{
    SaveDialog1.Filter = QStringLiteral("Excel|*.xls*");

    // The grid is added first; BuildBasketPage later appends the selection bar and the totals
    // panel through layout(), so this layout must be set before it runs.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    cxGrid2 = new qv::DBGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->view()->setObjectName(QStringLiteral("cxGridDBTableView1"));
    column->addWidget(cxGrid2);

    // Columns must exist before the columnByFieldName lookups below and in BuildBasketPage.
    DefineBasketColumns();
    setStatusPictures(*cxGrid2->columnByFieldName(u"DURUM"), BasketStatuses, BasketNullPicture);
    BuildBasketPage();

    cxGrid2->setDataset(sepet.get());
    cxGrid2->setHeaderHeight(40);
    cxGrid2->setDataRowHeight(60);
    connect(cxGrid2, &qv::DBGrid::resized, this, &TSepetSayfasi::cxGrid2Resize);
}

TSepetSayfasi::~TSepetSayfasi()
{
    // The grid reads the dataset until it goes, and it goes after the dataset.
    cxGrid2->detach();
}

void TSepetSayfasi::DefineBasketColumns()
{
    cxGrid2->defineColumns(orderLineColumns(OrderLineGrid::Basket));
}

void TSepetSayfasi::BuildBasketPage()
{
    qv::DBGrid &g = *cxGrid2;
    qv::DBGridColumn &sec = *g.columnByFieldName(u"SEC");
    // The SEC column shows check boxes, and filtering on it is turned off.
    sec.setCellKind(qv::CellKind::CheckBox);
    sec.setFiltering(false);
    g.columnByFieldName(u"INDIRIMYAZI")->setAlignment(Qt::AlignHCenter);
    // The footer shows a count of lines under the date column and sums of quantity and net amount,
    // the amount in the form 1,234.50.
    g.columnByFieldName(u"VERILISTARIHI")->setSummary(qv::SummaryKind::Count);
    g.columnByFieldName(u"MIKTAR")->setSummary(qv::SummaryKind::Sum);
    g.columnByFieldName(u"NETTUTAR")
        ->setSummary(qv::SummaryKind::Sum, QStringLiteral("#,###,##0.00"));
    g.setFooterVisible(true);
    g.setRowColors(Qt::white, QColor(239, 239, 239));
    g.setHeaderColors(Qt::black, Qt::white);
    g.setSelectionColors(QColor(210, 240, 249), Qt::black);
    g.view()->setFont(qv::tahoma(13, false));
    connect(&g, &qv::DBGrid::doubleClicked, this, &TSepetSayfasi::cxGridDBTableView1DblClick);
    // The view's key presses go through eventFilter so that Space can toggle marks.
    g.view()->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char *name, const QString &caption) {
        // A caption of "-" makes a separator, so Sil1 and N1 are separators that still carry
        // object names.
        QAction *a = caption == u"-" ? PopupMenu1->addSeparator() : PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Deitir1 = item("Deitir1", QStringLiteral("Satır Değiştir"));
    Sil1 = item("Sil1", QStringLiteral("-"));
    SatrSil1 = item("SatrSil1", QStringLiteral("Satır Sil"));
    N1 = item("N1", QStringLiteral("-"));
    HepsiniSil1 = item("HepsiniSil1", QStringLiteral("Hepsini Sil"));
    connect(Deitir1, &QAction::triggered, this, &TSepetSayfasi::Deitir1Click);
    connect(SatrSil1, &QAction::triggered, this, &TSepetSayfasi::SatrSil1Click);
    connect(HepsiniSil1, &QAction::triggered, this, &TSepetSayfasi::HepsiniSil1Click);
    g.setContextMenu(PopupMenu1);

    // --- the selection bar ---
    panelsec = new QWidget(this);
    panelsec->setObjectName(QStringLiteral("panelsec"));
    panelsec->setFixedHeight(41);
    auto *bar = new QHBoxLayout(panelsec);
    bar->setContentsMargins(4, 4, 4, 4);
    Button4 = new QPushButton(QStringLiteral("Hepsini Seç"), panelsec);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button5 = new QPushButton(QStringLiteral("Seçimleri Kaldır"), panelsec);
    Button5->setObjectName(QStringLiteral("Button5"));
    for (QPushButton *b : {Button4, Button5}) {
        b->setFixedWidth(150);
        bar->addWidget(b);
    }
    lbluyarbakiye = new QLabel(panelsec);
    lbluyarbakiye->setObjectName(QStringLiteral("lbluyarbakiye"));
    lbluyarbakiye->setFont(qv::tahoma(16, true));
    lbluyarbakiye->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette red = lbluyarbakiye->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lbluyarbakiye->setPalette(red);
    bar->addWidget(lbluyarbakiye, 1);
    connect(Button4, &QPushButton::clicked, this, &TSepetSayfasi::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TSepetSayfasi::Button5Click);

    // --- totals and buttons ---
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(131);
    auto *bottom = new QHBoxLayout(Panel4);
    bottom->setContentsMargins(4, 2, 4, 4);
    GroupBox1 = new QGroupBox(QStringLiteral("Mesaj"), Panel4);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *totals = new QGridLayout(GroupBox1);
    totals->setContentsMargins(8, 2, 8, 2);
    totals->setVerticalSpacing(0);
    totals->setColumnStretch(0, 1);
    const QColor text(88, 76, 67);
    // Each row puts a caption in column 1 and a right-aligned value in column 2; the stretch on
    // column 0 pushes both to the right. Only the value label is returned.
    const auto row = [&](const QString &caption, const char *name, int r, bool bold) {
        auto *c = new QLabel(caption, GroupBox1);
        auto *v = new QLabel(GroupBox1);
        v->setObjectName(QString::fromLatin1(name));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setMinimumWidth(140);
        for (QLabel *l : {c, v}) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, text);
            l->setPalette(p);
            QFont f = l->font();
            f.setBold(bold);
            l->setFont(f);
        }
        totals->addWidget(c, r, 1, Qt::AlignRight);
        totals->addWidget(v, r, 2);
        return v;
    };
    // The order of the five labels here must match the order passed to ShowOrderTotals in
    // ComputeBasketTotals.
    std::tie(aratoplaml, indiriml, nettutarl, vergil, geneltoplaml)
        = MakeOrderTotalsRows(row).asTuple();
    bottom->addWidget(GroupBox1, 1);

    auto *buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Gönder"), Panel4);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), Panel4);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2}) {
        b->setFocusPolicy(Qt::StrongFocus); // reached by Tab too
        b->setMinimumSize(150, 55);
        buttons->addWidget(b);
    }
    bottom->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TSepetSayfasi::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSepetSayfasi::Button2Click);

    // Both panels are added after the grid, so they sit below it.
    layout()->addWidget(panelsec);
    layout()->addWidget(Panel4);
    // This fills the total labels before any basket is loaded.
    ComputeBasketTotals();
}

void TSepetSayfasi::cxGrid2Resize()
{
    // A disabled grid keeps its widths until a later resize or the end of a load lays it out.
    if (cxGrid2->isEnabled())
        LayoutBasketGrid();
}

void TSepetSayfasi::LayoutBasketGrid()
{
    // Wider screens share the width by column weight, while narrower ones fit each column to its
    // content.
    if (m_host.ScreenWidth() > NarrowBoundary)
        qv::WeightedColumnWidths(*cxGrid2);
    else
        cxGrid2->bestFit();
}

bool TSepetSayfasi::basketLoading() const
{
    return m_basketLoad && m_basketLoad->running();
}

void TSepetSayfasi::ssepetShow()
{
    lbluyarbakiye->clear();
    // The PageLoad and its callbacks are made on the first show and reused by every later show.
    if (!m_basketLoad) {
        // Loads of the page never overlap, so one state serves them all.
        struct State
        {
            std::unique_ptr<qv::SQLConnection> clone;
            std::int32_t carino = 0;
            std::shared_ptr<qv::TableData> table;
        };
        auto st = std::make_shared<State>();
        m_basketLoad = new PageLoad(m_busyIndicator, cxGrid2, nullptr, nullptr, this);
        m_basketLoad->onStart = [this, st] {
            // A fresh clone and the current account number are taken at each start, so every load
            // follows the login record as it is then.
            st->clone = m_host.mainConnection().clone();
            st->carino = m_host.loginRecord()->CARINO();
            st->table.reset();
            // The dataset's controls are disabled and the grid is detached, so the grid does not
            // read rows while they are being replaced.
            sepet->disableControls();
            cxGrid2->detach();
            cxGrid2->beginUpdate();
        };
        // The check reports for itself; there is no failure for the page to add.
        m_basketLoad->loader = [st] {
            st->table = fetchBasket(*st->clone, st->carino);
            // The clone is released as soon as the fetch returns.
            st->clone.reset();
            return true;
        };
        m_basketLoad->beforeAttach = [this, st](bool) {
            // A null table means the check failed, and the old rows stay. The grid is still
            // re-enabled and attached, which undoes everything onStart did.
            if (st->table) {
                sepet->setData(std::move(*st->table));
                qv::FormatFloatFields(*sepet);
                st->table.reset();
            }
            sepet->enableControls();
            cxGrid2->setDataset(sepet.get());
            cxGrid2->endUpdate();
        };
        m_basketLoad->onCompleted = [this](bool) {
            FinishBasketLoad();
        };
    }
    // The balance warning is started before the load and runs independently of it.
    CariBakiyeUyariBak();
    m_basketLoad->start();
}

void TSepetSayfasi::SetCountCaption()
{
    // The count form of tab captions: "3=Sepet".
    m_host.setPageCaption(m_tab, TabCountCaption(int(sepet->recordCount()), BasketPageName));
}

void TSepetSayfasi::FinishBasketLoad()
{
    SetCountCaption();
    ComputeBasketTotals();
    // The widths follow the values: an amount of the new rows is not cut.
    LayoutBasketGrid();
}

void TSepetSayfasi::LoadBasket()
{
    // Unlike ssepetShow, this fetches on the calling thread. When the check fails, the rows,
    // totals and caption stay as they were.
    std::unique_ptr<qv::SQLConnection> clone = m_host.mainConnection().clone();
    std::shared_ptr<qv::TableData> table = fetchBasket(*clone, m_host.loginRecord()->CARINO());
    clone.reset();
    if (!table)
        return;
    sepet->setData(std::move(*table));
    qv::FormatFloatFields(*sepet);
    ComputeBasketTotals();
    SetCountCaption();
}

void TSepetSayfasi::ComputeBasketTotals()
{
    const int sec = sepet->fieldIndex(u"SEC");
    // Only rows whose SEC is 1 are summed; without a SEC column, no row is counted.
    const TSiparisToplami t = SumOrderLines(*sepet, [this, sec](std::size_t row) {
        return sec >= 0 && sepet->value(row, sec).toInt() == 1;
    });
    ShowOrderTotals({aratoplaml, indiriml, nettutarl, vergil, geneltoplaml}, t);
}

bool TSepetSayfasi::UpdateLineSelection(std::int32_t line, std::int32_t selection)
{
    try {
        // Each call uses its own clone of the main connection. A failed check or any
        // std::exception gives false.
        std::unique_ptr<qv::SQLConnection> clone = m_host.mainConnection().clone();
        if (!qv::CheckConnection(*clone, true))
            return false;
        {
            TServerMethods1Client proxy(clone->DBXConnection_());
            proxy.SepetSecimGuncelle(line, selection);
        }
        clone->close();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TSepetSayfasi::CariBakiyeUyariBak()
{
    // Best effort on a thread of its own: any failure leaves the label empty.
    // The thread hands its text over and ends; nothing waits for it, so the
    // label may be gone by then.
    auto clone = std::shared_ptr<qv::SQLConnection>(m_host.mainConnection().clone());
    // The clone and the account number are taken before the thread starts, so the worker touches
    // neither the host nor a widget until it hands over its text.
    const std::int32_t carino = m_host.loginRecord()->CARINO();
    QPointer<QLabel> label(lbluyarbakiye);
    RunDetached([clone, carino, label] {
        QString text;
        // On a failed check, the label keeps the empty text that ssepetShow gave it.
        if (!qv::CheckConnection(*clone, false))
            return;
        try {
            TServerMethods1Client proxy(clone->DBXConnection_());
            text = proxy.CariVadeGunGecmismiBul(carino);
        } catch (...) {
            text.clear();
        }
        clone->close();
        // The worker waits until the UI thread has run this; the QPointer is null when the label
        // has been destroyed in the meantime.
        qv::runOnUiThreadBlocking([label, text] {
            if (label)
                label->setText(text);
        });
    });
}

void TSepetSayfasi::cxGridDBTableView1DblClick()
{
    Deitir1Click();
}

void TSepetSayfasi::Deitir1Click()
{
    const int row = cxGrid2->focusedRow();
    // A focused row outside the dataset does nothing.
    if (row < 0 || std::size_t(row) >= sepet->recordCount())
        return;
    sepet->setRecNo(std::size_t(row));
    const std::int32_t sirano = sepet->asInteger(u"SIRANO");
    const int column = cxGrid2->focusedColumn();
    // The Seç column is recognized by its caption: a double click there toggles the mark, while
    // any other column asks for the line change with its SIRANO.
    const bool secColumn = column >= 0 && column < cxGrid2->columnCount()
                           && cxGrid2->column(column).caption() == u"Seç";
    if (!secColumn) {
        emit lineChangeRequested(sirano);
        return;
    }
    ToggleMark(row);
}

void TSepetSayfasi::ToggleMark(int row)
{
    if (row < 0 || std::size_t(row) >= sepet->recordCount())
        return;
    sepet->setRecNo(std::size_t(row));
    const std::int32_t sirano = sepet->asInteger(u"SIRANO");
    // Any non-zero SEC becomes 0, and 0 becomes 1.
    const std::int32_t mark = sepet->asInteger(u"SEC") == 0 ? 1 : 0;
    sepet->edit();
    sepet->setFieldValue(u"SEC", mark);
    sepet->post();
    // The server is told after the local value has been posted; the totals then follow the local
    // marks.
    UpdateLineSelection(sirano, mark);
    ComputeBasketTotals();
}

bool TSepetSayfasi::eventFilter(QObject *watched, QEvent *event)
{
    // Space marks the focused line, unless it belongs to a search being typed.
    if (watched == cxGrid2->view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Space only toggles when no modifier is held and no incremental search is being typed, so
        // a space typed into a search still reaches it.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier
            && cxGrid2->incrementalSearchText().isEmpty() && cxGrid2->focusedRow() >= 0) {
            ToggleMark(cxGrid2->focusedRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSepetSayfasi::SetAllMarks(std::int32_t mark)
{
    // Each row is marked locally and sent to the server with its own call; the totals are computed
    // once, after the last row.
    for (std::size_t r = 0; r < sepet->recordCount(); ++r) {
        sepet->setRecNo(r);
        const std::int32_t sirano = sepet->asInteger(u"SIRANO");
        sepet->edit();
        sepet->setFieldValue(u"SEC", mark);
        sepet->post();
        UpdateLineSelection(sirano, mark);
    }
    ComputeBasketTotals();
    // marksSet is emitted only after every row is marked and the totals are updated.
    emit marksSet();
}

void TSepetSayfasi::Button4Click()
{
    SetAllMarks(1);
}

void TSepetSayfasi::Button5Click()
{
    SetAllMarks(0);
}

void TSepetSayfasi::SatrSil1Click()
{
    const int row = cxGrid2->focusedRow();
    if (row < 0 || std::size_t(row) >= sepet->recordCount())
        return;
    sepet->setRecNo(std::size_t(row));
    const std::int32_t sirano = sepet->asInteger(u"SIRANO");
    // The line is described as BARKOD-STOKADI for the server, for example "8690123-Fren Balatası".
    const QString description
        = sepet->asString(u"BARKOD") + QLatin1Char('-') + sepet->asString(u"STOKADI");
    if (ask(QStringLiteral("Satırı silmek istiyor musunuz "), window()) != qv::mrYes)
        return;
    // The main connection is used here, not a clone, and CloseWhenDone closes it when the block
    // ends.
    qv::SQLConnection &bagc = m_host.mainConnection();
    if (!qv::CheckConnection(bagc, true))
        return;
    {
        CloseWhenDone closing{bagc};
        // A copy of the login record is made and moved into the call, so the host's record itself
        // is not handed over.
        auto copy = std::make_unique<TSonucBilgisi>();
        copy->Kopyala(*m_host.loginRecord());
        TServerMethods1Client proxy(bagc.DBXConnection_());
        proxy.SepetSatirSil(std::move(copy), sirano, description);
    }
    // The basket is reloaded before the user is told, so the grid no longer shows the deleted
    // line.
    LoadBasket();
    inform(QStringLiteral("Satır silindi !"), window());
}

void TSepetSayfasi::HepsiniSil1Click()
{
    // An empty or inactive basket asks nothing.
    if (!HasRows(*sepet))
        return;
    if (ask(QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "), window()) != qv::mrYes)
        return;
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->Kopyala(*m_host.loginRecord());
    qv::SQLConnection &bagc = m_host.mainConnection();
    if (!qv::CheckConnection(bagc, true))
        return;
    {
        CloseWhenDone closing{bagc};
        TServerMethods1Client proxy(bagc.DBXConnection_());
        proxy.SepetHepsiniSil(std::move(copy));
        // The message is shown while the connection is still open; it closes when the block ends.
        inform(QStringLiteral("Sepet Silindi !"), window());
    }
    LoadBasket();
}

void TSepetSayfasi::Button2Click()
{
    qv::ExportGridToExcel(*cxGrid2, window());
}

// --- sending ---

void TSepetSayfasi::Button1Click()
{
    // Sending needs at least one line whose SEC is 1.
    if (!HasLinesToSend(*sepet)) {
        ShowWarning(QStringLiteral("Gönderilecek Parça Yok "), window());
        return;
    }
    // The dialog is given the balance warning and the grand total exactly as the labels show them.
    std::unique_ptr<TONAYSIP> dialog(TONAYSIP::Ac(window(),
                                                  &m_host.mainConnection(),
                                                  lbluyarbakiye->text(),
                                                  m_host.loginRecord(),
                                                  geneltoplaml->text()));
    // Anything but Accepted sends nothing.
    if (m_host.execModal(*dialog) != QDialog::Accepted)
        return;
    // The dialog's KN, kt, message text and td become SendOrder's carrier, cargo type, message and
    // delivery kind.
    if (SendOrder(dialog->KN, dialog->kt, dialog->aciklamagir->toPlainText(), dialog->td)) {
        ShowMessageDialog(QStringLiteral("Siparişiniz Gönderildi !"),
                          int(qv::DialogKind::Information),
                          qv::buttonSet({qv::mbOK}),
                          qv::mbOK,
                          window());
        // After a successful send, the basket is read again from the server.
        LoadBasket();
    } else {
        ShowMessageDialog(QStringLiteral("Sipariş Göndermede Hata"),
                          int(qv::DialogKind::Error),
                          qv::buttonSet({qv::mbOK}),
                          qv::mbOK,
                          window());
    }
}

bool TSepetSayfasi::SendOrder(std::int32_t carrier,
                              std::int32_t cargoType,
                              const QString &message,
                              std::int32_t deliveryKind)
{
    TSonucBilgisi &sbilgi = *m_host.loginRecord();
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->Kopyala(sbilgi);
    qv::SQLConnection &bagc = m_host.mainConnection();
    // A failed check returns false, which the caller reports as a send error.
    if (!qv::CheckConnection(bagc, true))
        return false;
    CloseWhenDone closing{bagc};
    TServerMethods1Client proxy(bagc.DBXConnection_());
    // The arguments go in a different order from this method's parameters: the delivery kind comes
    // before the cargo type, and the carrier goes last.
    return proxy.SiparisKaydet(std::move(copy),
                               sbilgi.CARINO(),
                               deliveryKind,
                               cargoType,
                               message,
                               sbilgi.Sirano(),
                               carrier);
}
