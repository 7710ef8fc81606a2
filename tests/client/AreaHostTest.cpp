// An area needs nothing of the window but its host: the traders area on a host of the test's
// own, over the real SOAP client to the fake exchange, with what the area reports recorded.
#include "client/common/AreaHost.h"
#include "client/common/SessionContext.h"
#include "client/common/UMainReferences.h"
#include "client/service/ENGL_SERVIntf.h"
#include "client/traders/UMainTraders.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeFrames.h"
#include "fakes/exchange/FakeSection.h"
#include "fakes/exchange/FakeTraders.h"
#include "platform/MessageBox.h"
#include "platform/StringGrid.h"
#include "soap/SoapClient.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class TRecordingHost : public TAreaHost {
public:
    TRecordingHost(const QString& url, const TSessionContext& session)
        : FClient(QLatin1String(ENGL_SERV::Namespace)), FService(FClient), FSession(session), FReferences(*this, session)
    {
        FClient.SetURL(url);
    }

    QStringList Statuses, Exceptions;
    int PeriodStateReads = 0;
    int ViewsApplied = 0;
    bool PeriodStateChanged = false;
    QWidget Window;

    // The header is rebuilt on every request for the service, so it carries the account key the
    // session holds at that moment.
    IENGL_SERV& Service() override
    {
        TAuthHeader header;
        header.Account = FSession.AccountKey;
        FService.SOAPHeaders().Send(header);
        return FService;
    }
    void ShowStatus(const QString& text) override { Statuses << text; }
    void ShowException(const QString& text) override { Exceptions << text; }
    TReferenceLists& ReferenceLists() override { return FReferences; }
    QWidget* DialogParent() override { return &Window; }
    // Returns whatever the test put in PeriodStateChanged; the count shows whether a handler got
    // as far as asking.
    bool GetCurPeriodState() override
    {
        ++PeriodStateReads;
        return PeriodStateChanged;
    }
    void SetViewByRolePeriod(int, int, bool) override { ++ViewsApplied; }
    QString ExchangeTimeText() const override { return QStringLiteral("10:00:00"); }
    void ClearCurLot() override {}

private:
    // Declaration order matters: FService is constructed on FClient, so the client must come
    // first, and it is also destroyed after the service.
    TSoapClient FClient;
    TENGL_SERVRIO FService;
    // Held by reference, so the session must outlive the host; the fixture declares it earlier for
    // that.
    const TSessionContext& FSession;
    TReferenceLists FReferences;
};

class AreaHostTest : public ::testing::Test {
protected:
    fake::TFakeExchange Fake;
    std::shared_ptr<fake::TFakeMessages> Model;
    TSessionContext Session;
    std::unique_ptr<TRecordingHost> Host;
    QWidget Sheet;
    std::unique_ptr<TTradersArea> Area;
    TMessageBoxAnswerer Boxes;

    void SetUp() override
    {
        Fake.Start();
        fake::TFakeSection::Install(Fake);
        // The traders' handlers take this model, so it is installed before them.
        Model = fake::TFakeMessages::Install(Fake);
        fake::InstallTraders(Fake, Model);
        Session.SectionId = 2;
        Session.SessionId = 17;
        Session.UserRole = 3;
        Session.AccountKey = QStringLiteral("KEY");
        // The address is read from the exchange, hence after Start.
        Host = std::make_unique<TRecordingHost>(Fake.TradingAddress() + QStringLiteral("/soap/IENGL_SERV"), Session);
        Area = std::make_unique<TTradersArea>(*Host, Session, &Sheet);
    }
    void TearDown() override
    {
        // The area goes first, while the host, session and sheet it was given still exist and the
        // exchange is still running.
        Area.reset();
        Fake.Stop();
    }
    TStringGrid& Grid() const { return *Area->sgTraders; }
};

TEST_F(AreaHostTest, TheTradersPageLoadsThroughTheHostAlone)
{
    Area->GetTradersList();
    EXPECT_EQ(Grid().RowCount(), 21);
    EXPECT_EQ(Area->rpPanNumTrader->text(), "45");
    EXPECT_TRUE(Host->Exceptions.isEmpty());
    EXPECT_TRUE(Host->Statuses.isEmpty());
    const auto calls = Fake.CallsOf(QStringLiteral("GetInfoTraders"));
    // Stops the test here on a wrong count, since first() on an empty list is undefined.
    ASSERT_EQ(calls.size(), 1);
    // The 2 is the SectionId set in SetUp; only the start of the request is compared.
    EXPECT_TRUE(calls.first().Request.startsWith(u"ID_SECTION=2"));
}

TEST_F(AreaHostTest, RefusalsGoToTheHostsStatusAndFaultsToItsException)
{
    // An unscripted load fills the grid, so the 21 rows found after the refusal show that it left
    // them in place.
    Area->GetTradersList();
    Fake.ScriptNext(fake::TService::Trading, "GetInfoTraders",
                    fake::TScriptedReply::Result(false, "Список трейдеров недоступен", 101));
    Area->GetTradersList();
    EXPECT_EQ(Host->Statuses, QStringList{"Список трейдеров недоступен"});
    EXPECT_EQ(Grid().RowCount(), 21);

    // A setter refused: the period state is read through the host, the refusal shown; a
    // fault ends the handler at the host's ShowException.
    Grid().SetRow(1);
    Fake.ScriptNext(fake::TService::Trading, "SetEditSign",
                    fake::TScriptedReply::Result(false, "Операция недоступна", 7));
    // The answer is queued before the click because the handler asks its question inside that
    // call.
    Boxes.QueueAnswer(mrYes);
    Area->btnAllTraderClick();
    EXPECT_EQ(Host->PeriodStateReads, 1);
    // The host reported no change of period state, so no view is applied.
    EXPECT_EQ(Host->ViewsApplied, 0);
    EXPECT_EQ(Host->Statuses.last(), "Операция недоступна");
    EXPECT_EQ(Boxes.Last().Text, "Операция недоступна");

    // Taken, with a period state that changed: the view is applied through the host.
    Host->PeriodStateChanged = true;
    Boxes.QueueAnswer(mrYes);
    Area->btnAllTraderClick();
    // Running total: one read from the refused click plus one from this accepted click.
    EXPECT_EQ(Host->PeriodStateReads, 2);
    EXPECT_EQ(Host->ViewsApplied, 1);

    Fake.ScriptNext(fake::TService::Trading, "SetEditSign", fake::TScriptedReply::Fault("Сбой сервера"));
    Boxes.QueueAnswer(mrYes);
    Area->btnAllTraderClick();
    EXPECT_EQ(Host->Exceptions, QStringList{"Сбой сервера"});
    // Still 2: the fault left the handler before it reached the period state.
    EXPECT_EQ(Host->PeriodStateReads, 2);
}

} // namespace
