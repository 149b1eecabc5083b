#include "uithread.h"

#include "happensbefore.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>

#include <exception>
#include <memory>

namespace qv {

bool isUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void runOnUiThreadBlocking(const std::function<void()> &fn)
{
    // Once the application is going, its thread runs no more events and waits
    // for the pool: a hand-over then would never return. It is dropped.
    if (QCoreApplication::closingDown())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application there is no UI thread to wait for.
    if (!app || isUiThread()) {
        fn();
        return;
    }
    // Shared with the queued call, which may outlive a caller that gave up.
    struct HandOver
    {
        std::function<void()> fn;
        std::exception_ptr error;
        QSemaphore done;
    };
    auto h = std::make_shared<HandOver>();
    h->fn = fn;
    QMetaObject::invokeMethod(app,
                              handedOver([h] {
                                  // Exceptions must not cross the event loop; carry them back.
                                  try {
                                      h->fn();
                                  } catch (...) {
                                      h->error = std::current_exception();
                                  }
                                  happensBefore(h.get());
                                  h->done.release();
                              }),
                              Qt::QueuedConnection);
    while (!h->done.tryAcquire(1, 50)) {
        if (QCoreApplication::closingDown())
            return;
    }
    happenedAfter(h.get());
    if (h->error)
        std::rethrow_exception(h->error);
}

void postToUiThread(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, handedOver(std::move(fn)), Qt::QueuedConnection);
}

} // namespace qv
