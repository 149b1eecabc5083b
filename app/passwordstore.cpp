#include "passwordstore.h"

#ifdef QV_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>

#include <QEventLoop>

#include <memory>
#endif

namespace qv {

#ifdef QV_HAVE_KEYCHAIN

namespace {

const QString Service = QStringLiteral("Quorvel B2B");
const QString Key = QStringLiteral("hatirlanan-sifre");

struct Outcome
{
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// The job reports on the thread's event loop (libsecret through GLib's
// default context), so the loop has to run until it has finished. Takes the
// job and frees it here rather than later: a job left for a deferred delete
// would outlive a caller that runs no event loop afterwards.
Outcome run(QKeychain::Job *job)
{
    std::unique_ptr<QKeychain::Job> owned(job);
    Outcome outcome;
    bool finished = false;
    job->setKey(Key);
    job->setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *j) {
        outcome.error = j->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            outcome.text = read->textData();
        finished = true;
        loop.quit();
    });
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Left early because the program is ending: the job frees itself.
    if (!finished)
        owned.release()->setAutoDelete(true);
    return outcome;
}

} // namespace

bool PasswordStoreBuilt()
{
    return true;
}

std::optional<QString> ReadRememberedPassword()
{
    const Outcome o = run(new QKeychain::ReadPasswordJob(Service));
    if (o.error != QKeychain::NoError)
        return std::nullopt;
    return o.text;
}

bool StoreRememberedPassword(const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(Service);
    job->setTextData(password);
    return run(job).error == QKeychain::NoError;
}

bool ForgetRememberedPassword()
{
    const QKeychain::Error e = run(new QKeychain::DeletePasswordJob(Service)).error;
    return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}

#else

bool PasswordStoreBuilt()
{
    return false;
}

std::optional<QString> ReadRememberedPassword()
{
    return std::nullopt;
}

bool StoreRememberedPassword(const QString &password)
{
    Q_UNUSED(password);
    return false;
}

bool ForgetRememberedPassword()
{
    return false;
}

#endif

} // namespace qv
