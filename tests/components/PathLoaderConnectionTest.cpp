// The connection dialog and the whole Execute, with real widgets (offscreen) against the
// fake exchange.
#include "components/krxPathLoader.h"
#include "components/krxPathLoaderConnectionFm.h"
#include "components/krxPathLoaderMenuFm.h"
#include "components/krxPathLoaderThread.h"
#include "components/krxRichEditURL.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>
#include <QToolTip>
#include <QUrlQuery>

#include <gmock/gmock.h>

using fake::TScriptedReply;
using fake::TService;

namespace {

// Pumps the event loop while waiting, because the dialog's timers and queued signals are not
// delivered otherwise. The condition is tested before the clock, so one that already holds
// succeeds at once.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs step every 10 ms from the event loop (also inside a modal dialog's loop) until it
// returns true.
class TPoller {
public:
    // The step is copied into the connection, but what it captures by reference is not. Locals
    // used by a step must be declared before the poller so that they outlive its timer.
    explicit TPoller(std::function<bool()> step)
    {
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this, step] {
            if (step())
                FTimer.stop();
        });
        FTimer.start(10);
    }

private:
    QTimer FTimer;
};

// Gives null both when no modal window is open and when the open one is of another type, so
// pollers can simply try again on the next tick.
template <class T>
T* ActiveModal()
{
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

// Collects the opened links per scheme.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // The handlers apply to the whole process and replace the desktop's own opening of links. The
    // file and javascript schemes are caught too, so a link that should have been refused shows up
    // in Opened instead of going unnoticed. Open is called by name and must stay a slot.
    TUrlCatcher()
    {
        for (const char* scheme : {"mailto", "http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // Gives the schemes back to the desktop, so that later tests in the same process do not reach
    // this object.
    ~TUrlCatcher() override
    {
        for (const char* scheme : {"mailto", "http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& url) { Opened.append(url); }
};

// Port 0 lets the system pick a free port. Closing the probe leaves nothing listening there, so a
// connection to the returned address is refused quickly instead of running into a timeout.
QString ClosedAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return QString("http://127.0.0.1:%1/scripts/PathLoaderSrv.dll").arg(port);
}

// Reads the link targets from the HTML and not from the visible text, so an address that is merely
// displayed is not counted. Order and duplicates are kept: one address linked twice gives two
// entries.
QStringList Hrefs(const TRichEditURL* edit)
{
    QStringList hrefs;
    static const QRegularExpression href("href=\"([^\"]*)\"");
    for (auto it = href.globalMatch(edit->toHtml()); it.hasNext();)
        hrefs << it.next().captured(1);
    return hrefs;
}

class PathLoaderConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fake.Start();
        // A proxy configured on the machine running the tests would change what the dialog shows.
        // The guards sit in Env so that they last as long as the fixture and not just as long as
        // SetUp.
        Env.emplace_back(std::make_unique<vgtest::TEnv>("https_proxy", nullptr));
        Env.emplace_back(std::make_unique<vgtest::TEnv>("HTTPS_PROXY", nullptr));
        Env.emplace_back(std::make_unique<vgtest::TEnv>("http_proxy", nullptr));
    }
    // The fake is a member and is destroyed after TearDown, so workers that may still be calling
    // it have to finish here.
    void TearDown() override { EXPECT_TRUE(TWorkerThread::WaitForAll(20000)); }

    // A dialog that connects at once to the given addresses.
    std::unique_ptr<TfmPathLoaderConnection> Dialog(const QStringList& addresses, bool allowSetProxy = true,
                                                    int delay = 0)
    {
        // The dialog is shown without exec(), so the test keeps control and drives the attempt
        // through WaitUntil. The caption, "{SW}" and "M1" given here come back in the support mail
        // checked further down.
        auto d = std::make_unique<TfmPathLoaderConnection>();
        d->Init("Varnelgrove v1.0.0.1", addresses, delay, allowSetProxy, "{SW}", "M1", "", "", "");
        d->show();
        return d;
    }

    fake::TFakeExchange Fake;
    std::vector<std::unique_ptr<vgtest::TEnv>> Env;
};

} // namespace

// With a single connection no menu is opened. Nothing in this test would answer one, so an
// unexpected menu would keep Execute from returning.
TEST_F(PathLoaderConnectionTest, ExecuteTakesTheOnlyConnection)
{
    TPathLoader pl;
    pl.Caption = "Varnelgrove v1.0.0.1";
    pl.ConnectionDelay = 0;
    pl.SoftwareID = "{SW}";
    pl.PathLoaderURLType = plCustom;
    pl.PathLoaderURL = {Fake.PathLoaderAddress("pl1")};
    ASSERT_TRUE(pl.Execute());
    EXPECT_EQ(pl.Paths(), Fake.ConnectionLine());
    EXPECT_EQ(pl.BasePath(), Fake.TradingAddress());
    EXPECT_EQ(pl.MenuCaption(), fake::DefaultConnectionCaption);
    EXPECT_EQ(pl.ErrorMessage(), "");
}

// A connection with a caption but an empty path line is treated as an error. Execute shows it in a
// box, keeps the same text in ErrorMessage and leaves Paths and BasePath empty.
TEST_F(PathLoaderConnectionTest, ExecuteRefusesAConnectionWithoutAddresses)
{
    // The service names one connection but sends no path line for it.
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu",
                    TScriptedReply::Default().WithPart(TSoapNode::String("Paths", "")));
    TPathLoader pl;
    pl.Caption = "Varnelgrove v1.0.0.1";
    pl.ConnectionDelay = 0;
    pl.PathLoaderURLType = plCustom;
    pl.PathLoaderURL = {Fake.PathLoaderAddress("pl1")};
    TMessageBoxAnswerer boxes;
    EXPECT_FALSE(pl.Execute());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, "Сервер соединений не передал адреса для выбранного подключения");
    EXPECT_EQ(boxes.Last().Caption, "Varnelgrove v1.0.0.1");
    EXPECT_EQ(boxes.Last().Type, mtError);
    EXPECT_EQ(pl.ErrorMessage(), boxes.Last().Text);
    EXPECT_TRUE(pl.Paths().isEmpty());
    EXPECT_EQ(pl.BasePath(), "");
}

TEST_F(PathLoaderConnectionTest, ExecuteOffersTheMenuForSeveralConnections)
{
    // The ${BASE} marks are replaced by the fake's base address before the reply reaches the
    // loader, as the expected paths below show. The lists differ in length (2, 4 and 1), so a
    // mix-up of connections would be noticed.
    Fake.EditModel([](fake::TFakeModel& m) {
        m.Connections = {{"Основное", {"${BASE}/a0", "${BASE}/a1"}},
                         {"Резервное & запасное", {"${BASE}/b0", "${BASE}/b1", "${BASE}/b2", "${BASE}/b3"}},
                         {"Третье", {"${BASE}/c0"}}};
    });
    TPathLoader pl;
    pl.ConnectionDelay = 0;
    pl.Caption = "Varnelgrove v1.0.0.1";
    pl.PathLoaderURLType = plCustom;
    pl.PathLoaderURL = {Fake.PathLoaderAddress("pl1")};

    QStringList captions;
    int height = 0;
    // Execute blocks in the menu's modal loop, so the choice is made from a poller. The captions
    // and the height are read before the click because the click ends the menu.
    TPoller chooseSecond([&] {
        auto* menu = ActiveModal<TfmPathLoaderMenu>();
        if (!menu)
            return false;
        for (QPushButton* b : menu->Buttons())
            captions << b->text();
        height = menu->height();
        EXPECT_EQ(menu->windowTitle(), "Varnelgrove v1.0.0.1");
        menu->Buttons().at(1)->click();
        return true;
    });
    ASSERT_TRUE(pl.Execute());
    // Button texts treat a single & as the mark of a shortcut key, so the menu doubles it.
    // MenuCaption must still return the caption as the service sent it, with one &.
    EXPECT_EQ(captions, QStringList({"Основное", "Резервное && запасное", "Третье"}));
    EXPECT_EQ(height, 141 + 40);   // one step more than the room for two
    EXPECT_EQ(pl.MenuCaption(), "Резервное & запасное");
    const QString base = Fake.BaseURL();
    EXPECT_EQ(pl.Paths(), QStringList({base + "/b0", base + "/b1", base + "/b2", base + "/b3"}));
    EXPECT_EQ(pl.BasePath(), base + "/b0");

    // Closing the menu without a choice: False, silently, and no connection line.
    TPoller closeMenu([&] {
        auto* menu = ActiveModal<TfmPathLoaderMenu>();
        if (!menu)
            return false;
        menu->reject();
        return true;
    });
    // Runs on the same loader, which still holds the paths of the second connection. Leaving the
    // menu has to clear them, or the caller would take the old choice for a new one.
    EXPECT_FALSE(pl.Execute());
    EXPECT_TRUE(pl.Paths().isEmpty());
    EXPECT_EQ(pl.BasePath(), "");
    EXPECT_EQ(pl.ErrorMessage(), "");
}

// Closing the dialog after a failed attempt must not wipe the message. The poller waits for
// smError because closing earlier would test an abort instead.
TEST_F(PathLoaderConnectionTest, ExecuteClosedInTheErrorStateKeepsTheError)
{
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::HttpStatus(503));
    TPathLoader pl;
    pl.ConnectionDelay = 0;
    pl.PathLoaderURLType = plCustom;
    pl.PathLoaderURL = {Fake.PathLoaderAddress("pl1")};
    pl.ProxyUserName = "kept";
    TPoller closeOnError([&] {
        auto* d = ActiveModal<TfmPathLoaderConnection>();
        if (!d || d->ShowMode() != TfmPathLoaderConnection::smError)
            return false;
        // Edits a proxy field just before closing, to prove that the edit is dropped when Execute
        // fails.
        d->edtProxyUser->setText("changed");
        d->close();
        return true;
    });
    EXPECT_FALSE(pl.Execute());
    EXPECT_EQ(pl.ErrorMessage(), "(503) Сервис недоступен");
    EXPECT_EQ(pl.ProxyUserName, "kept");   // written back only on success
}

// Each case scripts one failing reply and checks the whole error state of a new dialog. The advice
// depends on the code and on whether the user may set a proxy: 407 points to the proxy settings
// when AllowSetProxy is true, but to the support service when it is false.
TEST_F(PathLoaderConnectionTest, TipsByErrorCode)
{
    const QString pl1 = Fake.PathLoaderAddress("pl1");
    const QString mail = "mailto:" + PathLoaderSettings::SupportMail();
    const QString support = "* Свяжитесь со службой технической поддержки. (" + mail + ")";
    struct TCase {
        const char* Name;
        TScriptedReply Reply;
        bool AllowSetProxy;
        QString Error;
        QString Status;
        QString Tip;
        QStringList Links;
        bool ProxyEnabled;
        int Height;
    };
    // Two heights occur because the proxy panel takes 127 pixels: 468 with it, 468 - 127 = 341
    // without it. In the refusal case the service did answer, so the panel is visible but its
    // fields are disabled. The fault and refusal texts contain web addresses, which must not
    // appear among Links.
    const QList<TCase> cases = {
        {"407", TScriptedReply::HttpStatus(407), true, "(407) Необходима авторизация прокси", "Ошибка соединения",
         "* Проверьте настройки прокси-сервера", {}, true, 468},
        {"503", TScriptedReply::HttpStatus(503), true, "(503) Сервис недоступен", "Ошибка соединения",
         "* Повторите попытку через несколько минут", {}, true, 468},
        {"404", TScriptedReply::HttpStatus(404), true, "(404) Ресурс не найден", "Ошибка соединения", support,
         {mail}, true, 468},
        {"fault", TScriptedReply::Fault("Internal <b>error</b> see http://evil.example"), true,
         "Internal <b>error</b> see http://evil.example", "Ошибка соединения",
         "* Проверьте Ваше соединение с Интернет", {pl1, pl1}, true, 468},
        {"refusal", TScriptedReply::Result(false, "Доступ закрыт: https://evil.example"), true,
         "Доступ закрыт: https://evil.example", "Ошибка обработки запроса на подключение", support, {mail}, false,
         468},
        {"no proxy setting", TScriptedReply::HttpStatus(407), false, "(407) Необходима авторизация прокси",
         "Ошибка соединения", "* Свяжитесь со службой технической поддержки.", {}, false, 341},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", c.Reply);
        auto d = Dialog({pl1}, c.AllowSetProxy);
        ASSERT_TRUE(WaitUntil([&] { return d->ShowMode() == TfmPathLoaderConnection::smError; }));
        EXPECT_EQ(d->ErrorMessage(), c.Error);
        EXPECT_EQ(d->lblStatus->text(), c.Status);
        const QString tips = d->redtTips->toPlainText();
        // Pins the layout of the tips: the error text unchanged, tags included, then an empty line
        // and the recommendations.
        EXPECT_TRUE(tips.startsWith("Ошибка:\n" + c.Error + "\n\nРекомендации по устранению:\n")) << tips.toStdString();
        EXPECT_TRUE(tips.contains(c.Tip)) << tips.toStdString();
        EXPECT_EQ(Hrefs(d->redtTips), c.Links);   // service text never becomes a link
        EXPECT_EQ(d->edtProxyServer->isEnabled(), c.ProxyEnabled);
        EXPECT_EQ(d->btnImportProxy->isEnabled(), c.ProxyEnabled);
        EXPECT_EQ(d->pnlProxy->isVisible(), c.AllowSetProxy);
        EXPECT_TRUE(d->pnlTips->isVisible());
        EXPECT_TRUE(d->btnTryAgain->isVisible());
        EXPECT_FALSE(d->btnAbort->isVisible());
        EXPECT_EQ(d->size(), QSize(420, c.Height));
    }
}

// The blank entry in front is skipped, so the address named in the advice is the first usable one.
// The code in brackets is left open, since just the opening bracket and the ending of the message
// are compared.
TEST_F(PathLoaderConnectionTest, TransportFailureNamesTheFirstAddress)
{
    const QString closed = ClosedAddress();
    auto d = Dialog({"  ", closed});
    ASSERT_TRUE(WaitUntil([&] { return d->ShowMode() == TfmPathLoaderConnection::smError; }));
    EXPECT_TRUE(d->ErrorMessage().startsWith("("));
    EXPECT_TRUE(d->ErrorMessage().endsWith(") Невозможно установить соединение с сервером"));
    const QString tips = d->redtTips->toPlainText();
    EXPECT_TRUE(tips.contains("* Проверьте Ваше соединение с Интернет\n* Если соединение с Интернет осуществляется "
                              "через прокси-сервер, проверьте настройки прокси-сервера (обратитесь к Вашему "
                              "техническому специалисту)\n* Проверьте из браузера доступность адреса " +
                              closed + "\n"))
        << tips.toStdString();
    // The address is linked twice in the tips, hence two equal entries.
    EXPECT_EQ(Hrefs(d->redtTips), QStringList({closed, closed}));

    // An address that is no web address is named but not made a link.
    auto other = Dialog({"gopher://127.0.0.1:1/scripts/PathLoaderSrv.dll"});
    ASSERT_TRUE(WaitUntil([&] { return other->ShowMode() == TfmPathLoaderConnection::smError; }));
    EXPECT_TRUE(other->redtTips->toPlainText().contains("адреса gopher://127.0.0.1:1/scripts/PathLoaderSrv.dll"));
    EXPECT_TRUE(Hrefs(other->redtTips).isEmpty());
}

// Blank addresses are no addresses. The attempt ends in the error mode with the thread's own text,
// and the fake confirms that no request was sent.
TEST_F(PathLoaderConnectionTest, NoUsableAddressEndsInTheErrorMode)
{
    auto d = Dialog({"", "   "});
    ASSERT_TRUE(WaitUntil([&] { return d->ShowMode() == TfmPathLoaderConnection::smError; }));
    EXPECT_EQ(d->ErrorMessage(), TPathLoaderThread::NoAddressText());
    EXPECT_FALSE(d->IsInProcess());
    EXPECT_TRUE(Fake.Calls().isEmpty());
}

// Walks one dialog per case through connecting, aborted and connected. The abort is clicked before
// the event loop runs again, so the delay timer has not fired yet and no request has started.
TEST_F(PathLoaderConnectionTest, ModesAndDelays)
{
    struct TCase {
        bool AllowSetProxy;
        int Delay;
        int Interval;
        int AbortedHeight;
    };
    // The delay is in seconds and counts when the proxy may be set: 3 gives 3000 ms, but with
    // AllowSetProxy false the same 3 gives 100 ms, and so does a delay of 0. After the abort the
    // window grows from 113 to 240 if the proxy panel is shown and stays at 113 if not.
    for (const TCase c : {TCase{true, 3, 3000, 240}, TCase{false, 3, 100, 113}, TCase{true, 0, 100, 240}}) {
        auto d = Dialog({Fake.PathLoaderAddress("pl1")}, c.AllowSetProxy, c.Delay);
        EXPECT_EQ(d->tmrDelay->interval(), c.Interval);
        EXPECT_EQ(d->ShowMode(), TfmPathLoaderConnection::smConnecting);
        EXPECT_EQ(d->lblStatus->text(), "Идет соединение с КОРХ");
        EXPECT_EQ(d->size(), QSize(420, 113));
        EXPECT_FALSE(d->pnlProxy->isVisible());
        EXPECT_TRUE(d->btnAbort->isVisible());
        EXPECT_TRUE(d->imgConnection->isVisible());
        d->btnAbort->click();
        EXPECT_FALSE(d->tmrDelay->isActive());
        EXPECT_EQ(d->ShowMode(), TfmPathLoaderConnection::smAborted);
        EXPECT_EQ(d->lblStatus->text(), "Соединение прервано пользователем");
        EXPECT_EQ(d->size(), QSize(420, c.AbortedHeight));
        EXPECT_EQ(d->pnlProxy->isVisible(), c.AllowSetProxy);
        EXPECT_EQ(d->edtProxyServer->isEnabled(), c.AllowSetProxy);
        EXPECT_TRUE(d->imgAbort->isVisible());
        // Trying again connects at once and succeeds.
        d->btnTryAgain->click();
        EXPECT_EQ(d->ShowMode(), TfmPathLoaderConnection::smConnecting);
        ASSERT_TRUE(WaitUntil([&] { return d->result() == QDialog::Accepted; }));
        EXPECT_EQ(d->MenuList(), fake::DefaultConnectionCaption);
        // PathList holds the addresses of a connection as one line, separated by tabs.
        EXPECT_EQ(d->PathList(), Fake.ConnectionLine().join('\t'));
    }
}

// The abandoned reply is a successful one on purpose: if the dialog still listened to it, it would
// be accepted and filled with a menu list.
TEST_F(PathLoaderConnectionTest, AbandonedAttemptsLateResultIsIgnored)
{
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::Default().WithDelay(300));
    auto d = Dialog({Fake.PathLoaderAddress("pl1")});
    // Waits until the fake has the request, so the abort hits a call that is really under way and
    // not one still waiting for its timer.
    ASSERT_TRUE(WaitUntil([&] { return Fake.CallsOf("GetDllPathAndMenu").size() == 1; }));
    d->btnAbortClick();
    EXPECT_FALSE(d->IsInProcess());
    // No live worker means the late result has been produced. The checks after this line would
    // prove nothing if they ran earlier.
    ASSERT_TRUE(WaitUntil([] { return TWorkerThread::LiveCount() == 0; }));
    EXPECT_EQ(d->ShowMode(), TfmPathLoaderConnection::smAborted);
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->MenuList(), "");

    // A dialog freed while its attempt still runs is never reached by it.
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::HttpStatus(503).WithDelay(300));
    d->btnTryAgainClick();
    // The count includes the first attempt, so 2 means the repeated request has arrived. The
    // dialog is then freed while the worker still waits 300 ms for its reply.
    ASSERT_TRUE(WaitUntil([&] { return Fake.CallsOf("GetDllPathAndMenu").size() == 2; }));
    d.reset();
    ASSERT_TRUE(WaitUntil([] { return TWorkerThread::LiveCount() == 0; }));
}

TEST_F(PathLoaderConnectionTest, AbortOnAHangingNetworkThenClosingEndsPromptly)
{
    // The user's road: the first address hangs, "Прервать", the window closed, the program
    // ends. The abandoned attempt asks no further address and the exit wait is short.
    Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::Default().WithDelay(30000),
                    fake::TFakeExchange::PathLoaderPrefix("pl1"));
    TPathLoader pl;
    pl.ConnectionDelay = 0;
    pl.PathLoaderURLType = plCustom;
    pl.PathLoaderURL = {Fake.PathLoaderAddress("pl1"), Fake.PathLoaderAddress("pl2")};
    TPoller user([&] {
        auto* d = ActiveModal<TfmPathLoaderConnection>();
        // Keeps polling until the request has reached the fake. Aborting earlier would stop the
        // delay timer and never touch the hanging call.
        if (!d || Fake.CallsOf("GetDllPathAndMenu").isEmpty())
            return false;
        d->btnAbort->click();
        d->close();
        return true;
    });
    EXPECT_FALSE(pl.Execute());
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(TWorkerThread::WaitForAll(TWorkerThread::ExitWaitMs));
    // The reply is held for 30000 ms, so finishing below 3000 shows that the worker did not sit
    // the delay out. The single call checked next shows that it did not go on to pl2 either.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(Fake.CallsOf("GetDllPathAndMenu").size(), 1);
}

TEST_F(PathLoaderConnectionTest, SystemProxyFieldHandsAnEmptyProxy)
{
    // The environment names a proxy where nothing listens; loopback calls never take the
    // system's proxy, but they would take one set explicitly.
    vgtest::TEnv https("https_proxy", "http://127.0.0.1:9/");
    vgtest::TEnv http("http_proxy", "http://127.0.0.1:9/");
    TPathLoader pl;
    pl.ConnectionDelay = 0;
    pl.PathLoaderURLType = plCustom;
    pl.PathLoaderURL = {Fake.PathLoaderAddress("pl1")};
    QString shown;
    bool masked = false;
    // Looks once and leaves the dialog alone, so the attempt goes on by itself. Even a delay of 0
    // waits 100 ms before connecting, which gives the 10 ms poller time to see the window.
    TPoller look([&] {
        auto* d = ActiveModal<TfmPathLoaderConnection>();
        if (!d)
            return false;
        shown = d->edtProxyServer->text();
        masked = d->edtProxyPassword->echoMode() == QLineEdit::Password;
        return true;
    });
    ASSERT_TRUE(pl.Execute());
    // The field shows host and port without the scheme and the closing slash of the variable's
    // value.
    EXPECT_EQ(shown, "127.0.0.1:9");
    EXPECT_TRUE(masked);
    EXPECT_EQ(pl.Proxy, "");
}

TEST_F(PathLoaderConnectionTest, ProxyImportPopup)
{
    // The import reads the browser's profile below the home directory, so a temporary home with a
    // copied Firefox profile replaces the real one.
    vgtest::TTempHome home;
    QDir().mkpath(home.Path() + "/.mozilla");
    const QString source = vgtest::SourceDir() + "/tests/components/fixtures/proxy/firefox";
    QDir().mkpath(home.Path() + "/.mozilla/firefox/k3x9a1.default");
    ASSERT_TRUE(QFile::copy(source + "/profiles.ini", home.Path() + "/.mozilla/firefox/profiles.ini"));
    ASSERT_TRUE(QFile::copy(source + "/k3x9a1.default/prefs.js",
                            home.Path() + "/.mozilla/firefox/k3x9a1.default/prefs.js"));

    // The dialog is not shown here. The visibility of the menu entries is a flag of the actions
    // and can be checked without opening the popup.
    TfmPathLoaderConnection d;
    d.PrepareProxyImport(bkFirefox);
    EXPECT_EQ(d.SystemProxy(), "");
    EXPECT_EQ(d.DefaultProxy(), "proxy.example.test:3128");
    // The miIE entry stands for the system's proxy. None is set in this fixture, so it offers to
    // work without a proxy, and triggering it empties the field.
    EXPECT_TRUE(d.miIE->isVisible());
    EXPECT_EQ(d.miIE->text(), "без прокси");
    EXPECT_TRUE(d.miFirefox->isVisible());
    EXPECT_EQ(d.miFirefox->text(), "proxy.example.test:3128");
    for (QAction* hidden : {d.miOpera, d.miChrome, d.miSafari})
        EXPECT_FALSE(hidden->isVisible());
    d.miFirefox->trigger();
    EXPECT_EQ(d.edtProxyServer->text(), "proxy.example.test:3128");
    d.miIE->trigger();
    EXPECT_EQ(d.edtProxyServer->text(), "");

    // Another browser: only the system's proxy is offered.
    d.PrepareProxyImport(bkChrome);
    // Preparing again must undo the first result: the Firefox entry disappears and its proxy no
    // longer remains in DefaultProxy.
    EXPECT_TRUE(d.miChrome->isVisible());
    EXPECT_FALSE(d.miFirefox->isVisible());
    EXPECT_EQ(d.DefaultProxy(), "");
}

TEST_F(PathLoaderConnectionTest, DefaultBrowserIsAskedOnlyWhenThePopupOpens)
{
    // An xdg-mime that notes each question and names Firefox.
    vgtest::TTempHome home;
    QTemporaryDir bin;
    const QString record = bin.path() + "/asked";
    {
        QFile script(bin.path() + "/xdg-mime");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\necho \"$*\" >> '%1'\necho firefox-esr.desktop\n").arg(record).toUtf8());
    }
    QFile::setPermissions(bin.path() + "/xdg-mime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The directory goes in front of the existing PATH, so this xdg-mime is found before an
    // installed one, while sh and the other programs remain reachable.
    const QByteArray path = (bin.path() + ":").toUtf8() + qgetenv("PATH");
    vgtest::TEnv pathEnv("PATH", path.constData());

    auto d = Dialog({Fake.PathLoaderAddress("pl1")}, true, 60);   // the attempt waits
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(record));   // not before the first window

    // The first opening of the popup triggers the question. The call returns with the popup still
    // open, so the entries can be checked before it is hidden.
    d->btnImportProxyClick();
    QFile asked(record);
    ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
    EXPECT_EQ(asked.readAll(), "query default text/html\n");
    EXPECT_TRUE(d->miFirefox->isVisible());
    EXPECT_TRUE(d->miIE->isVisible());
    EXPECT_FALSE(d->miChrome->isVisible());
    d->pmnuProxy->hide();

    // Asked once per dialog.
    d->btnImportProxyClick();
    d->pmnuProxy->hide();
    // The script appends a line per call, so the file is read again from the start. One line after
    // two openings means that the answer was remembered.
    asked.seek(0);
    EXPECT_EQ(asked.readAll().count('\n'), 1);
}

TEST_F(PathLoaderConnectionTest, TipsLinksOpenOnlyWebAndMail)
{
    // One 404 for each address: the error state is reached after both have been tried, and both
    // are then listed in the mail.
    for (int i = 0; i < 2; ++i)
        Fake.ScriptNext(TService::PathLoader, "GetDllPathAndMenu", TScriptedReply::HttpStatus(404));
    auto d = Dialog({Fake.PathLoaderAddress("pl1"), Fake.PathLoaderAddress("pl2")});
    ASSERT_TRUE(WaitUntil([&] { return d->ShowMode() == TfmPathLoaderConnection::smError; }));

    TUrlCatcher catcher;
    const QString mail = "mailto:" + PathLoaderSettings::SupportMail();
    // Emits the signal directly in place of a mouse click, which also checks that the dialog is
    // connected to it.
    emit d->redtTips->OnURLClick(d->redtTips, mail);
    ASSERT_EQ(catcher.Opened.size(), 1);
    const QUrl opened = catcher.Opened.first();
    const QByteArray encoded = opened.toEncoded();
    EXPECT_TRUE(encoded.startsWith(mail.toUtf8() + "?subject=PathLoader%20Error&Body=")) << encoded.toStdString();
    // Raw spaces and line breaks would damage the mailto address or cut the body short, so they
    // have to be percent-encoded. The body is decoded again below to check the real text.
    EXPECT_FALSE(encoded.contains(' '));
    EXPECT_FALSE(encoded.contains('\r'));
    EXPECT_FALSE(encoded.contains('\n'));
    const QString body = QUrlQuery(opened).queryItemValue("Body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith("Error message: (404) Ресурс не найден\r\nTime = ")) << body.toStdString();
    EXPECT_TRUE(body.contains("\r\nApplication = "));
    EXPECT_TRUE(body.contains("\r\nTitle = Varnelgrove v1.0.0.1\r\n"));
    // Made from the two identifiers passed to Init in Dialog.
    EXPECT_TRUE(body.contains("\r\nID = {SW} : M1\r\n"));
    EXPECT_TRUE(body.endsWith("URL[0] = " + Fake.PathLoaderAddress("pl1") + "\r\nURL[1] = " +
                              Fake.PathLoaderAddress("pl2") + "\r\n"));

    catcher.Opened.clear();
    d->TipsURLClick(nullptr, "https://support.varnelgrove.example/help");
    // Neither of these two may be opened. The catcher handles their schemes as well, so the count
    // of 1 proves that the dialog itself held them back.
    d->TipsURLClick(nullptr, "file:///etc/passwd");
    d->TipsURLClick(nullptr, "javascript:alert(1)");
    ASSERT_EQ(catcher.Opened.size(), 1);
    EXPECT_EQ(catcher.Opened.first(), QUrl("https://support.varnelgrove.example/help"));
}

TEST_F(PathLoaderConnectionTest, ProxyHintOnlyOverTheWord)
{
    // The delay of 3 seconds keeps the attempt waiting until the abort, which brings up the proxy
    // panel that carries the hint.
    auto d = Dialog({Fake.PathLoaderAddress("pl1")}, true, 3);
    d->btnAbortClick();
    const QRect word = d->ProxyHintRect();
    ASSERT_FALSE(word.isEmpty());
    EXPECT_TRUE(d->gbProxy->rect().contains(word));
    // Sends the tooltip event straight to the group box, so neither a real pointer nor the usual
    // hover delay is involved. The position is in the box's own coordinates, like ProxyHintRect.
    auto hover = [&](QPoint at) {
        QHelpEvent e(QEvent::ToolTip, at, d->gbProxy->mapToGlobal(at));
        QApplication::sendEvent(d->gbProxy, &e);
    };
    hover(word.center());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), TfmPathLoaderConnection::ProxyHintText());
    // Forty pixels right of the word and below its centre is outside the rectangle. A tooltip may
    // take a moment to disappear, hence the wait instead of an immediate check.
    hover(QPoint(word.right() + 40, word.center().y() + 40));
    EXPECT_TRUE(WaitUntil([] { return !QToolTip::isVisible(); }, 3000));
}

#include "PathLoaderConnectionTest.moc"
