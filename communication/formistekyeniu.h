#pragma once

// The request form window: the distributor's request form web page in an
// embedded browser, for a computer that is not registered for any account.
// Without QtWebEngine (Windows) the page opens in the default browser and
// the window says so.

#include <QDialog>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QUrl;
class QWebEngineView;

#ifndef QV_HAVE_WEBENGINE
// How the page is handed to the default browser; tests put their own.
// nullptr restores QDesktopServices::openUrl.
using RequestFormOpener = std::function<bool(const QUrl &url)>;
void SetRequestFormOpener(RequestFormOpener opener);
#endif

class Tformistekyeni : public QDialog
{
    Q_OBJECT

public:
    explicit Tformistekyeni(QWidget *owner);

    void Navigate(const QString &url);

#ifdef QV_HAVE_WEBENGINE
    QWebEngineView *sitem = nullptr;
#else
    QLabel *bilgi = nullptr; // where the page went
#endif
    QFrame *Panel1 = nullptr;
    QPushButton *Button1 = nullptr;

    void Button1Click();
};
