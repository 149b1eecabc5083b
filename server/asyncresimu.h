#pragma once

// The web picture of a stock item: a picture control that downloads the
// picture at its address in the background and shows it when it arrives.
// Until then it paints nothing, so whatever lies under it stays visible.

#include "animatedpicture.h"

#include <QPointer>
#include <QString>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

class TAsyncResim : public qv::AnimatedPicture
{
    Q_OBJECT
public:
    explicit TAsyncResim(QWidget *owner = nullptr);
    ~TAsyncResim() override;

    QString Url() const { return FUrl; }
    // A different address starts a download; the same one, or an empty one,
    // starts none.
    void setUrl(const QString &url);

    // Decodes by the content type's subtype ("image/png" and friends); true
    // when a picture was decoded and is now shown.
    bool DecodeResponse(const QString &contentType, QIODevice &stream);

    // Downloads started and not yet completed.
    int runningDownloads() const { return m_running; }

signals:
    // A download completed and its picture (if any) has been applied.
    void downloadFinished(bool decoded);

private:
    void StartDownload();
    void Geldi(QNetworkReply *reply);
    void AbortIfCancelled(QNetworkReply *reply);

    QString FUrl;
    QNetworkAccessManager *FHTTPClient; // owned by this control (QObject parent)
    bool iptal = false;
    int m_running = 0;
};
