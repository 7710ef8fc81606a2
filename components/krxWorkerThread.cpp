/*
 * Runs one request per thread and carries its callbacks over to the user-interface thread. Work
 * calls Synchronize, which posts a lambda to a shared dispatcher object and blocks on a future for
 * the outcome; the lambda tests the attempt token and the receiver before it runs the callback. A
 * worker enters the registry in its constructor and leaves it in its destructor, and WaitForAll
 * walks that registry to abandon, drain and free workers. TServiceThread::Work fixes the order of
 * inputs, call and report, and sends failures through ClassifyFailure.
 */
#include "components/krxWorkerThread.h"

#include "soap/SoapClient.h"
#include "soap/SoapErrors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>

#include <future>

namespace {

// Worker objects alive (UI thread only).
QSet<TWorkerThread*>& Registry()
{
    static QSet<TWorkerThread*> registry;
    return registry;
}

// Receives the callbacks posted by workers; lives on the UI thread as a child of the
// application object, so posted calls still queued when it goes are destroyed unrun
// (the waiting worker then sees the call as dropped).
QPointer<QObject>& DispatcherRef()
{
    static QPointer<QObject> dispatcher;
    return dispatcher;
}

void WaitForWorkersAtExit()
{
    TWorkerThread::WaitForAll(TWorkerThread::ExitWaitMs);
}

QObject* Dispatcher()
{
    QPointer<QObject>& dispatcher = DispatcherRef();
    // The QPointer turns null when the application object deletes its child, so a later
    // application object gets a new dispatcher and its own exit routine.
    if (!dispatcher) {
        dispatcher = new QObject(QCoreApplication::instance());
        dispatcher->setObjectName(QStringLiteral("WorkerDispatcher"));
        // One per application object: it runs while that object is destroyed.
        qAddPostRoutine(WaitForWorkersAtExit);
    }
    return dispatcher;
}

} // namespace

QString HttpStatusText(int statusCode, const QString& ownText, THttpTextTable table, bool translateReset)
{
    const bool update = table == THttpTextTable::Update;
    switch (statusCode) {
    case 400: return update ? QStringLiteral("Некорректный запрос") : QStringLiteral("Плохой запрос");
    case 401: return QStringLiteral("Не авторизован");
    case 403: return QStringLiteral("Запрещено");
    case 404: return QStringLiteral("Ресурс не найден");
    case 407: return QStringLiteral("Необходима авторизация прокси");
    case 408: return QStringLiteral("Время ожидания истекло");
    case 500: return QStringLiteral("Внутренняя ошибка сервера");
    case 502: return update ? QStringLiteral("Некорректный шлюз") : QStringLiteral("Плохой шлюз");
    case 503: return QStringLiteral("Сервис недоступен");
    default: break;
    }
    const QString lower = ownText.toLower();
    if (lower.contains(QLatin1String("a connection with the server could not be established")))
        return QStringLiteral("Невозможно установить соединение с сервером");
    if (translateReset && lower.contains(QLatin1String("the connection with the server was reset")))
        return QStringLiteral("Соединение с сервером было сброшено");
    return ownText;
}

QString ErrorTextWithCode(const QString& text, int code)
{
    // Code 404 with the text "Запрещено" gives "(404) Запрещено"; code 0 and the refusal code -1
    // leave the text bare.
    if (code > 0)
        return QStringLiteral("(%1) %2").arg(code).arg(text);
    return text;
}

TWorkerFailure ClassifyFailure(std::exception_ptr failure, THttpTextTable table, bool translateReset)
{
    TWorkerFailure result;
    try {
        // EAbort and EServiceRefusal derive from Exception, so their handlers must stay above its
        // handler; below it, aborts would be reported as errors and refusals would lose their code
        // -1.
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        result.Abort = true;
    } catch (const ESOAPAborted&) {
        result.Abort = true;
    } catch (const EServiceRefusal& e) {
        result.Code = -1;
        result.Message = e.Message();
    } catch (const ESOAPHTTPException& e) {
        result.Code = e.StatusCode();
        result.Message = HttpStatusText(e.StatusCode(), e.Message(), table, translateReset);
    } catch (const Exception& e) {
        result.Message = e.Message();
    } catch (const std::exception& e) {
        result.Message = QString::fromUtf8(e.what());
    } catch (...) {
        result.Message = QStringLiteral("Неизвестная ошибка");
    }
    return result;
}

TWorkerThread::TWorkerThread(QObject* receiver, TWorkerAttemptPtr attempt)
    : FReceiver(receiver), FHasReceiver(receiver != nullptr),
      FAttempt(attempt ? std::move(attempt) : TWorkerAttempt::Create()), FDispatcher(Dispatcher())
{
    // Done before the thread can start, so WaitForAll finds the worker from its first moment of
    // running.
    Registry().insert(this);
    // Frees itself: the object lives on the UI thread, so this runs there.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TWorkerThread::~TWorkerThread()
{
    // The finished signal is emitted by the thread shortly before it really ends, and a QThread
    // must not be destroyed while it runs.
    wait();
    Registry().remove(this);
}

void TWorkerThread::Start()
{
    start();
}

void TWorkerThread::run()
{
    try {
        Work();
    } catch (...) {
        // A worker reports its failures through its error callback; nothing escapes.
    }
    if (FOnEnded) {
        try {
            Synchronize(FOnEnded);
        } catch (...) {
        }
    }
}

bool TWorkerThread::Synchronize(const std::function<void()>& fn)
{
    if (!fn)
        return false;
    auto promise = std::make_shared<std::promise<bool>>();
    std::future<bool> done = promise->get_future();
    const bool posted = QMetaObject::invokeMethod(
        FDispatcher,
        [this, promise, &fn] {
            // Tested here and not before posting: the token is abandoned and the receiver freed on
            // this same thread, so neither can change between the test and the call. FHasReceiver
            // tells a receiver that has since been destroyed from one that was never given.
            if (FAttempt->IsAbandoned() || (FHasReceiver && !FReceiver)) {
                promise->set_value(false);
                return;
            }
            try {
                fn();
                promise->set_value(true);
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        },
        Qt::QueuedConnection);
    if (!posted)
        return false;
    try {
        return done.get();
    } catch (const std::future_error&) {
        return false;   // the call was destroyed unrun (the application is going away)
    }
}

bool TWorkerThread::WaitForAll(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    // All tokens are abandoned before any waiting, so the workers wind down side by side within
    // the one deadline.
    for (TWorkerThread* t : std::as_const(Registry()))
        t->FAttempt->Abandon();
    bool running = false;
    // A plain wait() on each thread would deadlock with a worker blocked in Synchronize, so
    // delivery of posted calls alternates with a short sleep. The body runs at least once, so even
    // a timeout of 0 drops the calls already queued.
    for (;;) {
        // Let blocked workers go on: their queued callbacks run here and are dropped.
        if (QObject* dispatcher = DispatcherRef())
            QCoreApplication::sendPostedEvents(dispatcher, QEvent::MetaCall);
        running = false;
        for (TWorkerThread* t : std::as_const(Registry()))
            if (!t->isFinished())
                running = true;
        if (!running || deadline.hasExpired())
            break;
        QThread::msleep(2);
    }
    // A copy, because each delete takes its entry out of the registry through the destructor.
    // Deleting also discards the object's queued deleteLater.
    const QList<TWorkerThread*> all = Registry().values();
    for (TWorkerThread* t : all)
        if (t->isFinished())
            delete t;
    return !running;
}

int TWorkerThread::LiveCount()
{
    return int(Registry().size());
}

TServiceThread::TServiceThread(QObject* receiver, TWorkerAttemptPtr attempt, THttpTextTable table, bool translateReset)
    : TWorkerThread(receiver, std::move(attempt)), FTable(table), FTranslateReset(translateReset)
{
}

void TServiceThread::Work()
{
    try {
        if (!ReadInputs())
            return;
        // The pointer from AbortFlag shares ownership of the token, so the flag can still be read
        // after the caller has let go of its own copy.
        Client().SetAbortFlag(AbortFlag());
        Call();
        ReportResult();
    } catch (...) {
        const TWorkerFailure failure = ClassifyFailure(std::current_exception(), FTable, FTranslateReset);
        if (failure.Abort)
            return;
        const Exception error(failure.Message);
        try {
            ReportError(error, failure.Code);
        } catch (...) {
            // The error callback failed itself: nothing is left to report to.
        }
    }
}
