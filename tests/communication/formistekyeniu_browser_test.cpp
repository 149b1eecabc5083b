// Without an embedded browser (Windows) the request form goes to the default
// browser: the address the login builds, encoded as a browser sends it; the
// window says where it went and offers the link again.

#include "formistekyeniu.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(TformistekyeniWithoutWebEngine, OpensTheFormInTheDefaultBrowser)
{
    struct Case
    {
        const char *name;
        bool opened; // what the browser start reports
        const char *says;
    };
    const Case cases[] = {
        {"browser started", true, "İstek formu web tarayıcınızda açıldı."},
        {"no browser", false, "İstek formu açılamadı."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QUrl> opened;
        SetRequestFormOpener([&](const QUrl &url) {
            opened.append(url);
            return c.opened;
        });
        Tformistekyeni w(nullptr);
        w.setWindowTitle(QStringLiteral("Quorvel Otomotiv B2B İstek Formu"));
        w.Navigate(QStringLiteral(
            "http://127.0.0.1:9091/formmailgonder.aspx?carino=0&kullanici= &id=TEST-PC-1"));
        w.show();

        ASSERT_EQ(opened.size(), 1);
        const QString sent = QStringLiteral(
            "http://127.0.0.1:9091/formmailgonder.aspx?carino=0&kullanici=%20&id=TEST-PC-1");
        EXPECT_EQ(opened.front().toString(QUrl::FullyEncoded), sent);

        auto *bilgi = w.findChild<QLabel *>(QStringLiteral("bilgi"));
        ASSERT_NE(bilgi, nullptr);
        EXPECT_TRUE(bilgi->text().startsWith(QString::fromUtf8(c.says)))
            << bilgi->text().toStdString();
        EXPECT_TRUE(bilgi->text().contains(QStringLiteral("href=\"") + sent.toHtmlEscaped() + u'"'))
            << bilgi->text().toStdString();

        auto *kapat = w.findChild<QPushButton *>(QStringLiteral("Button1"));
        ASSERT_NE(kapat, nullptr);
        EXPECT_EQ(kapat->text(), QStringLiteral("Kapat"));
        kapat->click();
        EXPECT_FALSE(w.isVisible());
    }
    SetRequestFormOpener(nullptr);
}

} // namespace
