#pragma once

// The online payment page ("Sanal Pos"): the payment address of the
// account, the browser it opens in, and the page's opening step.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QUrl;
class QWidget;
class TSonucBilgisi;

// The payment site's root, ending with "/" (a build setting).
QString PaymentSiteBase();

// A query value as the payment address carries it: blanks, control
// characters, everything outside ASCII and * < > % " { } | ^ [ ] ` become
// %XX per UTF-8 byte (upper-case digits). So do & = + # ? / \, which would
// otherwise end the value early or change its meaning.
QString EncodePaymentValue(const QString &value);

// base + "brevakart.html?carino=" + CARINO + "&sube=MERKEZ&firmasi=" +
// CariAdi + "&bakiye=" + balance, with the two texts encoded.
QString PaymentAddress(std::int32_t CARINO,
                       const QString &CariAdi,
                       const QString &bakiye,
                       const QString &base = PaymentSiteBase());

// Where Google Chrome is looked for, first found wins. Windows: the
// installation paths, the last one in the user's own folder. Elsewhere:
// Google Chrome, then Chromium at their usual installed paths.
QStringList WindowsChromePaths(const QString &windowsUserName);
QStringList LinuxChromePaths();
QStringList PaymentBrowserCandidates();
// The first candidate that exists as a file; empty when none does.
QString FindPaymentBrowser(const QStringList &candidates = PaymentBrowserCandidates());

// How the browser is started; tests put their own. nullptr restores the
// default (a detached process). Returns whether it started.
using BrowserLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;
void SetBrowserLauncher(BrowserLauncher launcher);

// How the address is handed to the system's default browser when no Chrome
// is found; tests put their own. nullptr restores QDesktopServices.
using DefaultBrowserOpener = std::function<bool(const QUrl &address)>;
void SetDefaultBrowserOpener(DefaultBrowserOpener opener);

// ssShow after GetAccountStatus. An empty balance shows "Bağlantı Hatası"
// and returns false: the caller goes back to the stock list. Otherwise the
// first Chrome found is started with the address as its only argument; with
// none, the default browser opens the address; only when that fails too is
// the warning that the system is not safe shown. All return true (the page
// stays).
bool OpenPaymentPage(const TSonucBilgisi &bilgi,
                     const QString &bakiye,
                     QWidget *owner,
                     const QStringList &browsers = PaymentBrowserCandidates());
