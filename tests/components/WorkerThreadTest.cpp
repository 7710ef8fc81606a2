// The worker-thread piece every sign-in component builds on: callbacks on the UI thread,
// dropped callbacks of abandoned attempts, self-freeing threads, and the failure texts.
#include "components/krxWorkerThread.h"
#include "soap/SoapErrors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Keeps the event loop turning while it waits, because callbacks posted by a worker run on this
// thread; a plain sleep would leave that worker blocked. The condition is tested before the time
// limit in each round, and the short sleep keeps the loop from using a whole core.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// A worker whose request is a function given by the test.
class TTestWorker final : public TWorkerThread {
public:
    TTestWorker(QObject* receiver, TWorkerAttemptPtr attempt, std::function<void(TTestWorker&)> work,
                std::function<void()> onEnded = {})
        : TWorkerThread(receiver, std::move(attempt)), FWork(std::move(work))
    {
        // The end callback is set before Start, so even a worker that finishes at once finds it.
        // FWork is already filled by the initializer list, and as the class is final no further
        // constructor has to run before Work may be called.
        SetOnEnded(std::move(onEnded));
        Start();
    }
    using TWorkerThread::Synchronize;

protected:
    void Work() override { FWork(*this); }

private:
    std::function<void(TTestWorker&)> FWork;
};

class WorkerThreadTest : public ::testing::Test {
protected:
    // The workers capture locals of the tests by reference, so each test has to see its own
    // workers end before it returns. This check catches one that is left over and keeps it from
    // running into the next test.
    void TearDown() override
    {
        EXPECT_TRUE(TWorkerThread::WaitForAll(20000));
        EXPECT_EQ(TWorkerThread::LiveCount(), 0);
    }
};

} // namespace

// The table matters only for some codes: 400 and 502 have different texts in Standard and Update.
// The connection text of code 7 is recognised in capitals too, and a code without a translation,
// such as 405, keeps the text it came with.
TEST(HttpStatusTextTest, TableAndTextRules)
{
    struct TCase {
        int Code;
        QString Own;
        THttpTextTable Table;
        bool Reset;
        QString Expected;
    };
    const QString refused = "Couldn't connect: A connection with the server could not be established";
    const QString reset = "The connection with the server was reset";
    const QList<TCase> cases = {
        {400, "(400) Bad Request", THttpTextTable::Standard, false, "Плохой запрос"},
        {400, "(400) Bad Request", THttpTextTable::Update, false, "Некорректный запрос"},
        {401, "", THttpTextTable::Standard, false, "Не авторизован"},
        {403, "", THttpTextTable::Update, false, "Запрещено"},
        {404, "", THttpTextTable::Standard, false, "Ресурс не найден"},
        {407, "", THttpTextTable::Standard, false, "Необходима авторизация прокси"},
        {408, "", THttpTextTable::Standard, false, "Время ожидания истекло"},
        {500, "", THttpTextTable::Standard, false, "Внутренняя ошибка сервера"},
        {502, "", THttpTextTable::Standard, false, "Плохой шлюз"},
        {502, "", THttpTextTable::Update, false, "Некорректный шлюз"},
        {503, "", THttpTextTable::Update, false, "Сервис недоступен"},
        {7, refused, THttpTextTable::Standard, false, "Невозможно установить соединение с сервером"},
        {7, refused.toUpper(), THttpTextTable::Update, false, "Невозможно установить соединение с сервером"},
        {56, reset, THttpTextTable::Standard, true, "Соединение с сервером было сброшено"},
        {56, reset, THttpTextTable::Standard, false, reset},   // only the path loader translates it
        {405, "(405) Method Not Allowed", THttpTextTable::Standard, true, "(405) Method Not Allowed"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HttpStatusText(c.Code, c.Own, c.Table, c.Reset), c.Expected) << c.Code << " " << c.Own.toStdString();
}

// A service refusal carries -1 and a SOAP fault carries 0, as ClassifyFailure shows below, so
// their texts stay without a number.
TEST(HttpStatusTextTest, CodePrefixOnlyForPositiveCodes)
{
    EXPECT_EQ(ErrorTextWithCode("Сервис недоступен", 503), "(503) Сервис недоступен");
    EXPECT_EQ(ErrorTextWithCode("Нет доступа", -1), "Нет доступа");
    EXPECT_EQ(ErrorTextWithCode("boom", 0), "boom");
}

TEST(HttpStatusTextTest, ClassifyFailure)
{
    // The generic parameter keeps the concrete exception type, which make_exception_ptr stores and
    // ClassifyFailure has to tell apart. The last argument turns on the translation of the reset
    // text that code 56 needs below.
    auto classify = [](auto e) { return ClassifyFailure(std::make_exception_ptr(e), THttpTextTable::Standard, true); };
    TWorkerFailure http = classify(ESOAPHTTPException("(503) Service Unavailable", 503, true));
    EXPECT_FALSE(http.Abort);
    EXPECT_EQ(http.Code, 503);
    EXPECT_EQ(http.Message, "Сервис недоступен");
    TWorkerFailure reset = classify(ESOAPHTTPException("The connection with the server was reset", 56, false));
    EXPECT_EQ(reset.Code, 56);
    EXPECT_EQ(reset.Message, "Соединение с сервером было сброшено");
    TWorkerFailure fault = classify(ERemotableException("SOAP-ENV:Server", "Access violation"));
    EXPECT_EQ(fault.Code, 0);
    EXPECT_EQ(fault.Message, "Access violation");
    EXPECT_TRUE(classify(EAbort()).Abort);
    EXPECT_TRUE(classify(ESOAPAborted()).Abort);   // a call cut short by its abort flag
    TWorkerFailure refusal = classify(EServiceRefusal("Приложение не зарегистрировано"));
    EXPECT_FALSE(refusal.Abort);
    EXPECT_EQ(refusal.Code, -1);
    EXPECT_EQ(refusal.Message, "Приложение не зарегистрировано");
}

TEST_F(WorkerThreadTest, CallbacksRunOnTheUiThreadWhileTheWorkerWaits)
{
    const auto uiThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    std::atomic<int> afterCallback{0};
    bool ended = false;
    QObject receiver;
    // Nobody keeps the pointer: the worker frees itself when it ends, and LiveCount is how the
    // tests notice that.
    new TTestWorker(
        &receiver, TWorkerAttempt::Create(),
        [&](TTestWorker& w) {
            int value = 0;
            const bool ran = w.Synchronize([&] {
                ranOn = QThread::currentThread();
                value = 42;   // written on the UI thread, read by the worker after the wait
            });
            afterCallback = ran ? value : -1;
        },
        [&] { ended = true; });
    // Waits for both, since the end callback may have run while the thread is still finishing, and
    // the thread must be gone before the captured locals are.
    ASSERT_TRUE(WaitUntil([&] { return ended && TWorkerThread::LiveCount() == 0; }));
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_EQ(afterCallback, 42);   // the worker saw the callback's result: it waited for it
}

// One of the two conditions is enough to drop a callback, and the third case has both. Synchronize
// then returns false without running the function, and the end callback is dropped as well.
TEST_F(WorkerThreadTest, AbandonedAttemptOrGoneReceiverDropsLateCallbacks)
{
    struct TCase {
        bool Abandon;
        bool DeleteReceiver;
    };
    for (const TCase c : {TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
        auto attempt = TWorkerAttempt::Create();
        auto* receiver = new QObject;
        std::atomic<bool> release{false};
        std::atomic<int> synchronizeResult{-1};
        bool callbackRan = false, endedRan = false;
        new TTestWorker(
            receiver, attempt,
            [&](TTestWorker& w) {
                // Holds the worker back until the attempt is abandoned or the receiver deleted.
                // Without this gate Synchronize could be reached first, and the case would test an
                // ordinary callback.
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // The starting value -1 stands for "never got here", so 0 proves that Synchronize
                // returned and reported a dropped callback.
                synchronizeResult = w.Synchronize([&] { callbackRan = true; }) ? 1 : 0;
            },
            [&] { endedRan = true; });
        if (c.Abandon)
            attempt->Abandon();
        if (c.DeleteReceiver)
            delete receiver;
        release = true;
        ASSERT_TRUE(WaitUntil([] { return TWorkerThread::LiveCount() == 0; }));
        EXPECT_EQ(synchronizeResult, 0);
        EXPECT_FALSE(callbackRan);
        EXPECT_FALSE(endedRan);
        if (!c.DeleteReceiver)
            delete receiver;
    }
}

// The callback throws on the UI thread, yet the catch block around Synchronize in the worker
// receives the exception with its message. The null receiver shows that a callback can run without
// one.
TEST_F(WorkerThreadTest, ExceptionOfACallbackIsRethrownInTheWorker)
{
    QString caught;
    new TTestWorker(nullptr, TWorkerAttempt::Create(), [&](TTestWorker& w) {
        try {
            w.Synchronize([] { throw Exception("bad input"); });
        } catch (const Exception& e) {
            caught = e.Message();
        }
    });
    ASSERT_TRUE(WaitUntil([] { return TWorkerThread::LiveCount() == 0; }));
    EXPECT_EQ(caught, "bad input");
}

TEST_F(WorkerThreadTest, WaitForAllReleasesAWorkerBlockedOnACallback)
{
    // The UI thread never returns to the event loop here: WaitForAll must still let the
    // worker's pending callback go (dropped) so the worker can end.
    std::atomic<bool> posted{false};
    std::atomic<int> result{-1};
    bool ran = false;
    new TTestWorker(nullptr, TWorkerAttempt::Create(), [&](TTestWorker& w) {
        posted = true;
        result = w.Synchronize([&] { ran = true; }) ? 1 : 0;
    });
    // Sleeps without processing events on purpose: WaitUntil would run the callback here. The flag
    // is set just before Synchronize, so the callback may be posted shortly before or after
    // WaitForAll begins, and both must end with it dropped.
    while (!posted)
        QThread::msleep(1);
    EXPECT_TRUE(TWorkerThread::WaitForAll(10000));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(TWorkerThread::LiveCount(), 0);
}

TEST_F(WorkerThreadTest, ExitWaitIsBoundedForAWorkerThatCannotBeCutShort)
{
    // A worker busy where no abort flag reaches it (a signing, say).
    std::atomic<bool> release{false};
    new TTestWorker(nullptr, TWorkerAttempt::Create(), [&](TTestWorker&) {
        // The loop has its own end after 4000 rounds of 5 ms, about 20 seconds, so a failing test
        // cannot leave the worker running forever.
        for (int i = 0; i < 4000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(TWorkerThread::WaitForAll(TWorkerThread::ExitWaitMs));
    // The lower limit shows that the wait was really used up, with 100 ms of slack for timer
    // precision; the upper one shows that it did not last until the worker's own end.
    EXPECT_GE(t.elapsed(), TWorkerThread::ExitWaitMs - 100);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(TWorkerThread::LiveCount(), 1);   // still running: not freed
    // The worker reads release by reference, so it is let go and waited for before the local
    // disappears.
    release = true;
    EXPECT_TRUE(TWorkerThread::WaitForAll(10000));
}
