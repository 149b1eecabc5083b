// A dealer's order from the keyboard alone, against the real development
// server: every step is a key pressed on whatever has the focus, so a
// control the keyboard cannot reach, or a key that does nothing, stops it.

#include "mainwindowfixture.h"

#include "ONAYSIPU.h"
#include "ayrinti_faturau.h"
#include "ayrinti_siparisu.h"
#include "dataset.h"
#include "dbgrid.h"
#include "excelexport.h"
#include "stokayarintiU.h"
#include "uppercaseedit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

// A key on the focused widget, the way the keyboard delivers it.
void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *f = focused();
    ASSERT_NE(f, nullptr) << "nothing has the focus";
    QTest::keyClick(f, Qt::Key(key), mods);
}

void type(const QString &text)
{
    QWidget *f = focused();
    ASSERT_NE(f, nullptr) << "nothing has the focus";
    QTest::keyClicks(f, text);
}

std::string where()
{
    QWidget *f = focused();
    return f ? "the focus is on " + f->objectName().toStdString() + " ("
                   + f->metaObject()->className() + ")"
             : std::string("nothing has the focus");
}

bool within(QWidget *w)
{
    QWidget *f = focused();
    return f && (f == w || w->isAncestorOf(f));
}

// Tab until the focus is in w; false when a whole round did not get there.
bool tabTo(QWidget *w, int limit = 60)
{
    for (int i = 0; i < limit && !within(w); ++i)
        QTest::keyClick(focused(), Qt::Key_Tab);
    return within(w);
}

// The window the keys go to, as when the user brings it to the front; its
// focus arrives with the activation, a moment later.
bool activate(QWidget &w)
{
    w.activateWindow();
    return qvtest::waitUntil(
        [&] {
            return QApplication::activeWindow() == &w && focused() && focused()->window() == &w;
        },
        30000);
}

TEST(KeyboardJourney, SearchAddMarkExportSendAndReadTheOrdersWithKeysOnly)
{
    qvtest::DevServer server({QStringLiteral("--seed-stock"), QStringLiteral("300")});
    qvtest::MainWindowOnServer w(server, QStringLiteral("DEMO-BAYI-0001"));
    TForm1 &form = *w.form;
    const std::int32_t carino = form.sbilgi->CARINO();
    qvtest::sql(server, QStringLiteral("DELETE FROM SEPET WHERE CARINO = ?"), {carino});
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    ASSERT_TRUE(activate(form));
    ASSERT_TRUE(w.idle());
    const auto settle = [&] {
        EXPECT_TRUE(w.idle());
        EXPECT_TRUE(qvtest::waitUntil(
            [&] { return !form.previousOrdersLoading() && !form.statementLoading(); }));
    };

    // Search: Ctrl+F puts the focus in the search box, Enter searches.
    form.sPageControl1->setFocus();
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(focused(), form.araedit);
    type(QStringLiteral("fren"));
    press(Qt::Key_Return);
    settle();
    ASSERT_GT(form.stok->recordCount(), 0u);

    // The list: Ctrl+1 goes into it, Enter opens the line's item.
    press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(within(form.cxGrid1->view())) << where();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    const int row = form.cxGrid1->focusedRow();
    ASSERT_GE(row, 0);
    const int stokno
        = form.stok->value(std::size_t(row), form.stok->fieldIndex(u"STOK_STOKNO")).toInt();
    int dialogs = 0;
    form.execDialog = [&](QDialog &d) {
        ++dialogs;
        auto &s = dynamic_cast<Tstokayarinti &>(d);
        d.show();
        ASSERT_TRUE(activate(d));
        ASSERT_TRUE(within(s.adet))
            << "the quantity has the focus, not "
            << (focused() ? focused()->objectName().toStdString() + " "
                                + focused()->metaObject()->className() + " in "
                                + focused()->window()->metaObject()->className()
                          : std::string("nothing"))
            << where();
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("3"));
        press(Qt::Key_Return);
    };
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(
        qvtest::sql(server,
                    QStringLiteral("SELECT MIKTAR FROM SEPET WHERE CARINO = ? AND STOKNO = ?"),
                    {carino, stokno})
            .toDouble(),
        3.0);
    ASSERT_TRUE(activate(form));

    // The basket: Ctrl+2, then Space marks the line and marks it off again.
    press(Qt::Key_2, Qt::ControlModifier);
    settle();
    ASSERT_EQ(form.sepet->recordCount(), 1u);
    ASSERT_TRUE(within(form.cxGrid2->view())) << where();
    press(Qt::Key_Down);
    ASSERT_EQ(form.cxGrid2->focusedRow(), 0);
    const auto mark = [&] {
        return qvtest::sql(
                   server, QStringLiteral("SELECT SEC FROM SEPET WHERE CARINO = ?"), {carino})
            .toInt();
    };
    press(Qt::Key_Space);
    EXPECT_EQ(mark(), 1);
    press(Qt::Key_Space);
    EXPECT_EQ(mark(), 0);
    press(Qt::Key_Space);
    ASSERT_EQ(mark(), 1);
    const QString total = form.geneltoplaml->text();
    EXPECT_NE(total, qv::FormatFloat(QStringLiteral("#,###,##0.00"), 0));

    // Export: Tab to "Excel Kaydet", Space.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sepet.xlsx"));
    qv::SaveDialogSeam::clear();
    qv::SaveDialogSeam::pushAnswer(file);
    ASSERT_TRUE(tabTo(form.Button2)) << where();
    press(Qt::Key_Space);
    EXPECT_EQ(qv::SaveDialogSeam::shown().size(), 1);
    EXPECT_TRUE(qvtest::waitUntil([&] { return QFileInfo(file).size() > 0; }));

    // Send: Tab to "Gönder"; in the confirmation a cargo type by Space, a
    // carrier by the arrow keys, a note, and "Evet".
    qv::MessageSeam::clear();
    qv::MessageSeam::setAutoAnswer(qv::mrOk);
    dialogs = 0;
    form.execDialog = [&](QDialog &d) {
        ++dialogs;
        auto &o = dynamic_cast<TONAYSIP &>(d);
        d.show();
        ASSERT_TRUE(activate(d));
        EXPECT_TRUE(o.Label2->text().endsWith(total));
        ASSERT_TRUE(tabTo(o.boxkargo)) << where();
        press(Qt::Key_Space);
        for (int i = 0; i < o.kargoCount() && o.kargocombo->count() < 2; ++i)
            press(Qt::Key_Down); // the next cargo type, as the arrow keys pick it
        ASSERT_GT(o.kargocombo->count(), 1);
        ASSERT_TRUE(tabTo(o.kargocombo)) << where();
        press(Qt::Key_Down);
        EXPECT_GT(o.kargocombo->currentIndex(), 0);
        ASSERT_TRUE(tabTo(o.aciklamagir)) << where();
        type(QStringLiteral("Klavyeyle verildi"));
        ASSERT_TRUE(tabTo(o.Button1)) << where();
        press(Qt::Key_Space);
    };
    ASSERT_TRUE(activate(form));
    ASSERT_TRUE(tabTo(form.Button1)) << where();
    press(Qt::Key_Space);
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(qvtest::count(qv::MessageSeam::shown(), QStringLiteral("Siparişiniz Gönderildi !")),
              1);
    EXPECT_EQ(qvtest::sql(server,
                          QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE CARINO = ? AND "
                                         "VERENINNOTU = ?"),
                          {carino, QStringLiteral("Klavyeyle verildi")})
                  .toInt(),
              1);
    ASSERT_TRUE(activate(form));

    // The previous orders: Ctrl+4, Enter opens the order, Escape closes it.
    // The order's window runs modal on its own, the invoice's through the
    // window's seam; both are closed by the key.
    QStringList opened;
    const auto closeByEscape = [&](QDialog &d) {
        opened << QString::fromLatin1(d.metaObject()->className());
        d.show();
        ASSERT_TRUE(activate(d));
        press(Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    };
    form.execDialog = closeByEscape;
    QTimer modal;
    QObject::connect(&modal, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (d && d->isVisible()
            && !opened.contains(QString::fromLatin1(d->metaObject()->className())))
            closeByEscape(*d);
    });
    modal.start(20);
    press(Qt::Key_4, Qt::ControlModifier);
    settle();
    ASSERT_GT(form.ONCEKILER->recordCount(), 0u);
    ASSERT_TRUE(within(form.cxGrid3->view())) << where();
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(activate(form));

    // The statement: Ctrl+5, down to an invoice, Enter opens it.
    press(Qt::Key_5, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(within(form.cxGrid5->view())) << where();
    qv::Dataset &e = *form.EKSTRE;
    press(Qt::Key_Down);
    for (std::size_t i = 0; i < e.recordCount(); ++i) {
        const int at = form.cxGrid5->focusedRow();
        if (at >= 0
            && e.value(std::size_t(at), e.fieldIndex(u"TURADI")).toString().contains(u"Fatura"))
            break;
        press(Qt::Key_Down);
    }
    press(Qt::Key_Return);
    EXPECT_EQ(opened,
              QStringList({QStringLiteral("Tayrinti_siparis"), QStringLiteral("Tayrinti_fatura")}));
    form.execDialog = nullptr;
}

} // namespace
