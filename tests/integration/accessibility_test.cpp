// What a screen reader gets from every window: each element it can focus or
// act on has a name, each picture cell of a grid says what it shows, a
// grid's hidden columns stay hidden, and footers carry their sums. The walk
// goes through QAccessible the way an assistive technology does: from a
// window's interface over child() and childCount(), and for tables their
// cells. The interfaces answer whether or not QAccessible is active (it
// stays inactive under the offscreen platform, which has no bridge).

#include "signedinfixture.h"

#include "ONAYSIPU.h"
#include "acilisreklamu.h"
#include "animatedpicture.h"
#include "ayrinti_faturau.h"
#include "ayrinti_siparisu.h"
#include "ayrinti_tahsilatu.h"
#include "bakiyedegistiru.h"
#include "bakiyesiparisleru.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dbgridaccessible.h"
#include "dosyaindiru.h"
#include "fiyatdegistiru.h"
#include "formistekyeniu.h"
#include "girisformu.h"
#include "hareket_stoku.h"
#include "kullanicikayitu.h"
#include "mailformu.h"
#include "raporformu.h"
#include "seccariu.h"
#include "statuspictures.h"
#include "stokayarintiU.h"
#include "tarihsecu.h"
#include "tumsiparislerU.h"
#include "uppercaseedit.h"

#include <QAccessible>
#include <QHeaderView>
#include <QListWidget>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace {

// A Name made only of whitespace counts as no name.
bool named(QAccessibleInterface *i)
{
    return !i->text(QAccessible::Name).trimmed().isEmpty();
}

// Builds one report line from the object name, the numeric role and the class name; without a
// QObject the name is empty and the class reads "-".
QString describe(QAccessibleInterface *i)
{
    QObject *o = i->object();
    return QStringLiteral("%1 role %2 (%3)")
        .arg(o ? o->objectName() : QString(),
             QString::number(int(i->role())),
             o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("-"));
}

// Adds everything it finds to missing and never clears it, so walking two roots with one Walker
// reports both.
class Walker
{
public:
    QStringList missing; // what has no name, one line each

    // Depth first over child(); a null or invalid child is skipped here, depth is capped at 60,
    // and invisible subtrees are dropped because a reader does not reach them.
    void walk(QAccessibleInterface *i, int depth = 0)
    {
        if (!i || !i->isValid() || depth > 60)
            return;
        const QAccessible::State st = i->state();
        if (st.invisible)
            return;
        // A table is checked by table() and its children are not walked again, so only its first
        // 40 rows are looked at.
        if (QAccessibleTableInterface *t = i->tableInterface()) {
            if (!named(i))
                missing << QStringLiteral("table ") + describe(i);
            table(i, t);
            return;
        }
        const QAccessible::Role role = i->role();
        // An action interface that lists no action names does not make an element need a name.
        const bool acts = i->actionInterface() && !i->actionInterface()->actionNames().isEmpty();
        // An AnimatedPicture counts as a picture whatever role it reports.
        const bool picture = role == QAccessible::Graphic || role == QAccessible::Animation
                             || qobject_cast<qv::AnimatedPicture *>(i->object());
        if ((st.focusable || acts || picture) && !named(i))
            missing << describe(i);
        // The footer is checked and the grid's children are still walked after it.
        if (auto *grid = qobject_cast<qv::DBGrid *>(i->object()))
            footer(*grid);
        // A web view holds the distributor's page, not our controls; its
        // tree is Chromium's own.
        if (i->object() && i->object()->inherits("QWebEngineView"))
            return;
        for (int c = 0; c < i->childCount(); ++c)
            walk(i->child(c), depth + 1);
    }

private:
    // Header cells need a name; a picture or check box cell needs a text;
    // a hidden column of a grid is no column at all.
    void table(QAccessibleInterface *i, QAccessibleTableInterface *t)
    {
        // Only a view whose parent is a DBGrid gets the column mapping; for a plain QTableView
        // grid stays null and the hidden-column check is skipped.
        auto *view = qobject_cast<QTableView *>(i->object());
        auto *grid = view ? qobject_cast<qv::DBGrid *>(view->parentWidget()) : nullptr;
        QList<int> gridColumn; // accessible column -> grid column
        for (int c = 0; c < t->columnCount(); ++c) {
            const QString caption = t->columnDescription(c);
            if (caption.trimmed().isEmpty())
                missing << QStringLiteral("column %1 of %2").arg(c).arg(describe(i));
            // Takes a visible grid column with the same caption that no earlier accessible column
            // has claimed, so two equal captions map to two grid columns; when several match, the
            // last one wins.
            int found = -1;
            if (grid)
                for (qv::DBGridColumn *gc : grid->visibleColumns())
                    if (gc->caption() == caption && !gridColumn.contains(gc->index()))
                        found = gc->index();
            // A caption with no visible grid column behind it is reported, and -1 is still stored
            // so gridColumn stays indexed by accessible column.
            if (grid && found < 0)
                missing
                    << QStringLiteral("hidden column %1 exposed in %2").arg(caption, describe(i));
            gridColumn << found;
        }
        // At most 40 rows, which keeps the walk of a long list short.
        const int rows = std::min(t->rowCount(), 40);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < t->columnCount(); ++c) {
                QAccessibleInterface *cell = t->cellAt(r, c);
                if (!cell)
                    continue;
                bool picture = false;
                // The view row is mapped through the grid's proxy to the dataset row, since
                // sorting or filtering makes the two differ; a check box cell always needs a text,
                // a picture cell only when its value has a picture.
                if (grid && gridColumn[c] >= 0) {
                    const qv::DBGridColumn &gc = grid->column(gridColumn[c]);
                    const int row = grid->proxy()->mapToSource(grid->proxy()->index(r, 0)).row();
                    picture = gc.cellKind() == qv::CellKind::CheckBox
                              || (gc.cellKind() == qv::CellKind::Picture
                                  && !gc.pictureOf(grid->rawValue(row, gc.index())).isNull());
                } else if (!grid && view) {
                    const QModelIndex at = view->model()->index(r, c);
                    picture = at.data(Qt::DecorationRole).isValid()
                              && at.data(Qt::DisplayRole).toString().isEmpty();
                }
                if (picture && !named(cell))
                    missing << QStringLiteral("picture cell %1,%2 of %3")
                                   .arg(r)
                                   .arg(c)
                                   .arg(describe(i));
            }
        }
    }

    // The sums under a grid reach a screen reader through the footer's
    // accessible description.
    void footer(qv::DBGrid &grid)
    {
        // Without a shown footer there is nothing to tell; otherwise each non-empty column sum
        // must appear somewhere in the footer's name and description joined.
        if (!grid.footerVisible() || !grid.footer())
            return;
        QAccessibleInterface *f = QAccessible::queryAccessibleInterface(grid.footer());
        const QString told
            = f ? f->text(QAccessible::Name) + u' ' + f->text(QAccessible::Description) : QString();
        for (qv::DBGridColumn *c : grid.visibleColumns()) {
            const QString sum = grid.footerText(c->index());
            if (!sum.isEmpty() && !told.contains(sum))
                missing << QStringLiteral("footer sum %1 of %2 not told")
                               .arg(c->caption(), grid.objectName());
        }
    }
};

// A fresh Walker per window, so each report lists only that window's findings.
QStringList walkWindow(QWidget &w)
{
    Walker walker;
    walker.walk(QAccessible::queryAccessibleInterface(&w));
    return walker.missing;
}

// The figures per window go to the log, so a run shows where names lack.
void expectAllNamed(const QString &window, const QStringList &missing)
{
    // Printed even when the count is 0, so the log has one line for each window walked.
    std::cout << "[a11y] " << window.toStdString() << ": " << missing.size() << " without a name\n";
    EXPECT_TRUE(missing.isEmpty())
        << window.toStdString() << ":\n  " << missing.join(QStringLiteral("\n  ")).toStdString();
}

class Accessibility : public qvtest::SignedInOnServer<300>
{
protected:
    // Walks a dialog the window runs, through its seam or as a modal window
    // of its own, then closes it.
    void walkDialogOf(const QString &window, const std::function<void()> &open)
    {
        int shown = 0;
        // Shows the dialog, waits for the main window to be idle, walks it and rejects it, which
        // also ends its modal loop.
        const auto walkAndClose = [&](QDialog &d) {
            ++shown;
            d.show();
            EXPECT_TRUE(w->idle());
            QApplication::processEvents();
            expectAllNamed(window, walkWindow(d));
            d.reject();
        };
        // Dialogs run through the form's execDialog seam are caught there; a dialog with a modal
        // loop of its own is found by polling the active modal widget every 20 ms from inside that
        // loop.
        form().execDialog = walkAndClose;
        QTimer modal;
        QObject::connect(&modal, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                // Stops first, so the events processed during the walk cannot fire the timer again
                // and walk the same dialog twice.
                modal.stop();
                walkAndClose(*d);
            }
        });
        modal.start(20);
        open();
        modal.stop();
        // The seam is cleared so later dialogs in the test run normally.
        form().execDialog = nullptr;
        // Exactly one: 0 means the dialog never appeared, 2 means it was caught twice.
        EXPECT_EQ(shown, 1) << window.toStdString();
    }
};

TEST_F(Accessibility, EveryPageOfTheMainWindowIsNamed)
{
    // The search for "FREN" fills the stock list, which the basket lines are then taken from.
    form().araedit->setText(QStringLiteral("FREN"));
    form().SpeedButton2Click();
    ASSERT_TRUE(w->idle());
    ASSERT_GT(form().stok->recordCount(), 0u);
    // Two lines in the basket, one of them marked.
    for (int i = 0; i < 2; ++i) {
        form().cxGrid1->setFocusedRow(i);
        // Answers the quantity dialog with 2 and Return, so each double click adds a line to the
        // basket.
        form().execDialog = [](QDialog &d) {
            auto &s = dynamic_cast<Tstokayarinti &>(d);
            s.adet->setValue(2);
            QTest::keyClick(s.adet, Qt::Key_Return);
        };
        form().cxGrid1DBTableView1DblClick();
    }
    form().execDialog = nullptr;

    // Each tab becomes current in turn, so the loads it starts run before its window is walked.
    for (int tab = 0; tab < form().sPageControl1->count(); ++tab) {
        QWidget *page = form().sPageControl1->widget(tab);
        if (page == form().ss)
            continue; // the payment page is a web page of the bank's
        form().sPageControl1->setCurrentIndex(tab);
        ASSERT_TRUE(w->idle());
        ASSERT_TRUE(qvtest::waitUntil([&] {
            return !form().previousOrdersLoading() && !form().statementLoading()
                   && !form().announcementsLoading();
        }));
        if (page == form().ssepet)
            form().Button4Click(); // marked lines read as such too
        QApplication::processEvents();
        // The whole main window is walked, not just the page, so controls around the tabs are
        // checked once per page.
        expectAllNamed(QStringLiteral("Ana pencere / ") + w->caption(page),
                       walkWindow(*form().window()));
    }
}

TEST_F(Accessibility, EveryWindowOpenedFromTheMainWindowIsNamed)
{
    form().araedit->setText(QStringLiteral("FREN"));
    form().SpeedButton2Click();
    ASSERT_TRUE(w->idle());
    form().cxGrid1->setFocusedRow(0);
    walkDialogOf(QStringLiteral("Sepete ekleme"), [&] { form().cxGrid1DBTableView1DblClick(); });
    walkDialogOf(QStringLiteral("Stok hareketleri"), [&] { form().StokHareketleri1Click(); });

    form().sPageControl1->setCurrentWidget(form().sonceki);
    ASSERT_TRUE(qvtest::waitUntil([&] { return !form().previousOrdersLoading(); }));
    ASSERT_GT(form().ONCEKILER->recordCount(), 0u);
    form().cxGrid3->setFocusedRow(0);
    walkDialogOf(QStringLiteral("Sipariş ayrıntısı"), [&] { form().S1Click(); });

    form().sPageControl1->setCurrentWidget(form().sccariekstre);
    ASSERT_TRUE(qvtest::waitUntil([&] { return !form().statementLoading(); }));
    const auto openStatementRow = [&](const QString &kind) {
        qv::Dataset &e = *form().EKSTRE;
        for (std::size_t r = 0; r < e.recordCount(); ++r)
            if (e.value(r, e.fieldIndex(u"TURADI")).toString().contains(kind)) {
                form().cxGrid5->setFocusedRow(int(r));
                form().H1Click();
                return;
            }
        ADD_FAILURE() << "no statement row of kind " << kind.toStdString();
    };
    walkDialogOf(QStringLiteral("Fatura ayrıntısı"),
                 [&] { openStatementRow(QStringLiteral("Fatura")); });
    walkDialogOf(QStringLiteral("Tahsilat ayrıntısı"),
                 [&] { openStatementRow(QStringLiteral("Tahsilat")); });

    // The order confirmation, over a marked basket.
    form().sPageControl1->setCurrentWidget(form().ssepet);
    ASSERT_TRUE(w->idle());
    form().Button4Click();
    walkDialogOf(QStringLiteral("Sipariş onayı"), [&] { form().Button1Click(); });
}

// The keys of the main window, and the hints that tell them.
TEST_F(Accessibility, TabsAndTheSearchBoxHaveKeysShownInTheirHints)
{
    // Listed in tab order; tab i is shown with Ctrl+((i+1)%10), so the tenth tab gets Ctrl+0.
    const char *const names[] = {"Stok Listesi",
                                 "Sepet",
                                 "Hızlı Sipariş",
                                 "Önceki Siparişler",
                                 "Cari Ekstre",
                                 "Yeni Stoklar",
                                 "Kampanyalı Stoklar",
                                 "Duyurular",
                                 "Bakiyeler",
                                 "Sanal Pos"};
    QTabWidget &tabs = *form().sPageControl1;
    ASSERT_EQ(tabs.count(), int(std::size(names)));
    form().activateWindow();
    ASSERT_TRUE(qvtest::waitUntil([&] { return QApplication::activeWindow() == &form(); }, 30000));
    // Runs from index 8 down to 0; for i = 3 the tooltip must read "Önceki Siparişler (Ctrl+4)",
    // and Ctrl+4 must make tab 3 current.
    for (int i = int(std::size(names)) - 2; i >= 0; --i) { // the bank's page aside
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(tabs.tabToolTip(i),
                  QString::fromUtf8(names[i]) + QStringLiteral(" (Ctrl+%1)").arg((i + 1) % 10));
        // The focus goes back to the tabs before each key, so every shortcut is sent from inside
        // the main window.
        tabs.setFocus();
        QTest::keyClick(QApplication::focusWidget(),
                        Qt::Key(i == 9 ? Qt::Key_0 : Qt::Key_1 + i),
                        Qt::ControlModifier);
        EXPECT_EQ(tabs.currentIndex(), i);
        ASSERT_TRUE(w->idle());
        EXPECT_TRUE(qvtest::waitUntil([&] {
            return !form().previousOrdersLoading() && !form().statementLoading()
                   && !form().announcementsLoading();
        }));
    }
    // The last tab is checked only for its hint, without being opened.
    EXPECT_EQ(tabs.tabToolTip(9), QStringLiteral("Sanal Pos (Ctrl+0)"));
    EXPECT_EQ(form().araedit->toolTip(), QStringLiteral("Stok Ara (Ctrl+F, F3)"));
    // F3 and Ctrl+F are each sent from the tabs and must both put the focus on the search box.
    for (const auto &[key, mods] :
         {std::pair{Qt::Key_F3, Qt::NoModifier}, std::pair{Qt::Key_F, Qt::ControlModifier}}) {
        tabs.setFocus();
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        EXPECT_EQ(QApplication::focusWidget(), form().araedit);
    }
}

// Windows that stand on their own, each as it opens.
TEST_F(Accessibility, EverySecondaryWindowIsNamed)
{
    struct Case
    {
        const char *window;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    TForm1 &f = form();
    // Some windows are built over the signed-in form's sbilgi and bagc, which is why those lambdas
    // capture f.
    const Case cases[] = {
        {"Tüm siparişler",
         [] {
             return std::make_unique<Ttumsiparisler>();
         }},
        {"Bakiyeler",
         [] {
             return std::make_unique<Tbakiyesiparisler>();
         }},
        {"Bakiye miktarı",
         [] {
             return std::make_unique<Tbakiyedegistir>();
         }},
        {"Bakiye fiyatı",
         [] {
             return std::make_unique<Tfiyatdegistir>();
         }},
        {"Sipariş ayrıntısı (boş)",
         [] {
             return std::make_unique<Tayrinti_siparis>();
         }},
        {"Fatura ayrıntısı (boş)",
         [] {
             return std::make_unique<Tayrinti_fatura>();
         }},
        {"Tahsilat ayrıntısı (boş)",
         [] {
             return std::make_unique<Tayrinti_tahsilat>();
         }},
        {"Cari seçimi",
         [] {
             return std::make_unique<Tseccari>();
         }},
        {"Raporlar",
         [] {
             return std::make_unique<Traporform>();
         }},
        {"Tarih seçimi",
         [] {
             return std::make_unique<Ttarihsec>();
         }},
        {"Giriş",
         [] {
             return std::make_unique<Tgirisform>(nullptr);
         }},
        {"Açılış ekranları",
         [&f] {
             return std::unique_ptr<QWidget>(
                 Tacilisreklam::Ac(nullptr, *f.sbilgi, *f.bagc).release());
         }},
        {"Mail",
         [&f] {
             return std::make_unique<Tmailform>(nullptr, *f.sbilgi, *f.bagc);
         }},
        {"İstek formu",
         [] {
             return std::make_unique<Tformistekyeni>(nullptr);
         }},
        {"Kullanıcı kaydı",
         [&f] {
             return std::make_unique<Tkullanicikayit>(nullptr, *f.sbilgi, *f.bagc);
         }},
        {"Sürüm indirme",
         [] {
             return std::unique_ptr<QWidget>(Tdosyaindir::Yeni(nullptr, 5));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<QWidget> window = c.make();
        window->show();
        // The opening screens fetch their pages after showing; the walk waits until that ends, so
        // it sees loaded content.
        if (auto *screens = qobject_cast<Tacilisreklam *>(window.get())) {
            ASSERT_TRUE(qvtest::waitUntil([&] { return !screens->fetching(); }));
        }
        QApplication::processEvents();
        expectAllNamed(QString::fromUtf8(c.window), walkWindow(*window));
        // Hidden here; the unique_ptr destroys the window at the end of the iteration.
        window->hide();
    }
}

TEST_F(Accessibility, MessageDialogsAreNamed)
{
    int walked = 0;
    // Called with each message box; the box is walked and then closed with No.
    qv::MessageSeam::setInspector([&](QMessageBox *box) {
        ++walked;
        box->show();
        QApplication::processEvents();
        expectAllNamed(QStringLiteral("İleti: ") + box->text(), walkWindow(*box));
        // The close is queued on a zero-delay timer instead of done at once, so it runs when
        // control returns to the event loop the box is shown under.
        QTimer::singleShot(0, box, [box] { box->done(QMessageBox::No); });
    });
    qv::MessageSeam::messageDialog(QStringLiteral("Satır silinsin mi?"),
                                   qv::DialogKind::Question,
                                   qv::buttonSet({qv::mbYes, qv::mbNo}),
                                   qv::mbNo);
    qv::MessageSeam::messageDialog(QStringLiteral("Sunucuya bağlanılamadı"),
                                   qv::DialogKind::Error,
                                   qv::buttonSet({qv::mbOK}),
                                   qv::mbOK);
    qv::MessageSeam::setInspector(nullptr);
    // One walk for each of the two messages above.
    EXPECT_EQ(walked, 2);
}

// One grid as a screen reader meets it: the shown columns in their shown
// order, each picture and check box by what it means, the sums of the
// footer, and the focus event pointing at the focused cell.
TEST(GridAccessibility, ReadsWhatIsShownAndSaysWhatPicturesMean)
{
    qv::Dataset d;
    d.addFieldDef({QStringLiteral("KOD"), qv::FieldType::String, 0});
    d.addFieldDef({QStringLiteral("STOKNO"), qv::FieldType::Integer, 0});
    d.addFieldDef({QStringLiteral("DURUM"), qv::FieldType::Integer, 0});
    d.addFieldDef({QStringLiteral("SEC"), qv::FieldType::Integer, 0});
    d.addFieldDef({QStringLiteral("MIKTAR"), qv::FieldType::Float, 0});
    struct Row
    {
        QVariant durum;
        int sec;
        const char *status; // what is said for DURUM
        const char *mark;   // what is said for SEC
    };
    // DURUM takes each status 1 to 5, then 0 and a null value; each row holds the text a reader
    // must hear for DURUM and for the SEC check box.
    const Row rows[] = {
        {1, 1, "Stok mevcut", "Seçili"},
        {2, 0, "Telefon Açınız", "Seçili değil"},
        {3, 1, "Yolda", "Seçili"},
        {4, 0, "Özel Sipariş", "Seçili değil"},
        {5, 0, "Tedarik Sürecinde", "Seçili değil"},
        {0, 1, "Yok", "Seçili"},
        {QVariant(), 0, "Durum bilinmiyor", "Seçili değil"},
    };
    int n = 0;
    // KOD becomes P0 to P6 and STOKNO 100 to 106, and every MIKTAR is 2.0.
    for (const Row &r : rows)
        d.append({QStringLiteral("P%1").arg(n), 100 + n++, r.durum, r.sec, 2.0});

    QWidget window;
    window.setWindowTitle(QStringLiteral("Deneme"));
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new qv::DBGrid(&window);
    layout->addWidget(grid);
    grid->setAccessibleName(QStringLiteral("Sepet"));
    // STOKNO's false flag leaves it out of the shown columns, which is why only four captions are
    // expected below.
    grid->defineColumns({{u"KOD", u"Kod", 1, true},
                         {u"STOKNO", u"STOKNO", 1, false},
                         {u"DURUM", u"Durum", 1, true},
                         {u"SEC", u"Seç", 1, true},
                         {u"MIKTAR", u"Miktar", 1, true}});
    setStatusPictures(*grid->columnByFieldName(u"DURUM"), BasketStatuses, BasketNullPicture);
    grid->columnByFieldName(u"SEC")->setCellKind(qv::CellKind::CheckBox);
    grid->columnByFieldName(u"MIKTAR")->setSummary(qv::SummaryKind::Sum);
    grid->setFooterVisible(true);
    grid->setDataset(&d);
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(qvtest::waitUntil([&] { return QApplication::activeWindow() == &window; }, 30000));

    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid->view());
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface *t = table->tableInterface();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Sepet"));
    const auto captions = [&] {
        QStringList c;
        for (int i = 0; i < t->columnCount(); ++i)
            c << t->columnDescription(i);
        return c;
    };
    EXPECT_EQ(captions(), QStringList({"Kod", "Durum", "Seç", "Miktar"}));
    // Seven rows plus one header row, times four shown columns, makes 32 children.
    EXPECT_EQ(table->childCount(), (int(std::size(rows)) + 1) * 4);
    for (int c = 0; c < table->childCount(); ++c)
        EXPECT_NE(table->child(c)->text(QAccessible::Name), QStringLiteral("STOKNO")) << c;

    for (int r = 0; r < int(std::size(rows)); ++r) {
        SCOPED_TRACE(rows[r].status);
        // With STOKNO hidden, accessible column 1 is Durum and column 2 is Seç.
        EXPECT_EQ(t->cellAt(r, 0)->text(QAccessible::Name), QStringLiteral("P%1").arg(r));
        EXPECT_EQ(t->cellAt(r, 1)->text(QAccessible::Name), QString::fromUtf8(rows[r].status));
        EXPECT_EQ(t->cellAt(r, 2)->text(QAccessible::Name), QString::fromUtf8(rows[r].mark));
        // The child numbers and the cells agree both ways.
        QAccessibleInterface *cell = t->cellAt(r, 1);
        // The child number of a cell leads back to the same cell, and the cell knows its own row
        // and column.
        EXPECT_EQ(table->child(table->indexOfChild(cell)), cell);
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), r);
        EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 1);
    }

    // A column moved on screen moves for the reader too; one shown appears.
    grid->view()->horizontalHeader()->moveSection(4, 0);
    grid->columnByFieldName(u"STOKNO")->setVisible(true);
    EXPECT_EQ(captions(), QStringList({"Miktar", "Kod", "STOKNO", "Durum", "Seç"}));
    // Hidden again, so the checks below see the earlier layout.
    grid->columnByFieldName(u"STOKNO")->setVisible(false);

    QAccessibleInterface *footer = QAccessible::queryAccessibleInterface(grid->footer());
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(QAccessible::Name), QStringLiteral("Alt toplamlar"));
    // The footer's description must carry the Miktar sum, in the same text the footer shows for
    // that column.
    EXPECT_TRUE(footer->text(QAccessible::Description)
                    .contains(QStringLiteral("Miktar: ")
                              + grid->footerText(grid->columnByFieldName(u"MIKTAR")->index())));

    // The focus event names the cell that has the focus by the child number
    // the grid gives it. Under the offscreen platform QAccessible stays
    // inactive and delivers no events, so the number is checked itself.
    grid->view()->setFocus();
    ASSERT_TRUE(qvtest::waitUntil([&] { return grid->view()->hasFocus(); }, 30000));
    // The model column is the grid column's index; row 2 has DURUM 3, spoken as "Yolda".
    const QModelIndex focusedCell
        = grid->view()->model()->index(2, grid->columnByFieldName(u"DURUM")->index());
    grid->view()->setCurrentIndex(focusedCell);
    QAccessibleInterface *announced
        = table->child(qv::accessibleChildOfCell(grid->view(), focusedCell));
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->text(QAccessible::Name), QStringLiteral("Yolda"));
    EXPECT_TRUE(announced->state().focused);
    // A cell of a hidden column has no child number; the grid reports -1 for it.
    EXPECT_EQ(qv::accessibleChildOfCell(
                  grid->view(),
                  grid->view()->model()->index(2, grid->columnByFieldName(u"STOKNO")->index())),
              -1);

    // The header's filter from the keyboard: Alt+Down on the focused cell
    // opens it named, Space on a value takes that value out.
    QTest::keyClick(grid->view(), Qt::Key_Down, Qt::AltModifier);
    // The filter popup takes the focus, so it is found as the focus widget.
    auto *list = qobject_cast<QListWidget *>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr);
    QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(list);
    EXPECT_EQ(popup->text(QAccessible::Name), QStringLiteral("Süzgeç: Durum"));
    // A fresh Walker checks the popup's whole window, since the popup opens over the grid.
    Walker walker;
    walker.walk(QAccessible::queryAccessibleInterface(list->window()));
    EXPECT_TRUE(walker.missing.isEmpty()) << walker.missing.join(u'\n').toStdString();
    QTest::keyClick(list, Qt::Key_Down);
    // Down moves to a value and Space takes it out; one of the seven rows goes, so six are left.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(grid->isFiltered(grid->columnByFieldName(u"DURUM")->index()));
    EXPECT_EQ(t->rowCount(), int(std::size(rows)) - 1);
    QTest::keyClick(list, Qt::Key_Escape);
    // The filter is cleared and the grid is detached from d after the popup is closed.
    grid->clearFilter();
    grid->detach();
}

} // namespace
