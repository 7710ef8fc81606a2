// The messages frame against the fake exchange's message store: who writes to whom by role,
// the 400-character limit, the trader lists and the messages that name an unknown trader, the
// operator's recipient through refills, double clicks and sorting, templates, failed sends.
#include "client/messages/UMessage.h"
#include "client/startup/UModule.h"
#include "tests/client/FrameTestSupport.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeFrames.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the messages frame by itself, without a main window, against a fake exchange that keeps the
// messages and notes each call. The session key of a frame carries its trader and role, so several
// frames in one test act as different clients of one store. Poll plays the window's periodic
// refresh. The tests then compare the frame's lists and grids with the requests that reached the
// exchange, where D separates the items and "#" ends the request. Exceptions and status lines go
// to the fixture's lists instead of the screen.
const QChar D(0x7F);
// The expected requests spell these ids out as "ID_SECTION=2" and "ID_SESSION=17", so a new value
// here means new strings there.
constexpr int KSection = 2;
constexpr int KSession = 17;

// Frames are local to the test bodies, so they are gone before TearDown drops the module whose
// service they call, and before the lists their callbacks write to.
class MessageFrameTest : public ::testing::Test {
protected:
    fake::TFakeExchange Fake;
    // Tests add messages and change the traders here in mid-run, which stands for what other
    // clients and the exchange do between two polls.
    std::shared_ptr<fake::TFakeMessages> Store;
    std::unique_ptr<TClientDataModule> Module;
    TMessageBoxAnswerer Boxes;
    QStringList Exceptions;
    QStringList Statuses;

    void SetUp() override
    {
        Fake.Start();
        Store = fake::TFakeMessages::Install(Fake);
        // The key names the caller: "KEY-<trader>-<role>".
        Store->SetCallerOf([](const QString& key) {
            // "KEY-501-5" gives trader 501 with role 5; a key that does not split into three parts
            // gives a default caller.
            const QStringList parts = key.split(u'-');
            return parts.size() == 3 ? fake::TFakeCaller{parts[1].toInt(), parts[2].toInt()} : fake::TFakeCaller{};
        });
        Module = std::make_unique<TClientDataModule>();
        Module->plVarnelgrove->SetPaths(Fake.ConnectionLine());
    }
    void TearDown() override
    {
        // The client side goes first, while the exchange is still running.
        Module.reset();
        Fake.Stop();
    }

    // The role goes both to the frame and into the key, so client and exchange agree on who calls:
    // Frame(5, 501) signs its calls "KEY-501-5". The frame has no parent, which leaves the
    // returned pointer as its owner.
    std::unique_ptr<TFMessage> Frame(int role, int traderId)
    {
        const QString key = QStringLiteral("KEY-%1-%2").arg(traderId).arg(role);
        auto frame = std::make_unique<TFMessage>(nullptr, role, KeyedService(key), "{SOFT}");
        frame->SetSession(KSection, KSession);
        frame->OnShowException = [this](const QString& text) { Exceptions.append(text); };
        frame->OnShowStatus = [this](const QString& text) { Statuses.append(text); };
        frame->resize(1000, 600);
        return frame;
    }
    // The poll's refresh of the tab.
    static void Poll(TFMessage& frame)
    {
        // Traders come before messages, because each message is listed under its parties' names.
        // With false, lists that are already loaded stay as they are.
        frame.GetAllTradersMsg(false);
        frame.GetMessages();
        if (frame.Role() == 4)
            frame.GetTemplates();
    }
    // An operation that was not called gives an empty string, so the comparison fails instead of
    // the test reading from an empty list.
    QString LastRequest(const QString& operation) const
    {
        const auto calls = Fake.CallsOf(operation);
        return calls.isEmpty() ? QString() : calls.last().Request;
    }
    // Finds the row by the id in column 1, below the title row. Sorting and the firm filter move
    // rows, so a row number holds only until the next of these; -1 means the trader is not in the
    // grid now.
    static int RowOfTrader(const TFMessage& frame, int id)
    {
        for (int r = 1; r < frame.sgTraders->RowCount(); ++r)
            if (frame.sgTraders->Cells(1, r) == QString::number(id))
                return r;
        return -1;
    }
    // Reads the cells in the order shown, without the title row, so it also tells how the grid is
    // sorted.
    static QStringList Column(const TStringGrid* grid, int col)
    {
        QStringList cells;
        for (int r = 1; r < grid->RowCount(); ++r)
            cells.append(grid->Cells(col, r));
        return cells;
    }
};

TEST_F(MessageFrameTest, RecipientAndEditorByRole)
{
    struct TCase {
        int Role;
        bool Writes;
        bool Operator;
    };
    for (const TCase& c : {TCase{1, false, false}, TCase{2, false, false}, TCase{3, true, false},
                           TCase{5, true, false}, TCase{6, true, false}, TCase{10, false, false},
                           TCase{4, true, true}}) {
        auto frame = Frame(c.Role, 501);
        EXPECT_EQ(frame->btnSend->isEnabled(), c.Writes) << c.Role;
        EXPECT_EQ(frame->mMessage->isEnabled(), c.Writes) << c.Role;
        // The frame is not shown here, so isVisible would be false for every child; isHidden tells
        // what the frame itself has hidden.
        EXPECT_EQ(frame->chbSendAll->isHidden(), !c.Operator) << c.Role;
        EXPECT_EQ(frame->pnTraders->isHidden(), !c.Operator) << c.Role;
    }

    // A trader writes to the operator.
    auto trader = Frame(5, 501);
    trader->mMessage->setPlainText("Прошу продлить период");
    // A real click instead of a call to btnSendClick, so the button's connection to its handler is
    // tested too.
    QTest::mouseClick(trader->btnSend, Qt::LeftButton);
    EXPECT_EQ(LastRequest("SendMessage"), "ID_SECTION=2" + QString(D) + "ID_SESSION=17" + D + "ID_TO=-2" + D +
                                              "MSG_TEXT=Прошу продлить период#");
    EXPECT_TRUE(trader->mMessage->toPlainText().isEmpty());

    // The operator writes to all, or to the trader picked in the list.
    auto op = Frame(4, 401);
    // The poll fills the trader list; without it there would be no row to pick below.
    Poll(*op);
    op->chbSendAll->setChecked(true);
    op->mMessage->setPlainText("Всем участникам");
    op->btnSendClick();
    EXPECT_TRUE(LastRequest("SendMessage").contains("ID_TO=-1" + QString(D)));
    // The tick holds for one message. Were it to stay, the personal message below would go to
    // everyone.
    EXPECT_FALSE(op->chbSendAll->isChecked());

    op->sgTraders->SetRow(RowOfTrader(*op, 601));
    EXPECT_EQ(op->CurTrader(), 601);
    op->mMessage->setPlainText("Лично");
    op->btnSendClick();
    EXPECT_TRUE(LastRequest("SendMessage").contains("ID_TO=601" + QString(D)));
    EXPECT_EQ(Exceptions.size(), 0);
}

TEST_F(MessageFrameTest, FourHundredCharacters)
{
    auto frame = Frame(5, 501);
    EXPECT_EQ(frame->pnMessageSize->text(), "0/400");
    // A line break counts as two, as the exchange's editor counted it.
    frame->mMessage->setPlainText("ab\ncd");
    // Four letters and one break counted as two make 6.
    EXPECT_EQ(frame->pnMessageSize->text(), "6/400");

    // Typing stops at the limit; Backspace still works.
    frame->mMessage->setPlainText(QString(398, u'x') + "\n");
    frame->mMessage->moveCursor(QTextCursor::End);
    // 398 letters and a break counted as two fill the limit exactly, so neither the letters nor
    // Return may be taken.
    QTest::keyClicks(frame->mMessage, "yz");
    QTest::keyClick(frame->mMessage, Qt::Key_Return);
    EXPECT_EQ(frame->mMessage->CountedLength(), 400);
    // Deleting one letter leaves 397 + 2 = 399, and the typed "x" fills the limit again. Backspace
    // at the end then removes the break, which frees two: 398. The last "y" makes 399.
    frame->mMessage->moveCursor(QTextCursor::Start);
    QTest::keyClick(frame->mMessage, Qt::Key_Delete);
    EXPECT_EQ(frame->pnMessageSize->text(), "399/400");
    QTest::keyClicks(frame->mMessage, "x");
    frame->mMessage->moveCursor(QTextCursor::End);
    QTest::keyClick(frame->mMessage, Qt::Key_Backspace);
    EXPECT_EQ(frame->pnMessageSize->text(), "398/400");
    QTest::keyClicks(frame->mMessage, "y");
    EXPECT_EQ(frame->pnMessageSize->text(), "399/400");

    // Pasted text goes out as its first 400 characters with the line breaks as blanks.
    QString pasted;
    for (int i = 0; i < 45; ++i)
        pasted += QString("строка %1").arg(i, 2, 10, QChar('0')) + "\n";
    // Each line has nine characters and a break, so 45 lines make 450. setPlainText does not go
    // through the typing limit, which leaves the cut to the send.
    ASSERT_GT(pasted.size(), 400);
    frame->mMessage->setPlainText(pasted);
    frame->btnSendClick();
    const QList<fake::TFakeMessage> sent = Store->Messages();
    ASSERT_EQ(sent.size(), 1);
    // The cut counts a break as one character, unlike the counter. So 40 whole lines of 10 go out,
    // and the last break becomes a trailing blank that the stored text must keep.
    QString expected = pasted.left(400);
    expected.replace('\n', ' ');
    EXPECT_EQ(sent[0].Text, expected);
    EXPECT_EQ(sent[0].From, 501);
    EXPECT_EQ(sent[0].To, -2);
}

TEST_F(MessageFrameTest, ListsAndDisplayNames)
{
    auto op = Frame(4, 401);
    Poll(*op);
    EXPECT_EQ(LastRequest("GetAllTraders"), "ID_SECTION=2" + QString(D) + "ID_SESSION=17#");
    // One flat list with three strings for each of the 45 traders; the string right after an id is
    // the trader's firm, which the firm check below relies on.
    EXPECT_EQ(op->Traders().size(), 45 * 3);
    EXPECT_EQ(op->cbFirms->itemText(0), "ВСЕ");
    EXPECT_EQ(op->cbFirms->currentIndex(), 0);
    // One entry more than the firms, for "ВСЕ" at the top.
    EXPECT_EQ(op->cbFirms->count(), 1 + op->Firms().size());
    EXPECT_EQ(op->sgTraders->RowCount(), 46);
    EXPECT_EQ(op->NameOfID(-1), "Всем");
    EXPECT_EQ(op->NameOfID(-2), "Маклер");
    EXPECT_EQ(op->NameOfID(501), "Корнилов А. В. ( ИП Корнилов А. В.)");
    // An id that is in no list gives an empty name, not an error.
    EXPECT_EQ(op->NameOfID(777777), "");

    // One firm narrows the grid; a recipient of another firm is no longer picked.
    op->sgTraders->SetRow(RowOfTrader(*op, 601));
    ASSERT_EQ(op->CurTrader(), 601);
    const int firm = op->cbFirms->findText("ООО «Северлес»");
    op->cbFirms->setCurrentIndex(firm);
    op->cbFirmsChange();
    for (int r = 1; r < op->sgTraders->RowCount(); ++r)
        EXPECT_EQ(op->Traders().at(op->Traders().indexOf(op->sgTraders->Cells(1, r)) + 1), "ООО «Северлес»");
    EXPECT_EQ(op->CurTrader(), 601);   // 601 is of that firm
    EXPECT_EQ(op->sgTraders->Cells(1, op->sgTraders->Row()), "601");
    op->cbFirms->setCurrentIndex(op->cbFirms->findText("ООО «Пинега»"));
    op->cbFirmsChange();
    // 601 is not of this firm, so the choice falls back to 0, which stands for nobody picked. A
    // message can't go to a trader the operator no longer sees.
    EXPECT_EQ(op->CurTrader(), 0);

    // A poll does not rebuild the lists; "Обновить" does.
    Store->SetTraders({{501, "Корнилов А. В.", "ИП Корнилов А. В."}});
    Poll(*op);
    EXPECT_EQ(op->Traders().size(), 45 * 3);
    op->btnRefreshClick();
    // One trader is left, so three strings, and the firm box holds "ВСЕ" and that trader's firm.
    EXPECT_EQ(op->Traders().size(), 3);
    EXPECT_EQ(op->cbFirms->count(), 2);
}

TEST_F(MessageFrameTest, UnknownTraderReloadsTheListsOnce)
{
    auto trader = Frame(4, 401);
    Poll(*trader);
    // The third names a trader the lists learn only on the reload, the fourth one nobody knows.
    Store->AddMessage(KSession, 501, -2, "первое", "10:00:00");
    Store->AddMessage(KSession, -2, 501, "второе", "10:01:00");
    Store->AddMessage(KSession, 3001, -2, "третье", "10:02:00");
    Store->AddMessage(KSession, -2, 9999, "четвёртое", "10:03:00");
    QList<fake::TFakeTrader> traders = Store->Traders();
    traders.append({3001, "Новиков Н. Н.", "ООО «Новая»"});
    Store->SetTraders(traders);
    // Counted after the first poll, so that only the reload can add to it.
    const int traderCalls = int(Fake.CallsOf("GetAllTraders").size());

    trader->GetMessages();
    EXPECT_EQ(Fake.CallsOf("GetAllTraders").size(), traderCalls + 1);   // one reload
    const QStringList& m = trader->Messages();
    // Each message takes five strings: id, sender, recipient, time and text. The third message
    // therefore starts at 10 and the fourth at 15.
    ASSERT_EQ(m.size(), 4 * 5);   // each message taken once
    EXPECT_EQ(m.mid(0, 5), QStringList({"1", "Корнилов А. В. ( ИП Корнилов А. В.)", "Маклер", "10:00:00", "первое"}));
    EXPECT_EQ(m.mid(10, 3), QStringList({"3", "Новиков Н. Н. ( ООО «Новая»)", "Маклер"}));
    // Still unknown after the reload: named by its id, and the list goes on.
    EXPECT_EQ(m.mid(15, 3), QStringList({"4", "Маклер", "9999"}));
    EXPECT_EQ(trader->LastMessageID(), 4u);
    // The reload does not make the frame ask for the messages again: the last read is still the
    // one that started from 0.
    EXPECT_EQ(LastRequest("ReceiveMessage"), "ID_SECTION=2" + QString(D) + "ID_SESSION=17" + D + "ID_MSG=0#");

    EXPECT_EQ(trader->sgMessages->RowCount(), 5);
    EXPECT_EQ(Column(trader->sgMessages, 3), QStringList({"первое", "второе", "третье", "четвёртое"}));
    // The newest message becomes the current row.
    EXPECT_EQ(trader->sgMessages->Row(), 4);

    // The next poll asks for newer ones only and appends below.
    Store->AddMessage(KSession, -2, -1, "пятое", "10:04:00");
    trader->GetMessages();
    EXPECT_TRUE(LastRequest("ReceiveMessage").endsWith("ID_MSG=4#"));
    EXPECT_EQ(Column(trader->sgMessages, 3).last(), "пятое");
    EXPECT_EQ(trader->sgMessages->RowCount(), 6);
}

TEST_F(MessageFrameTest, APollDuringTheReloadsBoxTakesNothingTwice)
{
    auto op = Frame(4, 401);
    Poll(*op);
    Store->AddMessage(KSession, 501, -2, "первое");
    Store->AddMessage(KSession, 3001, -2, "от нового");
    Store->AddMessage(KSession, -2, -1, "всем");
    // The reload for the unknown trader fails; while its box is open the poll ticks.
    Fake.ScriptNext(fake::TService::Trading, "GetAllTraders", fake::TScriptedReply::Fault("Access violation"));
    // This handler runs inside GetMessages, so Poll enters the frame again while the outer read is
    // still at work, just as a timer tick does under an open box. Both reads see the same three
    // messages, and only one of them may add them.
    op->OnShowException = [&](const QString& text) {
        Exceptions.append(text);
        Poll(*op);
    };
    op->GetMessages();
    EXPECT_EQ(Exceptions, QStringList({"Access violation"}));
    EXPECT_EQ(op->Messages().size(), 3 * 5);
    // Index 6 is the sender of the second message (5 + 1). The store has no trader 3001, so the id
    // stands in place of the name.
    EXPECT_EQ(op->Messages().at(6), "3001");
    EXPECT_EQ(Column(op->sgMessages, 3), QStringList({"первое", "от нового", "всем"}));
}

TEST_F(MessageFrameTest, DoubleClickFindsTheOtherParty)
{
    auto op = Frame(4, 401);
    Poll(*op);
    Store->AddMessage(KSession, -2, -1, "всем", "09:00:00");
    Store->AddMessage(KSession, 2102, -2, "от тёзки", "09:01:00");   // the namesake of "ЗАО «Онега-Лес»"
    Store->AddMessage(KSession, -2, 601, "лично", "09:02:00");
    op->GetMessages();
    ASSERT_EQ(op->sgMessages->RowCount(), 4);

    // With the grid narrowed to another firm, the double click has to widen it before it can pick
    // its trader.
    op->cbFirms->setCurrentIndex(op->cbFirms->findText("ООО «Пинега»"));
    op->cbFirmsChange();
    op->sgMessages->SetRow(1);
    op->sgMessagesDblClick();   // "Маклер" to "Всем": nothing
    EXPECT_EQ(op->CurTrader(), 0);
    EXPECT_EQ(op->cbFirms->currentText(), "ООО «Пинега»");

    op->sgMessages->SetRow(2);
    op->sgMessagesDblClick();
    EXPECT_EQ(op->cbFirms->currentIndex(), 0);
    // Checked by id, because the name alone does not tell the two namesakes apart.
    EXPECT_EQ(op->CurTrader(), 2102);
    EXPECT_EQ(op->sgTraders->Cells(1, op->sgTraders->Row()), "2102");

    // For a message the operator received the other party is the sender; for one he sent it is the
    // recipient, here 601.
    op->sgMessages->SetRow(3);
    op->sgMessagesDblClick();   // the recipient, as the operator sent it
    EXPECT_EQ(op->CurTrader(), 601);
}

TEST_F(MessageFrameTest, HeaderClickSortsUpThenDown)
{
    auto op = Frame(4, 401);
    Poll(*op);
    Store->AddMessage(KSession, -2, -1, "Бета", "09:00:00");
    Store->AddMessage(KSession, -2, -1, "альфа", "09:01:00");
    Store->AddMessage(KSession, -2, -1, "Альфа", "09:02:00");
    op->GetMessages();
    // A press on the title, as the user makes it.
    op->show();
    QApplication::processEvents();
    QHeaderView* titles = op->sgMessages->horizontalHeader();
    // CellRect gives grid coordinates, while the click goes to the header's own viewport, so the
    // header's offset is taken off.
    const QPoint title = op->sgMessages->CellRect(3, 0).center() - titles->geometry().topLeft();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    // "А" is U+0410, "Б" U+0411 and "а" U+0430, so capitals come first and "альфа" ends up last.
    EXPECT_EQ(Column(op->sgMessages, 3), QStringList({"Альфа", "Бета", "альфа"}));   // code units
    // The times move along with their texts: whole rows are sorted, not single cells.
    EXPECT_EQ(Column(op->sgMessages, 2), QStringList({"09:02:00", "09:00:00", "09:01:00"}));
    // A second press on the same title turns the order round.
    op->sgMessagesMouseDown(Qt::LeftButton, 3, 0);
    EXPECT_EQ(Column(op->sgMessages, 3), QStringList({"альфа", "Бета", "Альфа"}));
    op->sgMessagesMouseDown(Qt::LeftButton, 2, 0);   // another column starts ascending
    EXPECT_EQ(Column(op->sgMessages, 2), QStringList({"09:00:00", "09:01:00", "09:02:00"}));

    // Sorting the traders keeps the recipient's row current.
    op->sgTraders->SetRow(RowOfTrader(*op, 601));
    op->sgTradersMouseDown(Qt::LeftButton, 2, 0);
    EXPECT_EQ(op->CurTrader(), 601);
    EXPECT_EQ(op->sgTraders->Cells(1, op->sgTraders->Row()), "601");
    const QStringList names = Column(op->sgTraders, 2);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; }));

    // The grid is now sorted by time, so row 2 holds the message of 09:01:00.
    op->sgMessages->SetRow(2);
    op->miCopyTextClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "альфа");
}

TEST_F(MessageFrameTest, FailedSendKeepsTheMessage)
{
    auto op = Frame(4, 401);
    Poll(*op);
    op->mMessage->setPlainText("Важное сообщение");
    op->chbSendAll->setChecked(true);
    // Later counts are taken against this one: each attempt to send, failed or not, must be
    // followed by exactly one read.
    const int receives = int(Fake.CallsOf("ReceiveMessage").size());

    // A refusal by the exchange is shown in a box and on the status line; the fault scripted
    // further down goes to OnShowException instead. In both cases the text and the tick stay, so
    // the operator can send again without retyping.
    Fake.ScriptNext(fake::TService::Trading, "SendMessage",
                    fake::TScriptedReply::Result(false, "Сообщение не доставлено", 3));
    op->btnSendClick();
    EXPECT_EQ(op->mMessage->toPlainText(), "Важное сообщение");
    EXPECT_TRUE(op->chbSendAll->isChecked());
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, "Сообщение не доставлено");
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_EQ(Statuses.last(), "Сообщение не доставлено");
    EXPECT_EQ(Fake.CallsOf("ReceiveMessage").size(), receives + 1);

    Fake.ScriptNext(fake::TService::Trading, "SendMessage", fake::TScriptedReply::Fault("Access violation"));
    op->btnSendClick();
    EXPECT_EQ(op->mMessage->toPlainText(), "Важное сообщение");
    EXPECT_TRUE(op->chbSendAll->isChecked());
    EXPECT_EQ(Exceptions, QStringList({"Access violation"}));
    EXPECT_EQ(Fake.CallsOf("ReceiveMessage").size(), receives + 2);

    // No scripted reply is left, so this send reaches the store, and only now are the text and the
    // tick cleared.
    op->btnSendClick();
    EXPECT_TRUE(op->mMessage->toPlainText().isEmpty());
    EXPECT_FALSE(op->chbSendAll->isChecked());
    EXPECT_EQ(op->Messages().at(4), "Важное сообщение");   // read back at once
}

TEST_F(MessageFrameTest, TemplatesOnceWithTheirAmpersands)
{
    auto op = Frame(4, 401);
    Poll(*op);
    EXPECT_EQ(LastRequest("GetMessageTempl"), "ID_SOFT=24#");
    const QList<QAction*> items = op->pmTemplates->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[2]->objectName(), "miTemplate2");
    // In the text of a menu action a single "&" marks a shortcut key, so it is doubled for
    // display. The message must get the template with its single "&", as checked after the
    // trigger.
    EXPECT_EQ(items[2]->text(), "Торги по лотам 3 && 4 приостановлены до 14:00.");
    EXPECT_EQ(op->mMessage->contextMenuPolicy(), Qt::CustomContextMenu);

    items[2]->trigger();
    EXPECT_EQ(op->mMessage->toPlainText(), "Торги по лотам 3 & 4 приостановлены до 14:00.");
    // Choosing a template also ticks the box for all, so it is ready to go to everyone.
    EXPECT_TRUE(op->chbSendAll->isChecked());

    Poll(*op);
    // The templates are kept after the first read, so a second poll makes no new call.
    EXPECT_EQ(Fake.CallsOf("GetMessageTempl").size(), 1);

    // A trader gets none.
    auto trader = Frame(5, 501);
    Poll(*trader);
    EXPECT_EQ(Fake.CallsOf("GetMessageTempl").size(), 1);
}

TEST_F(MessageFrameTest, OperatorToAllReachesATrader)
{
    auto op = Frame(4, 401);
    auto trader = Frame(6, 601);
    Poll(*op);
    Poll(*trader);
    op->chbSendAll->setChecked(true);
    op->mMessage->setPlainText("Период продлён на 10 минут");
    op->btnSendClick();

    // The trader's frame learns of the message only from its own poll; the two frames share
    // nothing but the store.
    Poll(*trader);
    ASSERT_EQ(trader->sgMessages->RowCount(), 2);
    EXPECT_EQ(trader->sgMessages->Cells(0, 1), "Маклер");
    EXPECT_EQ(trader->sgMessages->Cells(1, 1), "Всем");
    EXPECT_EQ(trader->sgMessages->Cells(3, 1), "Период продлён на 10 минут");

    // The trader answers; the operator sees it with the trader's name and firm.
    trader->mMessage->setPlainText("Спасибо");
    trader->btnSendClick();
    Poll(*op);
    // Row 1 is the operator's own message, row 2 the answer.
    EXPECT_EQ(op->sgMessages->Cells(0, 2), "Сергеева М. А. ( ООО «Северлес»)");
    EXPECT_EQ(op->sgMessages->Cells(1, 2), "Маклер");
}

} // namespace

TEST_F(MessageFrameTest, NewMessagesScrollTheLastRowIntoView)
{
    auto trader = Frame(4, 401);
    trader->show();
    Poll(*trader);
    // True when the last row is the current one and its cell ends inside the viewport, give or
    // take a pixel. The event loop runs first, so that a scroll still pending is done; an empty
    // rectangle counts as not shown.
    const auto lastRowShown = [&] {
        QApplication::processEvents();
        const TStringGrid* grid = trader->sgMessages;
        const QRect cell = grid->CellRect(0, grid->RowCount() - 1);
        return !cell.isEmpty() && cell.bottom() <= grid->viewport()->geometry().bottom() + 1 &&
               grid->Row() == grid->RowCount() - 1;
    };
    // The first batch fills an empty grid; the second must scroll on from a grid that already
    // stands at its old last row.
    for (int batch = 0; batch < 2; ++batch) {
        for (int i = 0; i < 40; ++i)
            Store->AddMessage(KSession, 501, -2, QStringLiteral("сообщение %1 %2").arg(batch).arg(i), "10:00:00");
        trader->GetMessages();
        EXPECT_TRUE(lastRowShown()) << batch;
    }
    // Arrived while the tab was hidden: shown at the bottom when it opens.
    trader->hide();
    for (int i = 0; i < 40; ++i)
        Store->AddMessage(KSession, 501, -2, QStringLiteral("пока скрыто %1").arg(i), "10:00:00");
    // The rows arrive while the grid is off the screen, so the check after show() fails if
    // scrolling works only in a visible frame.
    trader->GetMessages();
    trader->show();
    EXPECT_TRUE(lastRowShown());
}
