// Builds each window of the client that exists, fills it with a few demo
// rows and grabs it to a PNG file, without a display (offscreen platform).
// The pages and windows that show the account's lists are filled from a
// development server started in this process on a temporary database, under
// a Turkish locale.
//
//   qv-renderwindows <output folder>

#include "Unit1.h"
#include "girisformu.h"

#include "ayrinti_faturau.h"
#include "ayrinti_siparisu.h"
#include "ayrinti_tahsilatu.h"
#include "baglantiu.h"
#include "cariekstre.h"
#include "connection.h"
#include "dataset.h"
#include "dbgrid.h"
#include "devserver.h"
#include "excelexport.h"
#include "exitseam.h"
#include "fonts.h"
#include "hareket_stoku.h"
#include "loginrecord.h"
#include "messagedialog.h"
#include "messageseam.h"
#include "proxim.h"
#include "quickorderpage.h"
#include "raporformu.h"
#include "savedlists.h"
#include "savedlistsdialog.h"
#include "seccariu.h"
#include "theme.h"
#include "translations.h"
#include "tumsiparislerU.h"

#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <functional>

namespace {

// Fills the stock dataset with six fixed rows over 17 fields, then formats its float fields; the
// rows are the same on every run, so the main window grabs always show the same data.
void fillDemoStock(qv::Dataset &stok)
{
    qv::TableData t;
    using qv::FieldType;
    // The order of this array is the column order, and the row lambda's appendRow list must give
    // one value per entry in this same order.
    const std::pair<const char *, FieldType> fields[] = {
        {"DURUM", FieldType::Integer},
        {"OEM1", FieldType::String},
        {"BARKOD", FieldType::String},
        {"ADI", FieldType::String},
        {"STOK_STOKNO", FieldType::Integer},
        {"RESIM", FieldType::Integer},
        {"MARKA", FieldType::String},
        {"MODEL", FieldType::String},
        {"OZELKOD", FieldType::String},
        {"LISTEFIYAT1", FieldType::Float},
        {"KAMPFIYAT", FieldType::Float},
        {"Y", FieldType::Integer},
        {"K", FieldType::Integer},
        {"INDIRIMYAZI", FieldType::String},
        {"NETFIYAT", FieldType::Float},
        {"KDVDAHIL", FieldType::Float},
        {"IND1", FieldType::Float},
    };
    for (const auto &[name, type] : fields)
        t.addField({QString::fromLatin1(name), type, 0});
    // Takes only the varying values and derives the rest: RESIM is always 1, Y always 0, K is 1
    // only when the campaign price is above zero, KDVDAHIL is net times 1.2, and IND1 is always
    // 25.0.
    const auto row = [&t](int durum,
                          const char *oem,
                          const char *barkod,
                          const QString &adi,
                          int no,
                          const char *marka,
                          const QString &model,
                          const char *ozel,
                          double liste,
                          double kamp,
                          const char *ind,
                          double net) {
        // Seventeen values, matching the field array one for one; the brand goes through fromUtf8
        // because names such as MARTAŞ and FİLTRON carry non-ASCII bytes.
        t.appendRow({durum,
                     QString::fromLatin1(oem),
                     QString::fromLatin1(barkod),
                     adi,
                     no,
                     1,
                     QString::fromUtf8(marka),
                     model,
                     QString::fromLatin1(ozel),
                     liste,
                     kamp,
                     0,
                     kamp > 0 ? 1 : 0,
                     QString::fromLatin1(ind),
                     net,
                     net * 1.2,
                     25.0});
    };
    // Campaign price 0, so K is 0; KDVDAHIL comes out as 978.75 × 1.2 = 1174.5.
    row(1,
        "7700274177",
        "QV-10231",
        QStringLiteral("FREN BALATASI ÖN TAKIM"),
        10231,
        "BREVA",
        QStringLiteral("CLIO IV 1.5 DCI"),
        "A1",
        1450.0,
        0,
        "25+10",
        978.75);
    // Campaign price 1990.0 is above zero, so this row gets K = 1.
    row(3,
        "1K0698151",
        "QV-10877",
        QStringLiteral("FREN DİSKİ ÖN HAVALI 288MM"),
        10877,
        "BREVA",
        QStringLiteral("GOLF VII 1.6 TDI"),
        "A1",
        2210.5,
        1990.0,
        "25+5",
        1575.38);
    row(2,
        "55188055",
        "QV-20411",
        QStringLiteral("DEBRİYAJ SETİ BASKI+DİSK+RULMAN"),
        20411,
        "KORTEKS",
        QStringLiteral("DOBLO 1.3 MULTIJET"),
        "B2",
        6890.0,
        0,
        "20",
        5512.0);
    row(0,
        "6Q0407151",
        "QV-30552",
        QStringLiteral("SALINCAK ALT SOL"),
        30552,
        "MARTAŞ",
        QStringLiteral("POLO 1.4"),
        "C",
        980.0,
        0,
        "25",
        735.0);
    row(4,
        "8200768913",
        "QV-41007",
        QStringLiteral("TRİGER SETİ DEVİRDAİMLİ"),
        41007,
        "BREVA",
        QStringLiteral("MEGANE III 1.5 DCI"),
        "A1",
        4375.25,
        3990.0,
        "25+10+5",
        2805.46);
    row(1,
        "04E115561H",
        "QV-52290",
        QStringLiteral("YAĞ FİLTRESİ"),
        52290,
        "FİLTRON",
        QStringLiteral("OCTAVIA III 1.4 TSI"),
        "D",
        185.9,
        0,
        "30",
        130.13);
    // The table is moved into the dataset, so t must not be used after this line.
    stok.setData(std::move(t));
    // Runs after setData because it formats the fields the dataset now holds.
    qv::FormatFloatFields(stok);
}

// Grabs the widget as it is drawn now; on failure it reports to stderr, on success it prints the
// path and pixel size, and the bool lets callers combine results with &=.
bool save(QWidget &w, const QString &path)
{
    const QPixmap pm = w.grab();
    if (!pm.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), pm.width(), pm.height());
    return true;
}

// With outerWidth false, width is the form's client width; with true, width is treated as the
// outer window width and the frame is taken off it before resizing.
bool renderMainWindow(const QString &path, int width, int height, bool outerWidth)
{
    // The form is built, grabbed and hidden within this call, so each call starts from a fresh
    // window.
    TForm1 form;
    form.ApplyTitles();
    form.SetWebSiteCaption();
    form.kullanicilbl->setText(QStringLiteral("DEMO KULLANICI"));
    form.cariadilbl->setText(QStringLiteral("ÖRNEK OTO YEDEK PARÇA LTD. ŞTİ."));
    form.saticilbl->setText(
        QStringLiteral("Ayşe Yılmaz Telefonu: 0212 555 01 02 email: ayse@quorvel.com.tr"));
    fillDemoStock(*form.stok);
    // The first tab's caption shows the row count just filled, six here.
    form.sPageControl1->setTabText(
        0, TabCountCaption(int(form.stok->recordCount()), QStringLiteral("Stok Listesi")));
    form.setScreenWidth(width);
    form.show();
    QApplication::processEvents();
    // The design width is the client area; the narrow check is the outer width.
    if (outerWidth) {
        // The frame width is known only after the window is shown; for example, a 16-pixel frame
        // turns a 1152 outer width into a 1136 client width.
        const int frame = form.frameGeometry().width() - form.width();
        form.resize(width - frame, height);
    } else {
        form.resize(width, height);
    }
    QApplication::processEvents();
    form.LayoutStockGrid(); // the size settles after the first show
    QApplication::processEvents();
    const bool ok = save(form, path);
    form.hide();
    return ok;
}

// ShowMessageDialog hands its box to the inspector; the inspector shows and grabs it, then closes
// it with a zero-delay timer so the reject runs from the event loop once the inspector has
// returned.
bool renderMessageDialog(const QString &path)
{
    bool ok = false;
    // Sets the point size of boxes shown through the message seam; it is not reset afterwards.
    qv::MessageSeam::setFontPointSize(15);
    qv::MessageSeam::setInspector([&](QMessageBox *box) {
        box->show();
        QApplication::processEvents();
        ok = save(*box, path);
        // The box is the timer's context object, so the reject is dropped if the box is already
        // gone.
        QTimer::singleShot(0, box, [box] { box->reject(); });
    });
    ShowMessageDialog(QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"),
                      int(qv::DialogKind::Question),
                      qv::buttonSet({qv::mbYes, qv::mbNo}),
                      qv::mbYes);
    // The inspector captures the local ok and path by reference, so it must be cleared before they
    // go out of scope.
    qv::MessageSeam::setInspector(nullptr);
    return ok;
}

// Same pattern as the message dialog, except the file dialog is rejected directly inside the
// inspector.
bool renderSaveDialog(const QString &path)
{
    bool ok = false;
    qv::SaveDialogSeam::setInspector([&](QFileDialog *dialog) {
        dialog->resize(760, 480);
        QApplication::processEvents();
        ok = save(*dialog, path);
        dialog->reject();
    });
    // No parent is given; the filter allows Excel files and the proposed file is Sepet.xlsx in the
    // home folder.
    qv::SaveDialogSeam::getSaveFileName(nullptr,
                                        QStringLiteral("Excel|*.xls*"),
                                        QDir::home().filePath(QStringLiteral("Sepet.xlsx")),
                                        QStringLiteral("xlsx"));
    qv::SaveDialogSeam::setInspector(nullptr);
    return ok;
}

// The login window needs no server; it is grabbed as it first shows.
bool renderLoginWindow(const QString &path)
{
    Tgirisform login(nullptr);
    login.show();
    QApplication::processEvents();
    const bool ok = save(login, path);
    login.hide();
    return ok;
}

// --- the windows over a development server ---

bool waitUntil(const std::function<bool()> &done)
{
    // Polls done in 20 ms event-loop slices for at most 60 seconds; the final done() call makes a
    // timeout return false.
    QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Only sets the connection parameters; each caller opens the connection later or leaves that to
// the code it hands the connection to.
void pointAt(qv::SQLConnection &c, std::uint16_t port)
{
    c.params()[QStringLiteral("HostName")] = QStringLiteral("127.0.0.1");
    c.params()[QStringLiteral("Port")] = QString::number(port);
}

// The temporary connection lives only for the read; the caller owns the returned record.
std::unique_ptr<TSonucBilgisi> loginRecord(std::uint16_t port, const QString &machineId)
{
    qv::SQLConnection c;
    pointAt(c, port);
    auto record = std::make_unique<TSonucBilgisi>();
    ReadLoginRecord(c, machineId, *record);
    return record;
}

// A secondary window at the size its opener gives it, grabbed.
bool saveWindow(QWidget &w, const QString &path)
{
    // Shows the window at whatever size its opener gave it and runs two rounds of events before
    // the grab.
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
    const bool ok = save(w, path);
    w.hide();
    return ok;
}

// Everything from here runs against a server the function starts itself, and the locale and
// terminate handler it changes are set back just before the server is stopped.
bool renderOnServer(const QString &out)
{
    QTemporaryDir dir;
    qv::DevServerOptions options;
    // Port 0 asks for any free port; server.port() after start gives the one actually used.
    options.port = 0;
    options.database.path = dir.filePath(QStringLiteral("render.db"));
    options.database.stockCount = 300;
    qv::DevServer server(options);
    server.start();
    const std::uint16_t port = server.port();
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Replaced with a handler that ignores its argument for the whole server run; set back to
    // nullptr near the end.
    qv::setTerminateHandler([](int) {});
    bool ok = true;

    TForm1 form;
    // The dealer's login record is read before the form's connection is pointed at the server, and
    // the form shows the data of that login.
    form.sbilgi = loginRecord(port, QStringLiteral("DEMO-BAYI-0001"));
    pointAt(*form.bagc, port);
    form.setScreenWidth(1600);
    form.resize(1350, 700);
    form.show();
    QApplication::processEvents();
    // The form counts as settled only when none of its six background loads is running.
    const auto idle = [&form] {
        return waitUntil([&form] {
            return !form.stockSearchRunning() && !form.basketLoading() && !form.newItemsLoading()
                   && !form.campaignItemsLoading() && !form.previousOrdersLoading()
                   && !form.statementLoading();
        });
    };
    auto *search = form.findChild<QLineEdit *>(QStringLiteral("araedit"));
    search->setText(QStringLiteral("FREN"));
    QChar enter(u'\r');
    // A carriage return passed to the key handler starts the search for the text just set, as
    // pressing Enter would.
    form.araeditKeyPress(enter);
    idle();
    ok &= save(form, out + QStringLiteral("/stocklist.png"));
    // Each tab is switched to and waited on before the whole form is grabbed, so every page shows
    // its own loaded data.
    const std::pair<QWidget *, const char *> tabs[] = {
        {form.ssepet, "basket"},
        {form.sonceki, "previousorders"},
        {form.sccariekstre, "statement"},
        {form.syeniler, "newitems"},
        {form.skampanyali, "campaignitems"},
    };
    for (const auto &[page, name] : tabs) {
        form.sPageControl1->setCurrentWidget(page);
        idle();
        ok &= save(form, out + QStringLiteral("/%1.png").arg(QLatin1String(name)));
    }

    // The quick order with a pasted list: found lines, one not found, one
    // with a quantity no basket takes.
    {
        // The stock dataset at this point holds the results of the FREN search.
        form.sPageControl1->setCurrentWidget(form.shizlisiparis);
        auto *quick = form.findChild<QuickOrderPage *>();
        const qv::Dataset &found = *form.stok;
        QString list = QStringLiteral("Parça No\tMiktar\n");
        // Up to seven barcodes, with quantities r % 4 + 1, which gives 1, 2, 3, 4, 1, 2, 3.
        for (std::size_t r = 0; r < std::min<std::size_t>(7, found.recordCount()); ++r)
            list += found.value(r, found.fieldIndex(u"BARKOD")).toString()
                    + QStringLiteral("\t%1\n").arg(r % 4 + 1);
        // A code the server will not find, so one line ends up not found.
        list += QStringLiteral("QZ-9999-X\t2\n");
        // Row 8 gets the quantity 2,5, written with a Turkish decimal comma, and is added only
        // when the search returned more than eight rows.
        if (found.recordCount() > 8)
            list += found.value(8, found.fieldIndex(u"BARKOD")).toString()
                    + QStringLiteral("\t2,5\n");
        quick->PasteText(list);
        // PasteText works in the background, so the grab waits until the page is no longer busy.
        waitUntil([quick] { return !quick->busy(); });
        ok &= save(form, out + QStringLiteral("/quickorder.png"));

        // A part number three items share, as its pick list shows them.
        QList<std::int32_t> shared;
        // Stock numbers of the first three found rows, or fewer if the search returned fewer.
        for (std::size_t r = 0; r < std::min<std::size_t>(3, found.recordCount()); ++r)
            shared.append(found.value(r, found.fieldIndex(u"STOK_STOKNO")).toInt());
        // Adds a line by hand and marks it Ambiguous with those items as its choices, so the pick
        // list has several entries for one code.
        const int id = quick->model()->addLine({QStringLiteral("0 986 494 294"), 1, {}, 0});
        quick->model()->updateLine(id, [&](QuickOrderLine &l) {
            l.state = QuickLineState::Ambiguous;
            l.choices = ItemsWithStockNumbers(found.data(), shared);
            for (QuickOrderItem &item : l.choices)
                item.matchedCode = QStringLiteral("0 986 494 294");
        });
        // The pick list is grabbed only when ShowPickList reports that it opened.
        if (quick->ShowPickList(id)) {
            QApplication::processEvents();
            ok &= save(*quick->pickList(), out + QStringLiteral("/quickorder-picklist.png"));
            quick->pickList()->hide();
        }

        // "Listelerim" with two lists of the dealer.
        SavedLists store(dir.filePath(QStringLiteral("listelerim.sqlite")));
        const SavedListOwner owner{QStringLiteral("bayi1@example.com.tr"), form.sbilgi->CARINO()};
        store.save(owner, QStringLiteral("Haftalık balata"), {{QStringLiteral("W 712/75"), 4, {}}});
        store.save(owner,
                   QStringLiteral("Servis stoku"),
                   {{QStringLiteral("0986494294"), 2, {}}, {QStringLiteral("OC 90"), 6, {}}});
        SavedListsDialog lists(store, owner.user, owner.carino, &form);
        ok &= saveWindow(lists, out + QStringLiteral("/savedlists.png"));
    }

    // The documents of the statement's first invoice and first collection.
    const qv::Dataset &ekstre = *form.EKSTRE;
    int invoice = 0;
    int collection = 0;
    for (std::size_t r = 0; r < ekstre.recordCount(); ++r) {
        const QString kind = ekstre.value(r, ekstre.fieldIndex(u"TURADI")).toString();
        const int idno = ekstre.value(r, ekstre.fieldIndex(u"IDNO")).toInt();
        if (!invoice && StatementEntryKind(kind) == 2)
            invoice = idno;
        if (!collection && StatementEntryKind(kind) == 1)
            collection = idno;
    }
    // Each detail window is grabbed only when its Prepare call returns one.
    if (auto w = PrepareInvoiceDetail(&form, *form.bagc, *form.sbilgi, invoice)) {
        ok &= saveWindow(*w, out + QStringLiteral("/invoice.png"));
    }
    if (auto w = PrepareCollectionDetail(&form, *form.bagc, collection))
        ok &= saveWindow(*w, out + QStringLiteral("/collection.png"));

    const qv::Dataset &onceki = *form.ONCEKILER;
    // Skipped when the dealer has no previous orders; otherwise the first order's lines and footer
    // are loaded, and SepetHesapla runs after both loads.
    if (!onceki.isEmpty()) {
        Tayrinti_siparis w(&form);
        const int idno = onceki.value(0, onceki.fieldIndex(u"IDNO")).toInt();
        LoadOrderLines(*form.bagc, *form.sbilgi, *w.sepet, idno);
        LoadOrderFooter(*form.bagc, *w.asagi, idno);
        w.SepetHesapla();
        ok &= saveWindow(w, out + QStringLiteral("/orderdetail.png"));
    }
    {
        // The all-orders window gets its own copy of the login record and a cloned connection, not
        // the form's own objects.
        Ttumsiparisler w(&form);
        w.bilgi = std::make_unique<TSonucBilgisi>();
        w.bilgi->Kopyala(*form.sbilgi);
        w.bagim = form.bagc->clone();
        w.Getir();
        w.Goster();
        ok &= saveWindow(w, out + QStringLiteral("/allorders.png"));
    }
    const qv::Dataset &stok = *form.stok;
    // Opens a fresh connection for each stock row and grabs the first item whose movements have
    // more than one row; when no item qualifies, no movements image is written and ok is left as
    // it was.
    for (std::size_t r = 0; r < stok.recordCount(); ++r) {
        qv::SQLConnection c;
        pointAt(c, port);
        c.open();
        TServerMethods1Client proxy(c.DBXConnection_());
        const auto moves = proxy.StokHareketVer(
            form.sbilgi->CARINO(), stok.value(r, stok.fieldIndex(u"STOK_STOKNO")).toInt());
        if (moves && moves->rowCount() > 1) {
            Thareket_stok w(&form, *moves);
            ok &= saveWindow(w, out + QStringLiteral("/stockmovements.png"));
            break;
        }
    }
    form.hide();

    // The salesperson's windows.
    auto satici = loginRecord(port, QStringLiteral("DEMO-SATICI-0003"));
    qv::SQLConnection bag;
    pointAt(bag, port);
    {
        Tseccari w;
        w.bag = &bag;
        w.bilgim = satici.get();
        w.SepetSayisiYaz();
        w.TusSonuclari();
        w.SearchCustomers();
        ok &= saveWindow(w, out + QStringLiteral("/customers.png"));
    }
    {
        Traporform w;
        w.bag = bag.clone();
        w.sbilgi = satici.get();
        // A fixed twelve-month range, so the report grab does not depend on the day it runs.
        w.tarih1->setDate(QDate(2024, 7, 1));
        w.tarih2->setDate(QDate(2025, 6, 30));
        // Clears any maximized or minimized state so the resize below takes effect.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1350, 700);
        w.Button1Click();
        ok &= saveWindow(w, out + QStringLiteral("/reports.png"));
        // The expanded grab is made only if the grid is found by that object name.
        if (auto *grid = w.findChild<qv::DBGrid *>(QStringLiteral("cxGrid1"))) {
            grid->expandAll();
            ok &= saveWindow(w, out + QStringLiteral("/reports-expanded.png"));
        }
    }
    // Restored in reverse order of setup, and the server is stopped last, after every window that
    // used it is gone.
    qv::setTerminateHandler(nullptr);
    QLocale::setDefault(QLocale::c());
    server.stop();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // The windows as on a desktop of 1600 x 900, not the platform's small
    // default screen: the detail windows take their size from the screen.
    QTemporaryDir screens;
    // The screen file is used only when the platform is unset or offscreen, and the variable must
    // be set before QApplication is built, because the platform is chosen during that
    // construction.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == u"offscreen") {
        QFile config(screens.filePath(QStringLiteral("screens.json")));
        if (config.open(QIODevice::WriteOnly))
            config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600,
                "height": 900}]})");
        // The temporary folder lives for all of main, so the file stays in place for as long as
        // the platform may read it.
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    // Building QApplication can take the locale from the environment; this sets C-library number
    // formatting back to the C locale.
    std::setlocale(LC_NUMERIC, "C");
    qv::installQtTranslations();
    qv::installFontSubstitutes();
    qv::applyStyle(app);

    // Without an argument the images go to docs/screens; mkpath creates the folder and any missing
    // parents.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screens");
    QDir().mkpath(out);
    bool ok = true;
    // The same window is grabbed twice: once at a 1350 client width, and once at a 1152 outer
    // width for the narrow layout.
    ok &= renderMainWindow(out + QStringLiteral("/mainwindow.png"), 1350, 652, false);
    ok &= renderMainWindow(out + QStringLiteral("/mainwindow-1152.png"), 1152, 652, true);
    ok &= renderMessageDialog(out + QStringLiteral("/messagedialog.png"));
    ok &= renderLoginWindow(out + QStringLiteral("/loginwindow.png"));
    ok &= renderSaveDialog(out + QStringLiteral("/savedialog.png"));
    ok &= renderOnServer(out);
    // Exits with 1 if any grab or write failed.
    return ok ? 0 : 1;
}
