/*
 * Tests the order confirmation dialog on its own, against a test server started once for the suite
 * with seeded stock. Each test opens the dialog through TONAYSIP::Ac with a fixed warning text and
 * amount, then drives it. Selecting a cargo type refills the carrier combo, and Button1Click runs
 * its checks in order, showing one warning per failed check. Dialogs are auto-answered Ok and
 * collected through MessageSeam. Tests that change the server's tables put them back, so the
 * shared server stays as the next test expects.
 */
#include "mainwindowfixture.h"

#include "ONAYSIPU.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The confirmation dialog on its own, against the server's delivery and
// cargo lists; each test arranges the lists it needs.
class Confirmation : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One server for the whole suite; tests that delete rows restore them before they end.
        server = new qvtest::DevServer({QStringLiteral("--seed-stock"), QStringLiteral("50")});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        qv::MessageSeam::clear();
        qv::MessageSeam::setAutoAnswer(qv::mrOk);
        qvtest::pointAt(connection, server->port());
        // A login record for a seeded dealer account on this server.
        login = qvtest::loginRecord(server->port(), QStringLiteral("DEMO-BAYI-0001"));
    }
    void TearDown() override { qv::MessageSeam::clear(); }

    std::unique_ptr<TONAYSIP> open()
    {
        // 'Vadesi geçmiş bakiye' ends up in Label3, and '1.234,50' at the end of Label2, as the
        // first test checks.
        return std::unique_ptr<TONAYSIP>(TONAYSIP::Ac(nullptr,
                                                      &connection,
                                                      QStringLiteral("Vadesi geçmiş bakiye"),
                                                      login.get(),
                                                      QStringLiteral("1.234,50")));
    }
    // The index of the cargo type with this id.
    static int cargoType(const TONAYSIP &d, int id)
    {
        // Cargo types are found by id rather than position; -1 when no type has that id.
        for (int i = 0; i < d.kargoCount(); ++i)
            if (d.kargoId(i) == id)
                return i;
        return -1;
    }
    static QStringList warnings()
    {
        QStringList texts;
        for (const qv::DialogRecord &r : qv::MessageSeam::shown())
            texts << r.text;
        return texts;
    }

    static qvtest::DevServer *server;
    qv::SQLConnection connection;
    std::unique_ptr<TSonucBilgisi> login;
};

qvtest::DevServer *Confirmation::server = nullptr;

TEST_F(Confirmation, OpensWithTheSecondDeliveryKindAndNoCargoType)
{
    auto d = open();
    // At least three delivery kinds are seeded; index 1 starts selected and no cargo type is
    // chosen.
    ASSERT_GE(d->teslimCount(), 3);
    EXPECT_EQ(d->teslimIndex(), 1);
    EXPECT_EQ(d->kargoIndex(), -1);
    EXPECT_EQ(d->Label3->text(), QStringLiteral("Vadesi geçmiş bakiye"));
    EXPECT_TRUE(d->Label2->text().endsWith(QStringLiteral("\nTutar    : 1.234,50")));

    // The checks come in their order: cargo type, then carrier.
    d->Button1Click();
    // Cargo type 1 has several carriers, so the combo stays on the blank and the next click warns
    // about the carrier.
    d->selectKargo(cargoType(*d, 1));
    EXPECT_EQ(d->kargocombo->currentIndex(), 0); // several carriers: the blank
    d->Button1Click();
    EXPECT_EQ(warnings(),
              QStringList({QStringLiteral("Lütfen Kargo Türünü Seçiniz !"),
                           QStringLiteral("Lütfen Kargo  Seçiniz !")}));
    EXPECT_NE(d->result(), QDialog::Accepted);

    // An empty notice clears the label; a carrier with one shows it.
    d->kargocombo->setCurrentText(QStringLiteral("YURTİÇİ KARGO"));
    EXPECT_FALSE(d->uyarikargo->text().isEmpty());
    d->kargocombo->setCurrentText(QStringLiteral("MNG KARGO"));
    EXPECT_TRUE(d->uyarikargo->text().isEmpty());

    // With delivery kind, cargo type and carrier all set, the dialog accepts, and td holds the id
    // of delivery kind 1.
    d->Button1Click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->KN, 3);
    EXPECT_EQ(d->kt, 1);
    EXPECT_EQ(d->td, d->teslimId(1));
}

TEST_F(Confirmation, ASingleCarrierIsChosenAtOnceWithItsNotice)
{
    // Removing carrier 7 leaves cargo type 3 with a single carrier; the row is inserted again at
    // the end of the test.
    qvtest::sql(*server, QStringLiteral("DELETE FROM KARGO_FIRMA WHERE SIRANO = 7"));
    auto d = open();
    d->selectKargo(cargoType(*d, 3));
    // The blank comes first, then the only carrier, which is selected at once with its notice.
    EXPECT_EQ(d->kargocombo->count(), 2);
    EXPECT_EQ(d->kargocombo->itemText(0), QStringLiteral(" "));
    EXPECT_EQ(d->kargocombo->currentText(), QStringLiteral("HOROZ LOJİSTİK"));
    EXPECT_EQ(d->uyarikargo->text(), QStringLiteral("Anlaşmalı kargoda teslimat 2-3 iş günüdür."));

    // Another cargo type refills the list with the blank first again.
    d->selectKargo(cargoType(*d, 2));
    EXPECT_EQ(d->kargocombo->currentIndex(), 0);
    EXPECT_TRUE(d->uyarikargo->text().isEmpty());
    // Restores the removed carrier for later tests in the suite.
    qvtest::sql(*server,
                QStringLiteral("INSERT INTO KARGO_FIRMA (SIRANO, KARGOID, ADI, UYARI) "
                               "VALUES (7, 3, 'PTT KARGO', '')"));
}

TEST_F(Confirmation, WithoutDeliveryKindsOnlyTheFirstCheckAnswers)
{
    // The delivery kinds are copied aside and deleted only while the dialog opens, then put back,
    // so the dialog loads an empty list but the shared server keeps its rows.
    qvtest::sql(*server, QStringLiteral("CREATE TABLE TESLIM_YEDEK AS SELECT * FROM TESLIM_TURU"));
    qvtest::sql(*server, QStringLiteral("DELETE FROM TESLIM_TURU"));
    auto d = open();
    qvtest::sql(*server, QStringLiteral("INSERT INTO TESLIM_TURU SELECT * FROM TESLIM_YEDEK"));
    qvtest::sql(*server, QStringLiteral("DROP TABLE TESLIM_YEDEK"));

    EXPECT_EQ(d->teslimCount(), 0);
    // Cargo type and carrier are both set, so the only warning left is the delivery-kind one, and
    // the dialog stays open.
    d->selectKargo(cargoType(*d, 1));
    d->kargocombo->setCurrentIndex(1);
    d->Button1Click();
    EXPECT_EQ(warnings(), QStringList({QStringLiteral("Lütfen Teslim Durumu Seçiniz !")}));
    EXPECT_NE(d->result(), QDialog::Accepted);
}

} // namespace
