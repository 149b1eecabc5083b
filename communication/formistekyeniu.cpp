/*
 * A dialog that shows the request form at a web address passed to Navigate, which is called after
 * construction. When built with WebEngine, the page loads in an embedded browser view. Otherwise
 * the address goes to an opener set through SetRequestFormOpener, or to the desktop's default
 * handler, and a label reports the outcome next to a link for opening the form by hand. The Kapat
 * button closes the dialog.
 */
#include "formistekyeniu.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#ifdef QV_HAVE_WEBENGINE
#include <QWebEngineView>

#include <unistd.h>
#else
#include <QDesktopServices>
#include <QLabel>
#endif

namespace {

#ifdef QV_HAVE_WEBENGINE

// Chromium's sandbox refuses to start for root and the browser process
// exits; it must be off before the first browser object exists.
void allowBrowserAsRoot()
{
    // The variable is set only for an effective root user and only when it is not already set, so
    // a value already in the environment is kept; the constructor calls this before making the
    // view.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
#else
RequestFormOpener &opener()
{
    // The opener stays empty until SetRequestFormOpener sets it.
    static RequestFormOpener o;
    return o;
}
#endif

} // namespace

#ifndef QV_HAVE_WEBENGINE
void SetRequestFormOpener(RequestFormOpener o)
{
    opener() = std::move(o);
}
#endif

Tformistekyeni::Tformistekyeni(QWidget *owner)
    : QDialog(owner)
{
#ifdef QV_HAVE_WEBENGINE
    allowBrowserAsRoot();
#endif
    setObjectName(QStringLiteral("formistekyeni"));
    resize(780, 555);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

#ifdef QV_HAVE_WEBENGINE
    sitem = new QWebEngineView(this);
    sitem->setObjectName(QStringLiteral("sitem"));
    layout->addWidget(sitem, 1);
#else
    bilgi = new QLabel(this);
    bilgi->setObjectName(QStringLiteral("bilgi"));
    bilgi->setAlignment(Qt::AlignCenter);
    bilgi->setWordWrap(true);
    bilgi->setTextInteractionFlags(Qt::TextBrowserInteraction);
    bilgi->setOpenExternalLinks(true);
    layout->addWidget(bilgi, 1);
#endif

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QHBoxLayout(Panel1);
    Button1 = new QPushButton(QStringLiteral("Kapat"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    panelLayout->addWidget(Button1);
    panelLayout->addStretch(1);
    layout->addWidget(Panel1);
    connect(Button1, &QPushButton::clicked, this, &Tformistekyeni::Button1Click);

    // The dialog is centred on the available area of its screen, using the size set above.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void Tformistekyeni::Navigate(const QString &url)
{
    // Tolerant parsing encodes the blank of "kullanici= " as the browser would.
    const QUrl address(url, QUrl::TolerantMode);
#ifdef QV_HAVE_WEBENGINE
    sitem->setUrl(address);
#else
    // A set opener takes precedence over the desktop handler; either one reports whether the
    // address was opened.
    const bool opened = opener() ? opener()(address) : QDesktopServices::openUrl(address);
    // The address is fully encoded and HTML-escaped before it goes into the link.
    const QString link = QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(address.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                  QStringLiteral("İstek formunu aç"));
    bilgi->setText(opened ? QStringLiteral("İstek formu web tarayıcınızda açıldı.<br>") + link
                          : QStringLiteral("İstek formu açılamadı.<br>") + link);
#endif
}

void Tformistekyeni::Button1Click()
{
    close();
}
