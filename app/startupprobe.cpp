/*
 * Prints timing marks for start-up measurement. An application-wide event filter watches paint
 * events on top-level windows. The first paint of the window named girisform queues a step that
 * marks it and presses its Button1. The first paint of Form1 queues a last mark and ends the
 * process. Each mark is one stdout line carrying nanoseconds from the monotonic clock.
 */
#include "startupprobe.h"

#include "exitseam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace qv {

namespace {

void mark(const char *event)
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds times a billion plus nanoseconds gives one count, and the flush sends the line to a
    // reading pipe at once rather than when the buffer fills.
    std::printf("qvprobe %s %lld\n", event, (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
    std::fflush(stdout);
}

class StartupProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow())
            return false;
        // A zero timer runs once the painting of the whole window is done.
        if (!m_loginShown && window->objectName() == QLatin1String("girisform")) {
            m_loginShown = true;
            QTimer::singleShot(0, window, [window] {
                mark("login-shown");
                if (auto *button
                    = window->findChild<QAbstractButton *>(QStringLiteral("Button1"))) {
                    mark("login-click");
                    button->click();
                }
            });
        } else if (!m_mainShown && window->objectName() == QLatin1String("Form1")) {
            m_mainShown = true;
            QTimer::singleShot(0, window, [] {
                mark("main-usable");
                qv::terminateProcess(0);
            });
        }
        return false;
    }

private:
    bool m_loginShown = false;
    bool m_mainShown = false;
};

} // namespace

void installStartupProbe()
{
    if (qEnvironmentVariableIsEmpty("QV_STARTUP_PROBE"))
        return;
    mark("app");
    qApp->installEventFilter(new StartupProbe(qApp));
}

} // namespace qv
