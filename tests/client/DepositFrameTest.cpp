// The deposit frame against the fake exchange's 70 firms and clients: the page and its
// running numbers, the control column and buttons, paging and filter, the reselection after a
// reload, failed loads, and the two switches with what their question asked.
#include "client/deposit/UDeposit.h"
#include "client/startup/UModule.h"
#include "tests/client/FrameTestSupport.h"
#include "client/common/ViewByRolePeriod.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeFrames.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/StringGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Field separator inside a record: requests and scripted replies are built as NAME=value pairs
// joined by it, and '#' closes each record.
const QChar D(0x7F);
// Passed to the frame's constructor and expected back in its requests as ID_SESSION=17.
constexpr int KSession = 17;

class DepositFrameTest : public ::testing::Test {
protected:
    fake::TFakeExchange Fake;
    // Handle to the rows the fake serves. A test edits a copy from Rows() and hands it back with
    // SetRows(); the frame shows the change only after its next load.
    std::shared_ptr<fake::TFakeDeposits> Deposits;
    std::unique_ptr<TClientDataModule> Module;
    std::unique_ptr<TFDeposit> Frame;
    TMessageBoxAnswerer Boxes;
    // Filled by the callback given to the frame's constructor, so last() is the newest status
    // text.
    QStringList Statuses;
    // Filled through OnShowException, apart from the status texts, so a test can tell a fault from
    // an ordinary refusal.
    QStringList Exceptions;

    void SetUp() override
    {
        Fake.Start();
        Deposits = fake::TFakeDeposits::Install(Fake);
        Module = std::make_unique<TClientDataModule>();
        // Points the module at the fake's connection line, which is why the frame's calls can be
        // read back from Fake.
        Module->plVarnelgrove->SetPaths(Fake.ConnectionLine());
        // The null parent leaves the unique_ptr as sole owner. Both callbacks capture the fixture,
        // so the frame must not outlive it.
        Frame = std::make_unique<TFDeposit>(nullptr, KSession, KeyedService("KEY"),
                                            [this](const QString& text) { Statuses.append(text); });
        Frame->OnShowException = [this](const QString& text) { Exceptions.append(text); };
        Frame->resize(1100, 700);
    }
    void TearDown() override
    {
        // The frame goes first, while the module, the server and the lists its callbacks write to
        // still exist. Left to member destruction, Statuses and Exceptions would be gone before
        // it, being declared later.
        Frame.reset();
        Module.reset();
        Fake.Stop();
    }
    QString LastRequest(const QString& operation) const
    {
        const auto calls = Fake.CallsOf(operation);
        // With no call recorded this gives an empty string, so a comparison fails normally instead
        // of last() reading an empty list.
        return calls.isEmpty() ? QString() : calls.last().Request;
    }
    QStringList Column(int col) const
    {
        QStringList cells;
        // Row 0 holds the headings, so the data starts at 1 and cells[0] belongs to grid row 1.
        for (int r = 1; r < Frame->sgFirms->RowCount(); ++r)
            cells.append(Frame->sgFirms->Cells(col, r));
        return cells;
    }
    // Row of the page showing an excluded record, and one showing a controlled record.
    int RowWithState(quint8 state) const
    {
        // Records count from 0 and grid rows from 1: a match at index 4 gives row 5. Without a
        // match the result is -1, which callers must rule out before using it as a row.
        const TFirmDepositInfo& info = Frame->FirmsDepositInfo();
        for (int i = 0; i < info.size(); ++i)
            if (info[i].State == state)
                return i + 1;
        return -1;
    }
};

TEST_F(DepositFrameTest, PageWithControlOffAndOn)
{
    EXPECT_EQ(Frame->FormCaption(), "Varnelgrove");
    EXPECT_EQ(Frame->sgFirms->Cells(0, 0), "№ п\\п");
    EXPECT_EQ(Frame->sgFirms->Cells(7, 0), "Контроль задатка");
    EXPECT_EQ(Frame->rpPanCurFirm->text(), "1-30");
    EXPECT_EQ(Frame->rpPanNumFirm->text(), "0");
    // The frame is never shown here, so isVisible() would be false for every child; isHidden()
    // reports only an explicit hide.
    EXPECT_TRUE(Frame->btnPreviousPage->isHidden());
    EXPECT_FALSE(Frame->btnCurFirm->isEnabled());
    EXPECT_FALSE(Frame->btnAllFirm->isEnabled());

    Frame->GetFirmsDeposit(0);
    // Empty filters are still sent as empty fields, and CUR_RECORD counts from 1. The first D is
    // wrapped in QString so that the concatenation starts from a string; the later ones can then
    // stay bare.
    EXPECT_EQ(LastRequest("GetFirmDepositInfo"), "ID_SESSION=17" + QString(D) + "FIRM_NAME_SH=" + D +
                                                     "CLIENT_NAME_SH=" + D + "CUR_RECORD=1" + D +
                                                     "COUNT_RECORDS=30#");
    EXPECT_EQ(Fake.CallsOf("GetFirmDepositInfo").last().Account, "KEY");
    EXPECT_EQ(Frame->rpPanNumFirm->text(), "70");
    // One heading row plus the 30 records of a page, out of 70 in total.
    EXPECT_EQ(Frame->sgFirms->RowCount(), 31);
    EXPECT_EQ(Frame->sgFirms->Cells(0, 1), "1");
    EXPECT_EQ(Frame->sgFirms->Cells(1, 1), "Северлес");
    EXPECT_EQ(Frame->sgFirms->Cells(2, 1), "Лесхоз №1");
    EXPECT_EQ(Frame->sgFirms->Cells(3, 1), "100000.00");
    EXPECT_EQ(Frame->sgFirms->Cells(6, 1), "RUB");
    // With control off every row shows "-", whatever its own State; the load with 1 below brings
    // out "+" for rows whose State is 0.
    EXPECT_EQ(Column(7), QStringList(30, "-"));
    // Switching a single row needs control to be on, while the switch for all works from either
    // position.
    EXPECT_FALSE(Frame->btnCurFirm->isEnabled());
    EXPECT_TRUE(Frame->btnAllFirm->isEnabled());
    EXPECT_EQ(Frame->btnAllFirm->Caption(), "Включить контроль всем");

    Frame->GetFirmsDeposit(1);
    const int excluded = RowWithState(1), controlled = RowWithState(0);
    // ASSERT rather than EXPECT, because a -1 would go on to Cells() and SetRow().
    ASSERT_GT(excluded, 0);
    ASSERT_GT(controlled, 0);
    EXPECT_EQ(Frame->sgFirms->Cells(7, excluded), "-");
    EXPECT_EQ(Frame->sgFirms->Cells(7, controlled), "+");
    EXPECT_EQ(Frame->btnAllFirm->Caption(), "Отключить контроль всем");
    // Moving the selection alone must update the button; there is no reload between the two SetRow
    // calls.
    Frame->sgFirms->SetRow(excluded);
    EXPECT_TRUE(Frame->btnCurFirm->isEnabled());
    EXPECT_EQ(Frame->btnCurFirm->Caption(), "Включить контроль");
    Frame->sgFirms->SetRow(controlled);
    EXPECT_EQ(Frame->btnCurFirm->Caption(), "Отключить контроль");
}

TEST_F(DepositFrameTest, PagingNumbersAndPageSize)
{
    Frame->GetFirmsDeposit(1);
    QTest::mouseClick(Frame->btnNextPage, Qt::LeftButton);
    EXPECT_EQ(Frame->rpPanCurFirm->text(), "31-60");
    EXPECT_FALSE(Frame->btnPreviousPage->isHidden());
    // The trailing separator makes the match exact: without it CUR_RECORD=310 would pass too.
    EXPECT_TRUE(LastRequest("GetFirmDepositInfo").contains("CUR_RECORD=31" + QString(D)));
    EXPECT_EQ(Frame->sgFirms->Cells(0, 1), "31");   // numbers continue across pages
    EXPECT_EQ(Frame->sgFirms->Cells(0, 30), "60");

    QTest::mouseClick(Frame->btnPreviousPage, Qt::LeftButton);
    EXPECT_EQ(Frame->rpPanCurFirm->text(), "1-30");
    EXPECT_TRUE(Frame->btnPreviousPage->isHidden());
    EXPECT_EQ(Frame->sgFirms->Cells(0, 1), "1");

    Frame->cbFirmsCount->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so the
    // signal is sent by hand.
    emit Frame->cbFirmsCount->activated(2);
    EXPECT_EQ(Frame->PageCount(), 50);
    EXPECT_EQ(Frame->rpPanCurFirm->text(), "1-50");
    EXPECT_TRUE(LastRequest("GetFirmDepositInfo").endsWith("COUNT_RECORDS=50#"));
    QTest::mouseClick(Frame->btnNextPage, Qt::LeftButton);
    // The last page is cut to the total: 70 records at 50 a page leave 51-70, which is 20 rows
    // plus the heading, and no next page.
    EXPECT_EQ(Frame->rpPanCurFirm->text(), "51-70");
    EXPECT_TRUE(Frame->btnNextPage->isHidden());
    EXPECT_EQ(Frame->sgFirms->RowCount(), 21);
}

TEST_F(DepositFrameTest, FilterAndReselection)
{
    Frame->GetFirmsDeposit(1);
    Frame->sgFirms->SetRow(12);
    // A copy, since the load below replaces the frame's list. Grid row 12 is index 11.
    const TFirmDeposit chosen = Frame->FirmsDepositInfo().at(11);

    // The same firm and client stay selected though the rows moved.
    QList<fake::TFakeDepositRow> rows = Deposits->Rows();
    // Only the first 30 rows are reversed, so the chosen record moves but stays on the page: index
    // 11 becomes 29 - 11 = 18, which is grid row 19.
    std::reverse(rows.begin(), rows.begin() + 30);
    Deposits->SetRows(rows);
    Frame->GetFirmsDeposit(1);
    const int row = Frame->sgFirms->Row();
    EXPECT_EQ(Frame->FirmsDepositInfo().at(row - 1).FirmID, chosen.FirmID);
    EXPECT_EQ(Frame->FirmsDepositInfo().at(row - 1).ClientID, chosen.ClientID);
    EXPECT_EQ(row, 30 - 11);

    // Part of a name in lower case is enough to find "Лесозаготовитель"; the request carries the
    // text as typed.
    Frame->edFirmName->setText("лесозаг");
    Frame->edClientName->setText("Лесопилка");
    QTest::mouseClick(Frame->btnFirmsSetFilter, Qt::LeftButton);
    EXPECT_TRUE(LastRequest("GetFirmDepositInfo").contains("FIRM_NAME_SH=лесозаг" + QString(D) +
                                                           "CLIENT_NAME_SH=Лесопилка" + D + "CUR_RECORD=1"));
    EXPECT_EQ(Frame->rpPanNumFirm->text(), "1");
    EXPECT_EQ(Column(1), QStringList({"Лесозаготовитель"}));

    QTest::mouseClick(Frame->btnFirmsClearFilter, Qt::LeftButton);
    EXPECT_TRUE(Frame->edFirmName->text().isEmpty());
    EXPECT_TRUE(Frame->edClientName->text().isEmpty());
    // The full count is back without a separate call, so clearing the filter reloads by itself.
    EXPECT_EQ(Frame->rpPanNumFirm->text(), "70");
}

TEST_F(DepositFrameTest, FailedLoadShowsAnEmptyList)
{
    Frame->GetFirmsDeposit(1);
    // Makes sure there was a full list to lose; otherwise the zero below would prove nothing.
    ASSERT_EQ(Frame->rpPanNumFirm->text(), "70");
    Fake.ScriptNext(fake::TService::Trading, "GetFirmDepositInfo",
                    fake::TScriptedReply::Result(false, "Сессия не найдена", 5));
    Frame->GetFirmsDeposit(1);
    EXPECT_EQ(Frame->rpPanNumFirm->text(), "0");
    // An empty list keeps one blank row under the heading, so RowCount() is 2 for no records as
    // well as for one. The blank cell and the empty record list tell them apart.
    EXPECT_EQ(Frame->sgFirms->RowCount(), 2);
    EXPECT_EQ(Frame->sgFirms->Cells(1, 1), "");
    EXPECT_TRUE(Frame->FirmsDepositInfo().isEmpty());
    EXPECT_EQ(Statuses.last(), "Сессия не найдена");
    EXPECT_FALSE(Frame->btnCurFirm->isEnabled());
    // A refused load is reported in the status text only, without a box.
    EXPECT_EQ(Boxes.Count(), 0);

    // Nothing to switch for a page without records.
    Frame->btnCurFirmClick();
    // The handler was called directly, since a disabled button ignores a mouse click. It has to
    // stop by itself before asking or sending anything.
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_TRUE(Fake.CallsOf("SetExcludedFDC").isEmpty());

    // A count beyond the records sent reads only those.
    Fake.ScriptNext(fake::TService::Trading, "GetFirmDepositInfo",
                    fake::TScriptedReply::Result(true, {}, 0,
                                                 "ID_FIRM=1" + QString(D) + "FIRM_NAME_SH=Одна" + D + "ID_CLIENT=2#",
                                                 1, 500));
    Frame->GetFirmsDeposit(1);
    EXPECT_EQ(Frame->FirmsDepositInfo().size(), 1);
    EXPECT_EQ(Frame->sgFirms->RowCount(), 2);

    // Nor does a reply with more records than the request asked for make a longer page.
    QString many;
    // Firm ids run from 1 to 45, so a last id of "30" shows that the first 30 records were kept
    // and the other 15 dropped.
    for (int i = 1; i <= 45; ++i)
        many += "ID_FIRM=" + QString::number(i) + D + "ID_CLIENT=1#";
    Fake.ScriptNext(fake::TService::Trading, "GetFirmDepositInfo",
                    fake::TScriptedReply::Result(true, {}, 0, many, 45, 1000000));
    Frame->GetFirmsDeposit(1);
    EXPECT_TRUE(LastRequest("GetFirmDepositInfo").contains("COUNT_RECORDS=30#"));
    EXPECT_EQ(Frame->FirmsDepositInfo().size(), 30);
    EXPECT_EQ(Frame->sgFirms->RowCount(), 31);
    EXPECT_EQ(Frame->FirmsDepositInfo().last().FirmID, "30");

    Fake.ScriptNext(fake::TService::Trading, "GetFirmDepositInfo", fake::TScriptedReply::Fault("Access violation"));
    Frame->GetFirmsDeposit(1);
    // The list holds exactly one entry, so the refused load earlier in this test did not count as
    // an exception.
    EXPECT_EQ(Exceptions, QStringList({"Access violation"}));
}

TEST_F(DepositFrameTest, SwitchForTheSession)
{
    Frame->GetFirmsDeposit(0);
    // Baseline for counting reloads: after the n-th case there must be exactly loads + n calls.
    const int loads = int(Fake.CallsOf("GetFirmDepositInfo").size());

    Boxes.QueueAnswer(mrNo);
    QTest::mouseClick(Frame->btnAllFirm, Qt::LeftButton);
    EXPECT_EQ(Boxes.Last().Text, "Включить контроль всем?");
    EXPECT_EQ(Boxes.Last().Caption, "Задаток");
    EXPECT_EQ(Boxes.Last().Buttons, mbYesNo);
    // Answering No sends nothing, so the flag is still 0 when the cases start.
    EXPECT_TRUE(Fake.CallsOf("SetNeedControlDeposit").isEmpty());

    // One reply to the switch request and what must follow it; Box tells whether a second box
    // comes after the question.
    struct TCase {
        fake::TScriptedReply Reply;
        int Flag;       // afterwards
        bool Box;
        QString Status;
    };
    // The flag starts at 0. The first case asks for 1 and gets it. The second asks for 0, but code
    // 7 leaves it at 1 even though the result is true. The third is refused and also stays at 1;
    // only a false result opens a box.
    const QList<TCase> cases = {
        {fake::TScriptedReply::Result(true, "Готово", 0), 1, false, "Готово"},
        {fake::TScriptedReply::Result(true, "Частично", 7), 1, false, "Частично"},
        {fake::TScriptedReply::Result(false, "Отказано", 0), 1, true, "Отказано"},
    };
    int calls = 0;
    for (const TCase& c : cases) {
        Fake.ScriptNext(fake::TService::Trading, "SetNeedControlDeposit", c.Reply);
        // Resets the count for each case: the question makes 1, a refusal box makes 2.
        Boxes.Clear();
        Boxes.QueueAnswer(mrYes);
        Frame->btnAllFirmClick();
        ++calls;
        EXPECT_EQ(Frame->IsNeedControlDeposit(), c.Flag) << c.Status.toStdString();
        EXPECT_EQ(Statuses.last(), c.Status);
        EXPECT_EQ(Boxes.Count(), c.Box ? 2 : 1) << c.Status.toStdString();
        if (c.Box) {
            EXPECT_EQ(Boxes.Last().Text, c.Status);
            EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
            EXPECT_EQ(Boxes.Last().Type, mtInformation);
        }
        EXPECT_EQ(Fake.CallsOf("GetFirmDepositInfo").size(), loads + calls);   // reloaded either way
    }
    // After the first case the flag was 1: the later two asked to switch it off.
    const auto sent = Fake.CallsOf("SetNeedControlDeposit");
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].Request, "ID_SESSION=17" + QString(D) + "NCD_SIGN=1#");
    EXPECT_EQ(sent[1].Request, "ID_SESSION=17" + QString(D) + "NCD_SIGN=0#");
    EXPECT_EQ(Frame->btnAllFirm->Caption(), "Отключить контроль всем");
}

TEST_F(DepositFrameTest, QuestionsSendWhatTheyAsked)
{
    // A poll while the box is open turns control on: the answer still switches it on, as asked.
    Frame->GetFirmsDeposit(0);
    // The hook loads with 1 while the question is open. If the handler worked out the new value
    // after the answer, it would see control already on and send NCD_SIGN=0.
    Boxes.SetOnShow([this](const TMessageBoxRecord&) { Frame->GetFirmsDeposit(1); });
    Boxes.QueueAnswer(mrYes);
    Frame->btnAllFirmClick();
    EXPECT_EQ(Fake.CallsOf("SetNeedControlDeposit").last().Request, "ID_SESSION=17" + QString(D) + "NCD_SIGN=1#");

    // The row leaves the page while its question is open: its own ids go out.
    Boxes.SetOnShow({});
    Frame->GetFirmsDeposit(1);
    const int row = RowWithState(0);
    Frame->sgFirms->SetRow(row);
    // Copied before the click, because the hook reloads the page and this record disappears from
    // the frame's list.
    const TFirmDeposit subject = Frame->FirmsDepositInfo().at(row - 1);
    Boxes.SetOnShow([this, subject](const TMessageBoxRecord&) {
        QList<fake::TFakeDepositRow> rows = Deposits->Rows();
        // Matches on the firm alone, so every client row of that firm goes, the chosen one
        // included.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const fake::TFakeDepositRow& r) { return r.FirmId == subject.FirmID; }),
                   rows.end());
        Deposits->SetRows(rows);
        Frame->GetFirmsDeposit(1);
    });
    Boxes.QueueAnswer(mrYes);
    Frame->btnCurFirmClick();
    // The refusal opened a box after the question, so the question is the last but one.
    EXPECT_EQ(Boxes.Boxes().at(Boxes.Count() - 2).Text, "Отключить контроль?");
    // The sign marks exclusion, the opposite of control: switching control off for a client sends
    // 1, and switching it back on sends 0.
    EXPECT_EQ(Fake.CallsOf("SetExcludedFDC").last().Request,
              "ID_SESSION=17" + QString(D) + "ID_FIRM=" + subject.FirmID + D + "ID_CLIENT=" + subject.ClientID + D +
                  "EXCLUDED_FDC_SIGN=1#");
    // The record was gone: refused, in a box.
    EXPECT_EQ(Boxes.Last().Text, "Клиент не найден");
}

TEST_F(DepositFrameTest, ExcludeAndTakeBack)
{
    Frame->GetFirmsDeposit(1);
    const int row = RowWithState(0);
    Frame->sgFirms->SetRow(row);
    Boxes.QueueAnswer(mrYes);
    Frame->btnCurFirmClick();
    // The same row is still selected after the switch, so the second click below acts on the same
    // client.
    EXPECT_EQ(Frame->sgFirms->Row(), row);
    EXPECT_EQ(Frame->sgFirms->Cells(7, row), "-");
    EXPECT_EQ(Frame->btnCurFirm->Caption(), "Включить контроль");
    EXPECT_EQ(Statuses.last(), "Клиент исключён из контроля задатка");

    Boxes.QueueAnswer(mrYes);
    Frame->btnCurFirmClick();
    EXPECT_TRUE(Fake.CallsOf("SetExcludedFDC").last().Request.endsWith("EXCLUDED_FDC_SIGN=0#"));
    EXPECT_EQ(Frame->sgFirms->Cells(7, row), "+");
    EXPECT_EQ(Frame->btnCurFirm->Caption(), "Отключить контроль");
}

TEST_F(DepositFrameTest, ActionsFollowTheView)
{
    TViewState view;
    view.pnDepositActionsVisible = false;
    Frame->ApplyView(view);
    // Loading records with control on would normally enable the button; the hidden panel must keep
    // it disabled.
    Frame->GetFirmsDeposit(1);
    EXPECT_TRUE(Frame->pnDepositActions->isHidden());
    EXPECT_FALSE(Frame->btnAllFirm->isEnabled());
    view.pnDepositActionsVisible = true;
    Frame->ApplyView(view);
    // No load happens in between, so ApplyView itself has to work out the button state again from
    // the records and flag already held.
    EXPECT_TRUE(Frame->btnAllFirm->isEnabled());
    EXPECT_EQ(Frame->btnAllFirm->Caption(), "Отключить контроль всем");
}

} // namespace
