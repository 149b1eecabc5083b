/*
 * Checks the main form on a window that is not signed in. It covers how the stock grid and the
 * lower grids lay out their columns by window or screen width, and the exit question with its
 * answers. It also checks the tab order and captions, the general menu, the status legend, the
 * search box's upper-casing and focus, and the startup steps that fill the connection parameters
 * and the login record. The SignedOutWindow fixture supplies showAtWidth, grid and find to show
 * the form, reach a named grid and find a named child. Message boxes go through MessageSeam: a
 * test pushes its answers before the action that asks, then reads the shown dialogs, while
 * exitCode stays empty unless the form ended the process.
 */
#include "Unit1.h"
#include "columnsexpect.h"
#include "signedoutwindow.h"

#include "baglantiu.h"
#include "connection.h"
#include "dbgrid.h"
#include "exitseam.h"
#include "machinefacts.h"
#include "messageseam.h"
#include "sharedsettings.h"
#include "uppercaseedit.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// An empty subclass that gives this file's tests their fixture name; every helper and the form
// come from SignedOutWindow.
class MainWindow : public qvtest::SignedOutWindow
{
};

// --- stock grid: the window width decides the price columns ---

struct StockCase
{
    // The width handed to showAtWidth.
    int windowWidth;
    // Whether that width must give the wide layout: the separate price columns shown and 60-pixel
    // rows.
    bool wide;
};

// Parameterised over StockCase so the same checks run on both sides of the width threshold.
class StockGridLayout : public MainWindow, public ::testing::WithParamInterface<StockCase>
{
};

TEST_P(StockGridLayout, PriceColumnsRowHeightAndWidths)
{
    const StockCase c = GetParam();
    showAtWidth(c.windowWidth);
    // Guards that showAtWidth really produced the requested width; otherwise a boundary case would
    // silently test another width.
    ASSERT_EQ(form->MainWindowWidth(), c.windowWidth);
    // Runs the layout for the current width before any column is read.
    form->LayoutStockGrid();

    qv::DBGrid &g = grid("cxGrid1");
    // The wide layout shows these four price columns and hides the combined FiyatBilgisi; the
    // narrow one swaps them, and the rows grow from 60 to 100 pixels.
    for (const char16_t *f : {u"KDVDAHIL", u"NETFIYAT", u"KAMPFIYAT", u"LISTEFIYAT1"})
        EXPECT_EQ(g.columnByFieldName(f)->visible(), c.wide) << QString::fromUtf16(f).toStdString();
    qv::DBGridColumn *fiyat = g.columnByFieldName(u"FiyatBilgisi");
    EXPECT_EQ(fiyat->visible(), !c.wide);
    EXPECT_EQ(g.dataRowHeight(), c.wide ? 60 : 100);

    // Only the narrow layout has fixed widths: FiyatBilgisi at 150 and each OEM column at 80.
    if (!c.wide) {
        EXPECT_EQ(fiyat->width(), 150);
        for (const char16_t *f : {u"OEM1", u"OEM2", u"OEM3"})
            EXPECT_EQ(g.columnByFieldName(f)->width(), 80);
    }
    // expectWeightedWidths checks the visible columns against their weights; the narrow case also
    // hands it the FiyatBilgisi column, whose width was fixed above.
    qvtest::expectWeightedWidths(g, c.wide ? nullptr : fiyat);
}

// 1152 is the last narrow width and 1153 the first wide one, so the threshold is pinned from both
// sides.
INSTANTIATE_TEST_SUITE_P(Boundary,
                         StockGridLayout,
                         ::testing::Values(StockCase{1152, false}, StockCase{1153, true}));

TEST_F(MainWindow, StockGridResizeDuringSearchChangesNothing)
{
    showAtWidth(1400);
    qv::DBGrid &g = grid("cxGrid1");
    // Widths taken from the wide layout at 1400, before anything changes.
    const QList<int> before = g.visibleColumnWidths();
    ASSERT_TRUE(g.columnByFieldName(u"KDVDAHIL")->visible());

    // A disabled search box stands for a search in progress, and during it the grid's resize
    // handler must leave the layout alone.
    find<QWidget>("araedit")->setEnabled(false);
    // 1100 is a narrow width, so any relayout would show FiyatBilgisi, set 100-pixel rows and
    // change the widths.
    form->resize(1100, 652);
    QApplication::processEvents();
    // The handler is also invoked directly, so the check covers it whether or not the resize event
    // reaches it.
    form->cxGrid1Resize();

    EXPECT_TRUE(g.columnByFieldName(u"KDVDAHIL")->visible());
    EXPECT_FALSE(g.columnByFieldName(u"FiyatBilgisi")->visible());
    EXPECT_EQ(g.dataRowHeight(), 60);
    EXPECT_EQ(g.visibleColumnWidths(), before);
}

// --- the lower grids: the screen width decides ---

TEST_F(MainWindow, LowerGridsFollowScreenNotWindow)
{
    // The window is wide, but the lower grids decide by screen width, which setScreenWidth sets
    // independently of the window.
    showAtWidth(1350);
    // Each lower grid with the tab that holds it and its resize handler, called through a member
    // pointer.
    struct Case
    {
        const char *grid;
        const char *tab;
        void (TForm1::*resize)();
    };
    const Case cases[] = {
        {"cxGrid2", "ssepet", &TForm1::cxGrid2Resize},
        {"cxGrid6", "syeniler", &TForm1::cxGrid6Resize},
        {"cxkampanyali", "skampanyali", &TForm1::cxkampanyaliResize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grid);
        // The grid's tab is made current and events are processed so the grid is shown before it
        // is laid out.
        find<QTabWidget>("sPageControl1")->setCurrentWidget(find<QWidget>(c.tab));
        QApplication::processEvents();
        qv::DBGrid &g = grid(c.grid);
        // Every column is shrunk to 5, so a layout that did nothing would leave widths of 5
        // behind.
        for (int i = 0; i < g.columnCount(); ++i)
            g.column(i).setWidth(5);

        // 1153 is the first wide screen width, which sizes columns by weight.
        form->setScreenWidth(1153);
        (form.get()->*c.resize)();
        qvtest::expectWeightedWidths(g);

        // Narrow screen: a best fit, which sizes by caption, not by weight.
        for (int i = 0; i < g.columnCount(); ++i)
            g.column(i).setWidth(5);
        // 1152, one below it, takes the best-fit path instead.
        form->setScreenWidth(1152);
        (form.get()->*c.resize)();
        for (const qv::DBGridColumn *col : g.visibleColumns()) {
            // contentWidth is the fitted width the grid computes for that column index.
            EXPECT_EQ(col->width(), g.contentWidth(col->index())) << col->fieldName().toStdString();
        }
    }
}

TEST_F(MainWindow, DisabledLowerGridsAreNotLaidOut)
{
    showAtWidth(1350);
    // A screen wide enough that an enabled grid would get weighted widths.
    form->setScreenWidth(1600);
    for (const char *name : {"cxGrid2", "cxkampanyali"}) {
        SCOPED_TRACE(name);
        qv::DBGrid &g = grid(name);
        for (int i = 0; i < g.columnCount(); ++i)
            g.column(i).setWidth(5);
        // The grid is disabled before its handler runs, and every width must stay at 5.
        g.setEnabled(false);
        if (QString::fromLatin1(name) == u"cxGrid2")
            form->cxGrid2Resize();
        else
            form->cxkampanyaliResize();
        for (int w : g.visibleColumnWidths())
            EXPECT_EQ(w, 5);
    }
}

// --- ending the program ---

TEST_F(MainWindow, CloseQuestionAnsweredNoKeepsWindow)
{
    form->show();
    // The queued No answers the exit question, so close() returns false and no exit code is
    // recorded.
    qv::MessageSeam::pushAnswer(qv::mrNo);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(exitCode.has_value());

    // Exactly one dialog must have been shown. Its text, kind, button set, default and title are
    // compared separately, so each change fails on its own line.
    const QList<qv::DialogRecord> shown = qv::MessageSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"));
    EXPECT_EQ(shown[0].kind, int(qv::DialogKind::Question));
    EXPECT_EQ(shown[0].buttons, qv::buttonSet({qv::mbYes, qv::mbNo}));
    EXPECT_EQ(shown[0].defaultButton, 0);
    EXPECT_EQ(shown[0].title, QStringLiteral("Soru"));
}

TEST_F(MainWindow, CloseQuestionAnsweredYesEndsProcessWithZero)
{
    form->show();
    // After Yes, close() ends through the exit seam, and exitCode records 0.
    qv::MessageSeam::pushAnswer(qv::mrYes);
    form->close();
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0);
}

TEST_F(MainWindow, ExitItemAsksTheSameQuestion)
{
    form->show();
    qv::MessageSeam::pushAnswer(qv::mrCancel); // anything but Yes refuses
    // G1 is the menu's exit item, and triggering it must go through the same question as closing
    // the window.
    find<QMenu>("Genelmenu")->findChild<QAction *>(QStringLiteral("G1"))->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(exitCode.has_value());
    ASSERT_EQ(qv::MessageSeam::shown().size(), 1);
    EXPECT_EQ(qv::MessageSeam::shown()[0].text,
              QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"));
}

// --- layout ---

TEST_F(MainWindow, TabsInOrder)
{
    // The object name and caption of each tab in display order; every tab must also carry an icon.
    const std::pair<const char *, QString> expected[] = {
        {"sstoklistesi", QStringLiteral("Stok Listesi")},
        {"ssepet", QStringLiteral("Sepet")},
        {"shizlisiparis", QStringLiteral("Hızlı Sipariş")},
        {"sonceki", QStringLiteral("Önceki Siparişler")},
        {"sccariekstre", QStringLiteral("Cari Ekstre")},
        {"syeniler", QStringLiteral("Yeni Stoklar")},
        {"skampanyali", QStringLiteral("Kampanyalı Stoklar")},
        {"sTabSheetduyuru", QStringLiteral("Duyurular")},
        {"sTabbakiyeler", QStringLiteral("Bakiyeler")},
        {"ss", QStringLiteral("Sanal Pos")},
    };
    auto *pages = find<QTabWidget>("sPageControl1");
    ASSERT_EQ(pages->count(), int(std::size(expected)));
    for (int i = 0; i < pages->count(); ++i) {
        EXPECT_EQ(pages->widget(i)->objectName(), QString::fromLatin1(expected[i].first));
        EXPECT_EQ(pages->tabText(i), expected[i].second);
        EXPECT_FALSE(pages->tabIcon(i).isNull()) << i;
    }
    // The first tab, the stock list, is current at start.
    EXPECT_EQ(pages->currentIndex(), 0);
}

TEST(TabCountCaption, CountEqualsNameWithoutBlanks)
{
    // Count and name are joined by '=' with no blanks around it. The cases cover zero, a
    // four-digit count with no thousands separator, and a name with a blank and non-ASCII letters
    // kept as they are.
    const std::tuple<int, QString, QString> cases[] = {
        {0, QStringLiteral("Stok Listesi"), QStringLiteral("0=Stok Listesi")},
        {1250, QStringLiteral("Sepet"), QStringLiteral("1250=Sepet")},
        {7, QStringLiteral("Kampanyalı Stoklar"), QStringLiteral("7=Kampanyalı Stoklar")},
    };
    for (const auto &[count, name, caption] : cases)
        EXPECT_EQ(TabCountCaption(count, name), caption);
}

TEST_F(MainWindow, GeneralMenuItems)
{
    // SetWebSiteCaption fills the web item's caption before the menu is read.
    form->SetWebSiteCaption();
    auto *menu = find<QMenu>("Genelmenu");
    // Each entry is the object name, caption, separator flag and visibility. Separators have no
    // caption to compare, and R1 is the only hidden item.
    const std::tuple<const char *, QString, bool, bool> expected[] = {
        {"M1", QStringLiteral("Mail Gönder"), false, true},
        {"N8", QString(), true, true},
        {"N4", QStringLiteral("Şifre Değiştirme İsteği"), false, true},
        {"N3", QString(), true, true},
        {"webitem", QStringLiteral("www.quorvel.com.tr"), false, true},
        {"N2", QString(), true, true},
        {"G1", QStringLiteral("Çıkış"), false, true},
        {"N10", QString(), true, true},
        {"R1", QStringLiteral("Raporlar"), false, false},
    };
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), int(std::size(expected)));
    for (int i = 0; i < actions.size(); ++i) {
        const auto &[name, caption, separator, visible] = expected[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(name));
        EXPECT_EQ(actions[i]->isSeparator(), separator);
        if (!separator) {
            EXPECT_EQ(actions[i]->text(), caption);
        }
        EXPECT_EQ(actions[i]->isVisible(), visible);
    }
}

TEST_F(MainWindow, LegendTexts)
{
    auto *legend = find<QWidget>("Panel3");
    QStringList texts;
    int pictures = 0;
    // Only direct child labels are read, in child order: those with a pixmap are counted as
    // pictures, the rest give the texts.
    for (QLabel *l : legend->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (!l->pixmap().isNull())
            ++pictures;
        else
            texts << l->text();
    }
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Durum Açıklaması:    "),
                           QStringLiteral(" Stok mevcut  "),
                           QStringLiteral(" Telefon Açınız  "),
                           QStringLiteral(" Yolda  "),
                           QStringLiteral(" Tedarik Sürecinde "),
                           QStringLiteral(" Özel Sipariş  "),
                           QStringLiteral(" Yok  ")}));
    EXPECT_EQ(pictures, 6);
}

TEST(StatusPicture, LegendPicturesExistAndDiffer)
{
    QList<QImage> seen;
    // The indexes that have a picture. Each must give a 24x24 image in device-independent pixels,
    // so display scaling does not change the check.
    for (int index : {0, 8, 2, 5, 1, 4, 3, 10}) {
        const QPixmap pm = StatusPicture(index);
        ASSERT_FALSE(pm.isNull()) << index;
        EXPECT_EQ(pm.deviceIndependentSize().toSize(), QSize(24, 24));
        const QImage img = pm.toImage();
        // Comparing images rather than pixmaps catches two indexes that share one picture.
        EXPECT_FALSE(seen.contains(img)) << index;
        seen.append(img);
    }
    // Indexes in the gaps or out of range give a null pixmap.
    for (int unused : {-1, 6, 7, 9, 11})
        EXPECT_TRUE(StatusPicture(unused).isNull()) << unused;
}

TEST_F(MainWindow, SearchEditUpperCasesLikeTheEditControl)
{
    auto *edit = find<qv::UpperCaseEdit>("araedit");
    ASSERT_NE(edit, nullptr);
    // Key by key, as typing delivers them (the test library cannot type non-ASCII).
    for (QChar ch : QStringLiteral("fren iı çşğüö")) {
        // Key code 0 with the character as text, so the edit sees only the text of each key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
    // "i" gets the plain capital, as the registered names and codes are written;
    // the search box's key filter folds the Turkish letters to plain ones.
    EXPECT_EQ(edit->text(), QStringLiteral("FREN II CSGUO"));
}

TEST_F(MainWindow, SearchEditFocusedAtFirstShow)
{
    // The window must be shown and active, and pending events processed, before the focus widget
    // settles on the search edit.
    form->show();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    EXPECT_EQ(form->focusWidget(), find<QWidget>("araedit"));
}

TEST_F(MainWindow, StartupStepsFillConnectionAndLoginRecord)
{
    // The connection's designed parameters, read before any startup step changes them.
    const QMap<QString, QString> designed = form->bagc->params();
    EXPECT_EQ(designed.value(QStringLiteral("CommunicationProtocol")), QStringLiteral("tcp/ip"));
    EXPECT_EQ(designed.value(QStringLiteral("DatasnapContext")), QStringLiteral("datasnap/"));
    EXPECT_EQ(designed.value(QStringLiteral("DSProxyPort")), QStringLiteral("8090"));
    EXPECT_EQ(designed.value(QStringLiteral("Filters")), QStringLiteral("{}"));
    EXPECT_FALSE(form->bagc->LoginPrompt);

    // ServerHostName is shared state, so it is saved here and put back after SetServerAddress for
    // later tests.
    const QString savedHost = ServerHostName;
    ServerHostName = QStringLiteral("b2b.example.test");
    // Port is set to a wrong value first, so the check proves SetServerAddress writes 9090 itself.
    form->bagc->params()[QStringLiteral("Port")] = QStringLiteral("1");
    form->SetServerAddress();
    EXPECT_EQ(form->bagc->params().value(QStringLiteral("HostName")),
              QStringLiteral("b2b.example.test"));
    EXPECT_EQ(form->bagc->params().value(QStringLiteral("Port")), QStringLiteral("9090"));
    ServerHostName = savedHost;

    // CreateLoginRecord fills sbilgi with the machine facts; each one is compared with the helper
    // that reads the same fact.
    form->CreateLoginRecord();
    ASSERT_NE(form->sbilgi, nullptr);
    EXPECT_EQ(form->sbilgi->BilgiSayarAdi(), ComputerName());
    EXPECT_EQ(form->sbilgi->BilgisayarKullanici(), WindowsUserName());
    EXPECT_EQ(form->sbilgi->Icip(), LocalIpAddress());
    EXPECT_EQ(form->sbilgi->BILGISAYARID(), MachineId());
    EXPECT_EQ(form->sbilgi->MusteriTipi(), 1); // the record's own default, untouched
}

} // namespace
