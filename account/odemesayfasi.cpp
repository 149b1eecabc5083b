/*
 * Builds the online payment address from the account number, the account name and the balance,
 * then opens it. The name and balance are percent-encoded byte by byte from UTF-8. The page first
 * goes to the first existing executable in a platform-specific list of browser paths, started
 * detached. If none exists, the system's default browser takes it. A launcher and a default opener
 * are kept in function-local statics; when set through their setters, they take the place of
 * QProcess and QDesktopServices. An empty balance stops everything with an error dialog.
 */
#include "odemesayfasi.h"

#include "baglantiu.h"
#include "config.h"
#include "machinefacts.h"
#include "messagedialog.h"
#include "messageseam.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

BrowserLauncher &browserLauncher()
{
    static BrowserLauncher launcher;
    return launcher;
}

DefaultBrowserOpener &defaultBrowserOpener()
{
    static DefaultBrowserOpener opener;
    return opener;
}

// Escapes control bytes, space, DEL, every byte of a multi-byte UTF-8 character, and the listed
// punctuation.
bool encoded(unsigned char byte)
{
    if (byte <= 0x20 || byte >= 0x7F)
        return true;
    static const char special[] = "*<>%\"{}|^[]`&=+#?/\\";
    for (const char *c = special; *c; ++c)
        if (byte == static_cast<unsigned char>(*c))
            return true;
    return false;
}

} // namespace

QString PaymentSiteBase()
{
    return QStringLiteral(QV_PAYMENT_SITE_BASE);
}

// Example: "A&B ç" becomes "A%26B%20%C3%A7". '&' is 0x26, whose high nibble 2 and low nibble 6
// index hex; 'ç' is the two UTF-8 bytes C3 A7.
QString EncodePaymentValue(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if (encoded(byte)) {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0x0F]);
        } else {
            out += QLatin1Char(ch);
        }
    }
    return out;
}

QString PaymentAddress(std::int32_t CARINO,
                       const QString &CariAdi,
                       const QString &bakiye,
                       const QString &base)
{
    // CARINO is written in decimal and is not encoded; only the name and the balance pass through
    // EncodePaymentValue.
    return base + QStringLiteral("brevakart.html?carino=") + QString::number(CARINO)
           + QStringLiteral("&sube=MERKEZ&firmasi=") + EncodePaymentValue(CariAdi)
           + QStringLiteral("&bakiye=") + EncodePaymentValue(bakiye);
}

QStringList WindowsChromePaths(const QString &windowsUserName)
{
    return {
        QStringLiteral("C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe"),
        QStringLiteral("C:\\Program Files (x86)\\Google\\Application\\chrome.exe"),
        QStringLiteral("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"),
        QStringLiteral("C:\\Program Files\\Google\\Chrome\\chrome.exe"),
        QStringLiteral("C:\\Users\\") + windowsUserName
            + QStringLiteral("\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"),
    };
}

QStringList LinuxChromePaths()
{
    return {
        QStringLiteral("/opt/google/chrome/chrome"),
        QStringLiteral("/usr/bin/google-chrome-stable"),
        QStringLiteral("/usr/bin/google-chrome"),
        QStringLiteral("/usr/bin/chromium"),
        QStringLiteral("/usr/bin/chromium-browser"),
        QStringLiteral("/snap/bin/chromium"),
    };
}

QStringList PaymentBrowserCandidates()
{
#ifdef Q_OS_WIN
    return WindowsChromePaths(WindowsUserName());
#else
    return LinuxChromePaths();
#endif
}

// The first path that exists and is not a directory wins, so list order is priority; an empty
// string means none was found.
QString FindPaymentBrowser(const QStringList &candidates)
{
    for (const QString &path : candidates) {
        const QFileInfo info(path);
        if (info.exists() && !info.isDir())
            return path;
    }
    return {};
}

void SetBrowserLauncher(BrowserLauncher launcher)
{
    // An empty function restores the default, because OpenPaymentPage calls the launcher only when
    // it is set.
    browserLauncher() = std::move(launcher);
}

void SetDefaultBrowserOpener(DefaultBrowserOpener opener)
{
    defaultBrowserOpener() = std::move(opener);
}

bool OpenPaymentPage(const TSonucBilgisi &bilgi,
                     const QString &bakiye,
                     QWidget *owner,
                     const QStringList &browsers)
{
    // Without a balance no address is built, and false tells the caller the page did not open.
    if (bakiye.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !"),
                          int(qv::DialogKind::Error),
                          qv::buttonSet({qv::mbOK}),
                          qv::mbOK,
                          owner);
        return false;
    }
    const QString address = PaymentAddress(bilgi.CARINO(), bilgi.CariAdi(), bakiye);
    const QString browser = FindPaymentBrowser(browsers);
    if (!browser.isEmpty()) {
        // The page counts as opened once a browser path is found.
        if (browserLauncher())
            browserLauncher()(browser, {address});
        else
            QProcess::startDetached(browser, {address});
        return true;
    }
    // No Chrome: the system's own browser takes the address; the warning is
    // for a computer that cannot open a web page at all.
    const QUrl url(address, QUrl::StrictMode);
    const bool opened
        = defaultBrowserOpener() ? defaultBrowserOpener()(url) : QDesktopServices::openUrl(url);
    // Even after the warning, true is returned, so notOpened is not emitted for this case.
    if (!opened) {
        ShowWarning(QStringLiteral("Sisteminiz Güvenli Değil\r\nÖdeme Alamıyoruz !\r\nLütfen "
                                   "Windows'u güncelleyiniz"),
                    owner);
    }
    return true;
}
