// The way out: "Да" to the exit question against an exchange that takes every request and
// never answers. Only the seller's goodbye goes out, with a short wait, nothing polls after
// it, no box opens, and the message loop ends.
#include "client/demands/UMainBuy.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/staff/UMainStaff.h"
#include "tests/client/MainWindowFixture.h"
#include "tests/soap/SoapTestServers.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <mutex>
#include <poll.h>

namespace {

// Takes each request, notes its SOAP action and holds the connection without a word until
// the client gives up (or the test ends).
class TSilentExchange {
public:
    TSilentExchange()
        : FServer([this](int s) {
              const std::string head = soaptest::TRawServer::ReadHead(s);
              Note(head);
              pollfd p{s, POLLIN, 0};
              for (int i = 0; i < 400 && !FStop; ++i) {
                  char buf[512];
                  if (::poll(&p, 1, 25) > 0 && ::recv(s, buf, sizeof buf, 0) <= 0)
                      break;   // the client hung up
              }
          })
    {
    }
    ~TSilentExchange() { FStop = true; }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.Port()); }
    QStringList Actions() const
    {
        std::lock_guard lock(FMutex);
        return FActions;
    }

private:
    void Note(const std::string& head)
    {
        // SOAPAction: "urn:...-IENGL_SERV#ResetInterface"
        const QString h = QString::fromStdString(head);
        const qsizetype at = h.indexOf(QLatin1String("SOAPAction:"), 0, Qt::CaseInsensitive);
        QString action = at < 0 ? QStringLiteral("?") : h.mid(at).section(u'\n', 0, 0);
        action = action.section(u'#', 1).remove(u'"').trimmed();
        std::lock_guard lock(FMutex);
        FActions.append(action);
    }

    mutable std::mutex FMutex;
    QStringList FActions;
    std::atomic<bool> FStop{false};
    soaptest::TRawServer FServer;
};

class ExitTest : public MainWindowFixture {};

} // namespace

TEST_F(ExitTest, YesSendsOnlyTheGoodbyeStopsEveryTimerOpensNoBoxAndEndsTheLoop)
{
    ASSERT_EQ(Main->Session.TraderSide, 2);   // a seller says goodbye
    Main->show();
    Main->StartTimers();
    Main->findChild<QTimer*>(QStringLiteral("CurTimer"))->start(1000);
    Main->UpdateTimeDemandTimer->start(1000);
    Main->panForMacler->tmCreateDeals->start(3000);
    Main->BuyPanel->TimerBtnBuyEnable->start(1000);
    Main->ExitReceiveTimeoutMs = 300;

    TSilentExchange silent;
    Module->plVarnelgrove->SetPaths({silent.BaseUrl(), silent.BaseUrl(), silent.BaseUrl()});

    QStringList events;
    Boxes.SetOnShow([&](const TMessageBoxRecord& box) { events << "box " + box.Text; });
    Boxes.QueueAnswer(mrYes);
    // Everything that runs inside the loop is owned by this scope, so nothing outlives it.
    QObject scope;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &scope, [&] { events << "last window closed"; });
    bool watchdog = false;
    QTimer::singleShot(0, &scope, [&] {
        Main->close();
        events << "closed";
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &scope, [&] {
        watchdog = true;
        QApplication::quit();
    });
    guard.start(20000);
    QApplication::exec();
    guard.stop();
    events << "loop ended";
    EXPECT_FALSE(watchdog);

    EXPECT_EQ(events, (QStringList{"box Завершить программу?", "last window closed", "closed", "loop ended"}));
    EXPECT_TRUE(Main->isHidden());
    EXPECT_TRUE(Main->Exiting());
    for (QTimer* t : Main->findChildren<QTimer*>())
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();

    // Anything after the goodbye is cut short before it is sent and shows no box.
    Main->GetSaleDemands(true);
    Main->ServerInfoTimerTimer();
    QTest::qWait(100);
    EXPECT_EQ(silent.Actions(), QStringList{"ResetInterface"});
    EXPECT_EQ(Boxes.Count(), 1);
}

TEST_F(ExitTest, NoKeepsTheWindowAndItsTimers)
{
    Main->show();
    Main->StartTimers();
    Boxes.QueueAnswer(mrNo);
    EXPECT_FALSE(Main->close());
    EXPECT_FALSE(Main->isHidden());
    EXPECT_FALSE(Main->Exiting());
    EXPECT_TRUE(Main->ServerInfoTimer->isActive());
    EXPECT_TRUE(Fake.CallsOf("ResetInterface").isEmpty());
}
