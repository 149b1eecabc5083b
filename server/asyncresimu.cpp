/*
 * A picture control that fetches its image over HTTP. setUrl starts a GET on the owned network
 * manager, Geldi handles each finished reply, and DecodeResponse turns the body into a pixmap by
 * the response's content type. m_running counts replies between start and finish. iptal is set
 * only by the destructor and makes later replies abort or be ignored.
 */
#include "asyncresimu.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

TAsyncResim::TAsyncResim(QWidget *owner)
    : qv::AnimatedPicture(owner)
    , FHTTPClient(new QNetworkAccessManager(this))
{
    setStretch(true);
    setProportional(true);
    setCenter(true);
    setSpinnerWhenEmpty(false);
    setAttribute(Qt::WA_TranslucentBackground);
}

TAsyncResim::~TAsyncResim()
{
    // A download still running must not reach a control that is going away.
    iptal = true;
    // Replies are found as children of the manager; disconnecting before abort keeps the finished
    // signal that abort raises from reaching Geldi.
    const auto replies = FHTTPClient->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
    }
}

void TAsyncResim::setUrl(const QString &url)
{
    if (url == FUrl)
        return;
    FUrl = url;
    StartDownload();
}

void TAsyncResim::StartDownload()
{
    if (FUrl.isEmpty())
        return;
    QNetworkRequest request{QUrl(FUrl)};
    QNetworkReply *reply = FHTTPClient->get(request);
    ++m_running;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { AbortIfCancelled(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Geldi(reply); });
}

void TAsyncResim::AbortIfCancelled(QNetworkReply *reply)
{
    if (iptal)
        reply->abort();
}

void TAsyncResim::Geldi(QNetworkReply *reply)
{
    // deleteLater rather than delete, since this runs inside the reply's own finished signal.
    reply->deleteLater();
    --m_running;
    bool decoded = false;
    // A failed download or an error page gives nothing; the control stays as it was.
    if (!iptal && reply->error() == QNetworkReply::NoError) {
        QByteArray bytes = reply->readAll();
        if (!bytes.isEmpty()) {
            QBuffer stream(&bytes);
            stream.open(QIODevice::ReadOnly);
            decoded = DecodeResponse(QString::fromLatin1(reply->rawHeader("Content-Type")), stream);
        }
    }
    emit downloadFinished(decoded);
}

bool TAsyncResim::DecodeResponse(const QString &contentType, QIODevice &stream)
{
    // mid(6) drops the six characters of "image/", so "image/PNG" becomes "png"; any other subtype
    // returns false without reading the stream.
    const QString kind = contentType.mid(6).toLower();
    const char *format = nullptr;
    if (kind == u"png")
        format = "PNG";
    else if (kind == u"bmp")
        format = "BMP";
    else if (kind == u"jpeg" || kind == u"jpg")
        format = "JPEG";
    else
        return false;

    stream.seek(0);
    QImageReader reader(&stream, format);
    // The reader keeps to the header's format and does not inspect the bytes, so a body that does
    // not match that format gives a null image.
    reader.setDecideFormatFromContent(false);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    setPixmap(QPixmap::fromImage(image));
    update();
    return true;
}
