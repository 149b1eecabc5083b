/*
 * Runs work off the UI thread and brings its results back to it. TAwait::Await runs the stored
 * background function on the shared pool, catches what it throws, and posts the completion and
 * both errors to the UI thread. The context overload drops the completion if its QObject is gone
 * by then. PageLoad builds one page's load on this: begin locks the widgets and detaches the
 * model, the loader runs in the background, and complete undoes all of it.
 */
#include "beklesinu.h"

#include "dataset.h"
#include "happensbefore.h"
#include "messagedialog.h"
#include "messageseam.h"
#include "uithread.h"

#include <QApplication>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <thread>

namespace {

QThreadPool *pool()
{
    // Loads wait on the network, not the processor: a few quick tab switches
    // must run at once even on a small machine.
    static QThreadPool *const instance = [] {
        QThreadPool *p = QThreadPool::globalInstance();
        // Raises the global pool's limit to at least eight, once, on first use.
        p->setMaxThreadCount(std::max(p->maxThreadCount(), 8));
        return p;
    }();
    return instance;
}

} // namespace

TAwait::TAwait(std::function<void()> async)
    : FAsync(std::move(async))
{}

void TAwait::Await(std::function<void()> proc)
{
    // The task holds its own copy of the background function, so the object from Async may be
    // released right after Await, as begin does.
    pool()->start(qv::handedOver([async = FAsync, proc = std::move(proc)] {
        std::exception_ptr error;
        try {
            if (async)
                async();
        } catch (...) {
            error = std::current_exception();
        }
        qv::postToUiThread([proc, error] {
            std::exception_ptr completionError;
            try {
                if (proc)
                    proc();
            } catch (...) {
                completionError = std::current_exception();
            }
            // The completion runs even when the background function threw. The background error is
            // shown first, then any error from the completion.
            qv::showDefaultError(error);
            qv::showDefaultError(completionError);
        });
    }));
}

void IAwait::Await(const QObject *context, std::function<void()> completion)
{
    // The QPointer is checked on the UI thread, so a context destroyed while the work ran turns
    // the completion into a no-op.
    Await([guard = QPointer<const QObject>(context), completion = std::move(completion)] {
        if (guard && completion)
            completion();
    });
}

std::shared_ptr<IAwait> Async(std::function<void()> background)
{
    return std::make_shared<TAwait>(std::move(background));
}

void RunDetached(std::function<void()> proc)
{
    std::thread([proc = std::move(proc)] {
        try {
            proc();
        } catch (...) {
            qv::postToUiThread([error = std::current_exception()] { qv::showDefaultError(error); });
        }
    }).detach();
}

PageLoad::PageLoad(QWidget *busyIndicator,
                   QWidget *lockedWidget,
                   qv::DatasetModel *model,
                   qv::Dataset *dataset,
                   QObject *parent)
    : QObject(parent)
    , m_indicator(busyIndicator)
    , m_locked(lockedWidget)
    , m_model(model)
    , m_dataset(dataset)
{}

void PageLoad::start()
{
    // Requests made during a load collapse into one: however many arrive, a single new load runs
    // after the current one completes.
    if (m_running) {
        m_pending = true;
        return;
    }
    begin();
}

void PageLoad::begin()
{
    m_running = true;
    m_pending = false;

    // The state both halves share; the completion reads what the loader left.
    struct State
    {
        bool hata = false;
    };
    auto state = std::make_shared<State>();

    if (m_indicator)
        m_indicator->show();
    if (busyHook)
        busyHook(true);
    if (m_locked) {
        // Focus inside the locked widget is noted before disabling it, because disabling moves
        // focus; m_focusMovedTo records where focus went.
        QWidget *f = QApplication::focusWidget();
        m_focusBack = f && (f == m_locked || m_locked->isAncestorOf(f)) ? f : nullptr;
        m_locked->setEnabled(false);
        m_focusMovedTo = m_focusBack ? QApplication::focusWidget() : nullptr;
    }
    if (m_model)
        m_model->setDataset(nullptr);
    if (onStart)
        onStart();

    // The loader is copied now, so changing it during a load affects only the next one. A loader
    // that throws leaves hata false: complete then runs as a success and the error is shown
    // afterwards. If this PageLoad is destroyed first, complete never runs.
    Async([state, load = loader] {
        state->hata = load ? !load() : false;
    })->Await(this, [this, state] { complete(state->hata); });
}

void PageLoad::complete(bool failed)
{
    if (beforeAttach)
        beforeAttach(failed);
    if (m_model)
        m_model->setDataset(m_dataset);
    if (m_locked) {
        m_locked->setEnabled(true);
        // Unless the user has moved on meanwhile.
        if (m_focusBack && m_focusBack->isVisible()
            && QApplication::focusWidget() == m_focusMovedTo)
            m_focusBack->setFocus(Qt::OtherFocusReason);
        m_focusBack = nullptr;
        m_focusMovedTo = nullptr;
    }
    if (busyHook)
        busyHook(false);
    if (m_indicator)
        m_indicator->hide();
    // m_running is cleared before the callbacks and the message, so a start made from them begins
    // at once instead of only setting m_pending.
    m_running = false;
    if (onCompleted)
        onCompleted(failed);

    if (failed)
        ShowMessageDialog(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"),
                          1,
                          qv::buttonSet({qv::mbOK}),
                          qv::mbOK);
    // A showing during the message may already have started the next load.
    if (m_pending && !m_running)
        begin();
}
