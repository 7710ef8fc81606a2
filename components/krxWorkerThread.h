#pragma once
// The worker-thread pattern of the sign-in and connection components.
//
// One thread runs one request (a connection attempt, a login attempt, a version check,
// a notice request) and frees itself when done. It never touches its caller's controls
// or fields directly: it takes its inputs and hands back results and errors only through
// callbacks that run on the user-interface thread while the worker waits
// (Synchronize). A caller that gives up on a request abandons its attempt token; from
// then on every callback of that request is dropped on the user-interface thread, so
// none reaches a dialog that has been closed or freed, and the worker's SOAP calls are cut
// short (the token is the transport's abort flag), so an abandoned worker ends with its
// current call. A thread is never killed from outside.
//
// The service workers (path loader, message board, update check) are built on one
// skeleton, TServiceThread:
//
//   class TMyThread final : public TServiceThread {
//   public:
//       TMyThread(QObject* receiver, TWorkerAttemptPtr attempt, TGetCb get, TSendCb send, TErrorCb err)
//           : TServiceThread(receiver, std::move(attempt)), ... { Start(); }   // last statement
//   protected:
//       TSoapClient& Client() override { return FDataModule->HTTPRIO; }
//       bool ReadInputs() override { return Synchronize([&] { if (FGet) FGet(a, b); }); }
//       void Call() override { ...call the service; a refusal: throw EServiceRefusal(text)... }
//       void ReportResult() override { Synchronize([&] { if (FSend) FSend(r); }); }
//       void ReportError(const Exception& e, int code) override { Synchronize([&] { if (FErr) FErr(e, code); }); }
//   };
//
//   // caller, on the user-interface thread:
//   FAttempt = TWorkerAttempt::Create();
//   new TMyThread(this, FAttempt, ...);          // starts at once, frees itself
//   ...
//   FAttempt->Abandon();                          // cancel: late callbacks are dropped
//
// Rules kept by the base:
// - A callback runs only when its attempt is not abandoned, the receiver object (when
//   one was given) still exists, and the process is not shutting down; otherwise it is
//   dropped and Synchronize returns false. An exception thrown by a callback does not
//   cross the event loop: it is caught on the user-interface thread and rethrown in the
//   worker from Synchronize.
// - SetOnEnded gives a last callback, run (under the same rules) after Work returns
//   however it ended, so a caller can tell an attempt that ended without reporting
//   anything.
// - Every running worker is known to a process-wide registry. WaitForAll (also run
//   automatically while the application object is destroyed) abandons every attempt,
//   which drops every pending and later callback and cuts the calls in flight short,
//   waits for the workers to end and frees them; tests call it at their end so no worker
//   outlives the test, and the program at its exit with a bound.
//
// All public members except Synchronize, IsAborted and the pure functions are for the
// user-interface thread only.
#include "platform/Exception.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

// An abort: dropped silently by the workers (the old library's silent exception).
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    using Exception::Exception;
};

// A refusal by the service (a Boolean False with its reason): reported with code -1.
class EServiceRefusal : public Exception {
public:
    using Exception::Exception;
};

// The token of one attempt, kept by the caller and abandoned on the UI thread; its worker
// reads it too.
class TWorkerAttempt {
public:
    static std::shared_ptr<TWorkerAttempt> Create() { return std::make_shared<TWorkerAttempt>(); }
    void Abandon() { FAbandoned = true; }
    bool IsAbandoned() const { return FAbandoned; }
    const std::atomic<bool>& AbandonedFlag() const { return FAbandoned; }

private:
    std::atomic<bool> FAbandoned{false};
};
using TWorkerAttemptPtr = std::shared_ptr<TWorkerAttempt>;

// Which HTTP status texts a worker uses: the update thread says two of them otherwise.
enum class THttpTextTable { Standard, Update };

// The Russian text of an HTTP failure: the table's text for 400, 401, 403, 404, 407, 408,
// 500, 502 and 503; for any other code "Невозможно установить соединение с сервером"
// when ownText (in any case) contains "a connection with the server could not be
// established", else, with translateReset (the path loader), "Соединение с сервером было
// сброшено" when it contains "the connection with the server was reset"; else ownText.
QString HttpStatusText(int statusCode, const QString& ownText, THttpTextTable table = THttpTextTable::Standard,
                       bool translateReset = false);

// Text of an error as the dialogs show it: "(code) text" when code > 0, else text.
QString ErrorTextWithCode(const QString& text, int code);

// How a failure reaches the error callback.
struct TWorkerFailure {
    bool Abort = false;   // an EAbort: report nothing
    QString Message;
    int Code = 0;         // HTTP status or transport code; 0 for other exceptions
};

// ESOAPHTTPException: its status code and HttpStatusText; EServiceRefusal: its text and
// -1; EAbort and ESOAPAborted: Abort; any other exception (a SOAP fault included): its
// own text and 0.
TWorkerFailure ClassifyFailure(std::exception_ptr failure, THttpTextTable table = THttpTextTable::Standard,
                               bool translateReset = false);

class TWorkerThread : public QThread {
    Q_OBJECT
public:
    // receiver: the object the callbacks act on (a dialog), or nullptr; attempt: the
    // caller's token. Construct on the UI thread.
    TWorkerThread(QObject* receiver, TWorkerAttemptPtr attempt);
    ~TWorkerThread() override;

    // A last callback after Work, on the UI thread (see above). Set before Start.
    void SetOnEnded(std::function<void()> onEnded) { FOnEnded = std::move(onEnded); }

    // Abandons the attempts of all workers (their callbacks are dropped, their calls cut
    // short), waits up to timeoutMs (-1: no limit) for them to end and frees the ended
    // ones. True when none is left running (one still running is left alone: a running
    // thread cannot be freed).
    static bool WaitForAll(int timeoutMs = -1);
    // How long the program waits for its workers at exit.
    static constexpr int ExitWaitMs = 2000;
    // How many worker objects exist (running, or ended and not yet freed).
    static int LiveCount();

protected:
    // Starts the thread; the derived (final) class calls it as its constructor's last
    // statement. After Start the creator must not touch the object: it frees itself.
    void Start();

    // The request; runs on the worker thread. Exceptions that escape it are dropped.
    virtual void Work() = 0;

    // Runs fn on the UI thread and waits for it. False when the callback was dropped.
    // Rethrows here what fn threw. Worker thread only.
    bool Synchronize(const std::function<void()>& fn);

    // The attempt was abandoned (or the program is ending): any thread.
    bool IsAborted() const { return FAttempt->IsAbandoned(); }
    // The same as a flag for the SOAP transport (TSoapClient::SetAbortFlag).
    std::shared_ptr<const std::atomic<bool>> AbortFlag() const
    {
        return std::shared_ptr<const std::atomic<bool>>(FAttempt, &FAttempt->AbandonedFlag());
    }

private:
    void run() final;

    QPointer<QObject> FReceiver;   // read on the UI thread only
    bool FHasReceiver;
    TWorkerAttemptPtr FAttempt;
    QObject* FDispatcher;           // where callbacks are posted
    std::function<void()> FOnEnded;
};

class TSoapClient;

// The one skeleton of the service workers: the inputs (the get callback), the call on the
// thread's own SOAP client, whose calls the attempt's abandonment cuts short, the failure
// classified by ClassifyFailure, and the result or the failure reported. An exception
// from the send callback is reported like a failed call; one from the error callback is
// dropped (nothing is left to report to).
class TServiceThread : public TWorkerThread {
    Q_OBJECT
public:
    TServiceThread(QObject* receiver, TWorkerAttemptPtr attempt, THttpTextTable table = THttpTextTable::Standard,
                   bool translateReset = false);

protected:
    void Work() final;

    virtual TSoapClient& Client() = 0;
    // Runs the get callback through Synchronize; false when it was dropped (nothing more
    // is done).
    virtual bool ReadInputs() = 0;
    // The request; throws on failure (EServiceRefusal for the service's refusal).
    virtual void Call() = 0;
    // The send and the error callback, through Synchronize.
    virtual void ReportResult() = 0;
    virtual void ReportError(const Exception& error, int code) = 0;

private:
    THttpTextTable FTable;
    bool FTranslateReset;
};
