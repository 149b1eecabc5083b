// The promotions on a host of their own, without the main window: what they
// need of a window is only what IPageHost lends them, the tabs they are given
// and the targets they hand back. Against the real development server.

#include "mainwindowfixture.h"

#include "RealTimeMarquee.h"
#include "acilisreklamu.h"
#include "animatedpicture.h"
#include "duyurular.h"
#include "inworker.h"
#include "pagehost.h"
#include "tanitimlar.h"

#include <QDialog>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace {

using qvtest::sql;
using qvtest::waitUntil;

// Lends a connection to the server and its login record; records the
// captions it is asked to write and runs modal windows through a handler.
class RecordingHost final : public IPageHost
{
public:
    explicit RecordingHost(const qvtest::DevServer &server)
        : record(qvtest::loginRecord(server.port(), QStringLiteral("DEMO-BAYI-0001")))
    {
        qvtest::pointAt(connection, server.port());
    }

    qv::SQLConnection &mainConnection() override { return connection; }
    TSonucBilgisi *loginRecord() override { return record.get(); }
    void setPageCaption(QWidget *page, const QString &caption) override
    {
        captions[page] = caption;
    }
    int execModal(QDialog &dialog) override
    {
        if (modal)
            modal(dialog);
        return dialog.result();
    }
    int ScreenWidth() const override { return 1350; }

    qv::SQLConnection connection;
    std::unique_ptr<TSonucBilgisi> record;
    std::map<QWidget *, QString> captions;
    std::function<void(QDialog &)> modal;
};

// A tab page as the window makes it: a widget with a column layout.
std::unique_ptr<QWidget> tabPage()
{
    auto page = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

class PromotionsOnHost : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new qvtest::DevServer({QStringLiteral("--seed-stock"), QStringLiteral("50")});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->running()) << "the development server did not start";
        qv::MessageSeam::clear();
        host = std::make_unique<RecordingHost>(*server);
        ASSERT_GT(host->record->CARINO(), 0) << "the demo dealer's computer is not registered";
    }
    void TearDown() override { qv::MessageSeam::clear(); }

    static qvtest::DevServer *server;
    std::unique_ptr<RecordingHost> host;
};

qvtest::DevServer *PromotionsOnHost::server = nullptr;

TEST_F(PromotionsOnHost, BannersTickerAndBalloonCaptionsFillWhatTheyAreGiven)
{
    QWidget window;
    TTanitimlar tanitimlar(*host);
    tanitimlar.BuildHeaderBanner(&window);
    tanitimlar.BuildBannerStrip(&window);
    tanitimlar.BuildTickerPanel(&window);
    QWidget sepet, yeniler, kampanyali, duyurular, bakiyeler;
    tanitimlar.setBalloonPages({&sepet, &yeniler, &kampanyali, &duyurular, &bakiyeler});

    // The loaders as the start-up step runs them: on a thread of their own,
    // handing their changes over to this one.
    qvtest::inWorker([&] {
        tanitimlar.LoadTicker();
        tanitimlar.BannerREsimAl();
        tanitimlar.BannerREsimAlUst();
        tanitimlar.BannerREsimAlAlt();
        tanitimlar.BalonYaz();
    });
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());

    EXPECT_TRUE(tanitimlar.RxGIFAnimator1->hasMovie());
    EXPECT_TRUE(tanitimlar.RxGIFAnimator2->hasPicture());
    EXPECT_TRUE(tanitimlar.RealTimeMarquee1->isVisibleTo(&window));
    EXPECT_EQ(tanitimlar.Panel5->height(), tanitimlar.RealTimeMarquee1->height() + 40);
    QImage drawn;
    tanitimlar.RealTimeMarquee1DrawItem(tanitimlar.RealTimeMarquee1, nullptr, drawn);
    EXPECT_FALSE(drawn.isNull());
    EXPECT_TRUE(tanitimlar.kayanyazi->Active());
    EXPECT_EQ(tanitimlar.kayanyazi->Items()->Count(), 1);

    // Every caption goes through the host, to the tab it was given for.
    const int carino = host->record->CARINO();
    const auto number = [](const char *statement, const QVariantList &values = {}) {
        return sql(*server, QString::fromLatin1(statement), values).toInt();
    };
    EXPECT_EQ(host->captions[&sepet],
              TabCountCaption(number("SELECT COUNT(*) FROM SEPET WHERE CARINO = ? AND "
                                     "SIPARISNO IS NULL",
                                     {carino}),
                              QStringLiteral("Sepet")));
    EXPECT_EQ(host->captions[&yeniler],
              TabCountCaption(number("SELECT COUNT(*) FROM STOK WHERE YENI = 1"),
                              QStringLiteral("Yeni Stoklar")));
    EXPECT_TRUE(host->captions[&kampanyali].endsWith(QStringLiteral("=Kampanyalı")));
    EXPECT_EQ(host->captions[&duyurular], QStringLiteral("7=Duyurular"));
    EXPECT_TRUE(host->captions[&bakiyeler].endsWith(QStringLiteral("=Bakiyeler")));
    EXPECT_EQ(host->captions.size(), 5u);
}

TEST_F(PromotionsOnHost, TheOpeningScreensCountAndHandTheirTargetBack)
{
    QWidget window;
    std::unique_ptr<QWidget> page = tabPage();
    auto *busy = new qv::AnimatedPicture(&window);
    TDuyurular duyurular(*host, &window);
    duyurular.Build(page.get(), busy);
    QStringList targets;
    QObject::connect(
        &duyurular, &TDuyurular::targetChosen, [&](const QString &target) { targets << target; });

    qvtest::inWorker([&] { duyurular.AcilisReklamAdetAl(); });
    EXPECT_EQ(duyurular._acilisadet, 5);
    EXPECT_EQ(host->captions[page.get()], QStringLiteral("5=Duyurular"));

    // The first screen, clicked: its target goes to whoever listens.
    int shown = 0;
    host->modal = [&](QDialog &d) {
        auto &screens = dynamic_cast<Tacilisreklam &>(d);
        ++shown;
        EXPECT_EQ(screens.parentWidget(), &window);
        d.show();
        ASSERT_TRUE(waitUntil([&] { return !screens.fetching(); }));
        screens.cxImage1Click();
    };
    duyurular.ShowOpeningScreens();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(targets, QStringList{QStringLiteral("#KAMPANYA#")});

    // Closed without a choice: nothing to follow.
    host->modal = [&](QDialog &d) {
        ++shown;
        d.reject();
    };
    duyurular.ShowOpeningScreens();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(targets.size(), 1);
}

TEST_F(PromotionsOnHost, TheAnnouncementsTabListsTheScreensAndHandsTargetsBack)
{
    QWidget window;
    std::unique_ptr<QWidget> page = tabPage();
    auto *busy = new qv::AnimatedPicture(&window);
    TDuyurular duyurular(*host, &window);
    duyurular.Build(page.get(), busy);
    ASSERT_EQ(page->findChild<QTableWidget *>(QStringLiteral("cxGridduyuru")),
              duyurular.cxGridduyuru);
    QStringList targets;
    QObject::connect(
        &duyurular, &TDuyurular::targetChosen, [&](const QString &target) { targets << target; });

    duyurular.sTabSheetduyuruShow();
    EXPECT_TRUE(duyurular.announcementsLoading());
    EXPECT_FALSE(duyurular.cxGridduyuru->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !duyurular.announcementsLoading(); }));
    EXPECT_TRUE(duyurular.cxGridduyuru->isEnabled());
    ASSERT_EQ(duyurular.cxGridduyuru->rowCount(), 7);
    EXPECT_TRUE(qv::MessageSeam::shown().isEmpty());

    for (const int row : {4, 1, 0, 2}) {
        duyurular.cxGridduyuru->setCurrentCell(row, 0);
        duyurular.cxGridduyuruBandedDuyuruDblClick();
    }
    // The row without a target hands nothing back.
    EXPECT_EQ(targets,
              (QStringList{QStringLiteral("#YENİ#"),
                           QStringLiteral("#KAMPANYA#"),
                           QStringLiteral("BALATA")}));
}

} // namespace
