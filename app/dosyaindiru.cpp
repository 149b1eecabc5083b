/*
 * Downloads the client installer over HTTP and starts it, inside a dialog that cannot be dismissed
 * while the work runs. Yeni builds the dialog with its message and URL. Showing or activating the
 * dialog calls FormActivate, which starts Download; basladi makes sure this happens only once.
 * Progress signals update the label and bar through NetHTTPClient1ReceiveData. The finished signal
 * reaches Downloaded, which checks the reply, writes the body to InstallerPath and passes it to
 * RunInstaller. Each outcome, error or success, sets m_finished and ends in finish, which
 * terminates the process. setStarter replaces the launch step, and createdCount reports how many
 * dialogs were constructed.
 */
#include "dosyaindiru.h"

#include "config.h"
#include "exitseam.h"
#ifdef Q_OS_WIN
#include "machinefacts.h"
#endif
#include "messageseam.h"
#include "sharedsettings.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

namespace {

// Passed to setTransferTimeout in Download. When the transfer stalls this long, the reply is
// cancelled, and Downloaded reports that cancel as a time-out.
constexpr int kTimeoutMs = 60000;
const QString InstallerFileName = QStringLiteral("QuorvelSetup.exe");

// Incremented by every constructor call and never decremented, so createdCount reports how many
// dialogs were built over the process's lifetime, not how many are alive.
int g_created = 0;

// The launch hook is held in a function-local static so it exists before first use. It stays empty
// until setStarter fills it, and while empty RunInstaller uses the platform launch.
std::function<bool(const QString &, const QStringList &)> &starter()
{
    static std::function<bool(const QString &, const QStringList &)> s;
    return s;
}

} // namespace

// Sets up the message, URL and start flag but does not download anything. The download begins only
// when the dialog is shown. The label ends with the server's version and ClientVersion joined by a
// dash, so for example 12 and 11 give "Version: 12-11".
Tdosyaindir *Tdosyaindir::Yeni(QWidget *owner, int version)
{
    auto *w = new Tdosyaindir(owner);
    w->sLabel1->setText(QStringLiteral("Quorvel Otomotiv B2B Programının\r\nYeni versiyonu "
                                       "indirilecektir\r\nLütfen Bekleyiniz...!\r\nVersion: ")
                        + QString::number(version) + QLatin1Char('-')
                        + QString::number(ClientVersion));
    w->Url = InstallerUrl();
    w->basladi = false;
    return w;
}

Tdosyaindir::Tdosyaindir(QWidget *owner)
    : QDialog(owner)
{
    // Counted before any widget exists, so every construction is counted, including those made
    // directly rather than through Yeni.
    ++g_created;
    setObjectName(QStringLiteral("dosyaindir"));
    setWindowTitle(QStringLiteral("Dosya İndir"));
    // No close button: the update cannot be skipped from here.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(543, 309);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    sLabel1 = new QLabel(this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setAlignment(Qt::AlignCenter);
    sLabel1->setWordWrap(true);
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(27);
    sLabel1->setFont(big);
    QPalette pal = sLabel1->palette();
    pal.setColor(QPalette::WindowText, QColor(0x43, 0x4c, 0x58)); // 5786691 as BGR
    sLabel1->setPalette(pal);
    layout->addWidget(sLabel1, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The fixed height leaves the bilgi label and the progress bar to share 58 pixels, while the
    // message label takes the rest through its stretch factor of 1.
    Panel1->setFixedHeight(58);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    bilgi = new QLabel(Panel1);
    bilgi->setObjectName(QStringLiteral("bilgi"));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setPixelSize(13);
    bold.setBold(true);
    bilgi->setFont(bold);
    panelLayout->addWidget(bilgi);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    panelLayout->addWidget(ProgressBar1, 1);
    layout->addWidget(Panel1);

    m_http = new QNetworkAccessManager(this);
    m_http->setCookieJar(nullptr); // cookies are not kept
}

// Only a download still in flight has m_reply set, because Downloaded clears it first.
Tdosyaindir::~Tdosyaindir()
{
    if (m_reply) {
        // Leaving early (tests): no error box for our own abort.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

int Tdosyaindir::exec()
{
    return QDialog::exec();
}

// A non-empty QV_INSTALLER_URL from the build configuration wins. Otherwise the installer file
// name is appended to WebSiteBase, which must therefore end with a separator.
QString Tdosyaindir::InstallerUrl()
{
    const QString configured = QStringLiteral(QV_INSTALLER_URL);
    if (!configured.isEmpty())
        return configured;
    return WebSiteBase + InstallerFileName;
}

// The generic data folder is used, with the temp folder as fallback when Qt reports none. Download
// and Downloaded both call this, so the file they delete and the file they write are the same.
QString Tdosyaindir::InstallerPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir::toNativeSeparators(QDir(folder).filePath(InstallerFileName));
}

QString Tdosyaindir::ProgressText(qint64 readCount, qint64 contentLength, const QLocale &locale)
{
    // Plain fixed-point numbers with the locale's decimal separator, no grouping.
    QLocale loc(locale);
    loc.setNumberOptions(loc.numberOptions() | QLocale::OmitGroupSeparator);
    const double percent = double(readCount) / double(contentLength) * 100.0;
    const double mb = 1024.0 * 1024.0;
    return QStringLiteral("Bilgi: %") + loc.toString(percent, 'f', 2)
           + QStringLiteral("  İndirilen: ") + loc.toString(double(readCount) / mb, 'f', 2)
           + QLatin1Char('/') + loc.toString(double(contentLength) / mb, 'f', 2)
           + QStringLiteral(" Mb");
}

int Tdosyaindir::createdCount()
{
    return g_created;
}

void Tdosyaindir::setStarter(std::function<bool(const QString &, const QStringList &)> s)
{
    starter() = std::move(s);
}

// The dialog is centred on its screen's free area before it appears.
void Tdosyaindir::showEvent(QShowEvent *event)
{
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    // Some platforms never activate a window; start from the event loop anyway.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

// Activation can arrive before or after the queued call from showEvent. Both paths reach Download,
// which the basladi flag turns into a single start.
void Tdosyaindir::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Until m_finished is set, both closing the window and pressing Escape (through reject) are
// ignored, so the dialog stays up for the whole download.
void Tdosyaindir::closeEvent(QCloseEvent *event)
{
    if (m_finished)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void Tdosyaindir::reject()
{
    if (m_finished)
        QDialog::reject();
}

void Tdosyaindir::FormActivate()
{
    Download();
}

void Tdosyaindir::Download()
{
    if (basladi)
        return;
    basladi = true;

    // An installer left from an earlier run is removed first, so a failed download leaves no old
    // file at this path.
    const QString path = InstallerPath();
    if (QFile::exists(path))
        QFile::remove(path);

    QNetworkRequest request{QUrl(Url)};
    request.setRawHeader("Accept",
                         "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,"
                         "image/apng,*/*;q=0.8");
    // Accept-Encoding is left to Qt: it sends "gzip, deflate" itself and only
    // then inflates the body; setting it here would save a compressed file.
    request.setRawHeader("Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) "
                                     "AppleWebKit/537.36 (KHTML, like Gecko) "
                                     "Chrome/60.0.3112.32 Safari/537.36"));
    // Redirects are followed unless they lead from HTTPS to plain HTTP. The cookie and cache
    // settings make each attempt fetch afresh from the network.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Runs from the start of the request, so it covers the connect as well.
    request.setTransferTimeout(kTimeoutMs);

    m_reply = m_http->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        NetHTTPClient1ReceiveData(total, received);
    });
    connect(m_reply, &QNetworkReply::finished, this, &Tdosyaindir::Downloaded);
}

void Tdosyaindir::NetHTTPClient1ReceiveData(qint64 contentLength, qint64 readCount)
{
    // Qt reports -1 while the size is unknown. The label and bar then stay as they are until a
    // real length arrives.
    if (contentLength <= 0)
        return;
    bilgi->setText(ProgressText(readCount, contentLength));
    // The bar counts in int; very large files are shown in coarser units.
    qint64 unit = 1;
    // Example: a 6442450944-byte body is above INT_MAX, so unit becomes 1024 and the bar's maximum
    // is 6291456.
    while (contentLength / unit > INT_MAX)
        unit *= 1024;
    ProgressBar1->setMaximum(int(contentLength / unit));
    ProgressBar1->setValue(int(qMin(readCount, contentLength) / unit));
}

void Tdosyaindir::NetHTTPClient1RequestError(const QString &error)
{
    m_finished = true;
    qv::MessageSeam::showMessage(QStringLiteral("Hata Oluştu !\r\nHata: ") + error);
    finish();
}

// m_reply is cleared before anything else, so the destructor will not abort a reply that has
// already finished.
void Tdosyaindir::Downloaded()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply || m_finished)
        return;
    reply->deleteLater();

    if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Only the transfer time-out cancels this request.
        NetHTTPClient1RequestError(QStringLiteral("The operation timed out"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        NetHTTPClient1RequestError(reply->errorString());
        return;
    }
    // An error page is not an installer, whatever its status says.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means no HTTP status was reported, and it is accepted. Any other status
    // outside 200 to 299 stops here before anything is written.
    if (status != 0 && (status < 200 || status > 299)) {
        NetHTTPClient1RequestError(
            QStringLiteral("HTTP %1 %2")
                .arg(status)
                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        return;
    }

    const QByteArray body = reply->readAll();
    const QString path = InstallerPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The installer is written only when the whole body lands on disk. A short write or a failed
    // flush is reported as an error with the file's message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) != body.size()
        || !file.flush()) {
        NetHTTPClient1RequestError(file.errorString());
        return;
    }
    file.close();
    // The execute bits matter on platforms that start the file directly. They are added to
    // whatever permissions the file already has.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    RunInstaller(path);
}

void Tdosyaindir::RunInstaller(const QString &path)
{
    // Set before launching so that close and reject no longer refuse, and so a late finished
    // signal is ignored by Downloaded.
    m_finished = true;
    const QStringList arguments{QStringLiteral("/silent")};
    // A failed start ends the program all the same.
    if (starter())
        starter()(path, arguments);
    else
#ifdef Q_OS_WIN
        ShellOpen(path, arguments.join(u' '));
#else
        QProcess::startDetached(path, arguments, QFileInfo(path).absolutePath());
#endif
    finish();
}

void Tdosyaindir::finish()
{
    qv::terminateProcess(0);
    // Only reached when a test keeps the process alive.
    QDialog::done(0);
}
