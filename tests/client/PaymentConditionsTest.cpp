// The payment-conditions dialog against the fake exchange: the moments each prepayment share
// offers, the bank-days boxes, the condition text request, the save checks in their order and
// the record written back.
#include "client/startup/UModule.h"
#include "client/demands/UPaymentConditions.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeFrames.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Follows each value of the condition text request, the last one included, so the expected strings
// end with it. Searches such as "PREPAYMENT_MOMENT_CUR=2" + D need it as well: without the
// separator, a longer number beginning with 2 would match too.
const QChar D(0x7F);

// Moments: 1 counts days of the month, 2 and 3 bank days.
const QStringList KMoments = {
    "1", "с даты регистрации договора на Бирже", "0",
    "2", "с даты подписания акта выполненных работ", "1",
    "3", "с даты начала оказания услуг", "1",
};

// Full prepayment at moment 1 or 2; half and half at 2 then 3; deferral only at 2 or 1. The
// condition bound to a volume is never offered.
const QStringList KConditions = {
    "10", "",    "1", "1", "",
    "11", "",    "1", "2", "",
    "12", "",    "2", "2", "3",
    "13", "",    "3", "",  "2",
    "14", "",    "3", "",  "1",
    "15", "100", "2", "1", "2",
};

// Fills the shares, periods and moments and leaves PrepaymentDays, DelayDays and PayCondition at
// their defaults. A part of the payment that does not exist is passed as -1 in all three of its
// fields.
TPayConditionData Data(int prepayment, int prepaymentPeriod, int prepaymentMoment, int delay, int delayPeriod,
                       int delayMoment)
{
    TPayConditionData d;
    d.Prepayment = prepayment;
    d.PrepaymentPeriod = prepaymentPeriod;
    d.PrepaymentMoment = prepaymentMoment;
    d.Delay = delay;
    d.DelayPeriod = delayPeriod;
    d.DelayMoment = delayMoment;
    return d;
}

// Reads the moment ids from the item data in the order of the box. The order matters to the tests:
// moments stand as the conditions name them, so KConditions 13 and 14 give {2, 1} for the
// deferral, not the order of KMoments.
QList<int> Ids(const QComboBox* box)
{
    QList<int> ids;
    for (int i = 0; i < box->count(); ++i)
        ids.append(box->itemData(i).toInt());
    return ids;
}

// Runs the dialog against a fake exchange reached through a real client module. Edits in the
// dialog send GetPaymentCondTxt to the exchange; the tests then read the request from the fake's
// call list, the reply from mPayCondition and refusals from Boxes.
class PaymentConditionsTest : public ::testing::Test {
protected:
    fake::TFakeExchange Fake;
    std::unique_ptr<TClientDataModule> Module;
    TMessageBoxAnswerer Boxes;

    // The exchange is started and given its condition text handler before the module receives the
    // connection line, so the first dialog a test opens can already get a text.
    void SetUp() override
    {
        Fake.Start();
        fake::InstallPaymentConditionText(Fake);
        Module = std::make_unique<TClientDataModule>();
        Module->plVarnelgrove->SetPaths(Fake.ConnectionLine());
    }
    void TearDown() override
    {
        // The module goes first, while the exchange it is connected to still runs.
        Module.reset();
        Fake.Stop();
    }

    // The dialog asks for a condition text while it is being built, so replies must be scripted
    // before this call, and LastRequest() has a value right after it. The empty list takes the
    // place of the volumes.
    std::unique_ptr<TFPaymentConditions> Open(const TPayConditionData& data, const QStringList& conditions = KConditions)
    {
        return std::make_unique<TFPaymentConditions>(
            nullptr, []() -> IENGL_SERV& { return GetService(); }, "KEY", QStringList(), KMoments, conditions, data);
    }
    // Gives an empty string when nothing was asked, so a missing request shows as a failed
    // comparison instead of a call to last() on an empty list.
    QString LastRequest() const
    {
        const auto calls = Fake.CallsOf("GetPaymentCondTxt");
        return calls.isEmpty() ? QString() : calls.last().Request;
    }
    // The user picks a moment.
    static void Pick(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand to reach a handler connected to it.
        emit box->activated(index);
    }
};

// The edges of the three types: 100 is full prepayment, 1 is already a part payment, and 0 is pure
// deferral. The -1 of an absent prepayment counts like 0.
TEST(PaymentConditionsTypes, ByPrepaymentShare)
{
    EXPECT_EQ(TFPaymentConditions::PaymentTypeOf(100), 1);
    EXPECT_EQ(TFPaymentConditions::PaymentTypeOf(50), 2);
    EXPECT_EQ(TFPaymentConditions::PaymentTypeOf(1), 2);
    EXPECT_EQ(TFPaymentConditions::PaymentTypeOf(0), 3);
    EXPECT_EQ(TFPaymentConditions::PaymentTypeOf(-1), 3);
}

// A prepayment of -1 is shown as 0 and its period is locked. The deferral share is locked too,
// because it is what the prepayment leaves of 100.
TEST_F(PaymentConditionsTest, AbsentPrepaymentOpensWithTheDeferralMoments)
{
    auto dlg = Open(Data(-1, -1, -1, 100, 10, 1));
    EXPECT_EQ(dlg->windowTitle(), "Условия оплаты");
    EXPECT_EQ(dlg->nePrepayment->text(), "0");
    EXPECT_EQ(dlg->nePrepaymentPeriod->text(), "0");
    EXPECT_FALSE(dlg->nePrepaymentPeriod->isEnabled());
    EXPECT_EQ(dlg->neDelay->text(), "100");
    EXPECT_FALSE(dlg->neDelay->isEnabled());
    EXPECT_TRUE(dlg->neDelayPeriod->isEnabled());
    EXPECT_EQ(dlg->neDelayPeriod->text(), "10");

    // Type 3: no prepayment moment, the two deferral moments, the record's one selected.
    EXPECT_EQ(dlg->cbPrepaymentMoment->count(), 0);
    // Conditions 13 and 14 are the deferral ones, in that order. The record's moment 1 is
    // therefore second in the box, and the check of the current text proves that it was looked up
    // and not just the first item taken.
    EXPECT_EQ(Ids(dlg->cbDelayMoment), QList<int>({2, 1}));
    EXPECT_TRUE(dlg->cbDelayMoment->isEnabled());
    EXPECT_EQ(dlg->cbDelayMoment->currentText(), "с даты регистрации договора на Бирже");
    // Moment 1 is a day of the month.
    EXPECT_TRUE(dlg->cbPrepaymentPeriod->isHidden());
    EXPECT_TRUE(dlg->cbDelayPeriod->isHidden());

    // There is no PREPAYMENT_MOMENT_CUR because that box is empty, and no key ending in DAY_CUR
    // because moment 1 does not count bank days. Compare the request after the pick of moment 2
    // below, which gains both DAY_CUR keys.
    EXPECT_EQ(LastRequest(), "PREPAYMENT_CUR=0" + QString(D) + "PREPAYMENT_TERM_CUR=0" + D + "DEFERRED_1_CUR=100" + D +
                                 "DEFERRED_TERM_1_CUR=10" + D + "DEFERRED_MOMENT_CUR=1" + D + "ID_APPLICATION=24" + D);
    EXPECT_EQ(Fake.CallsOf("GetPaymentCondTxt").last().Account, "KEY");
    EXPECT_EQ(dlg->mPayCondition->toPlainText(), "Отсрочка 100% до 10 числа месяца (момент 1)");
    EXPECT_TRUE(dlg->mPayCondition->isReadOnly());
    EXPECT_EQ(Boxes.Count(), 0);

    // With no prepayment the deferral moment decides the bank days.
    Pick(dlg->cbDelayMoment, 0);
    // Both boxes appear although only the deferral moment changed: the prepayment box has no
    // moment of its own to go by.
    EXPECT_FALSE(dlg->cbPrepaymentPeriod->isHidden());
    EXPECT_FALSE(dlg->cbDelayPeriod->isHidden());
    EXPECT_EQ(LastRequest(), "PREPAYMENT_CUR=0" + QString(D) + "PREPAYMENT_TERM_CUR=0" + D + "PREPAYMENT_DAY_CUR=1" +
                                 D + "DEFERRED_1_CUR=100" + D + "DEFERRED_TERM_1_CUR=10" + D +
                                 "DEFERRED_MOMENT_CUR=2" + D + "DEFERRED_DAY_CUR=1" + D + "ID_APPLICATION=24" + D);
}

TEST_F(PaymentConditionsTest, PrepaymentShareSetsTheDeferralAndTheMoments)
{
    auto dlg = Open(Data(-1, -1, -1, 100, 10, 2));

    // Setting the text is enough to run the handler. A share of 100 leaves 100 - 100 = 0 for the
    // deferral, makes the type 1 and so offers the moments of conditions 10 and 11.
    dlg->nePrepayment->setText("100");
    EXPECT_EQ(dlg->neDelay->text(), "0");
    EXPECT_FALSE(dlg->neDelayPeriod->isEnabled());
    EXPECT_EQ(dlg->neDelayPeriod->text(), "0");
    EXPECT_TRUE(dlg->nePrepaymentPeriod->isEnabled());
    EXPECT_EQ(Ids(dlg->cbPrepaymentMoment), QList<int>({1, 2}));
    EXPECT_TRUE(dlg->cbPrepaymentMoment->isEnabled());
    EXPECT_EQ(dlg->cbDelayMoment->count(), 0);
    EXPECT_TRUE(dlg->cbPrepaymentPeriod->isHidden());   // moment 1 first

    // A single moment is selected and cannot be changed; moment 2 counts bank days.
    dlg->nePrepayment->setText("50");
    EXPECT_EQ(dlg->neDelay->text(), "50");
    EXPECT_TRUE(dlg->neDelayPeriod->isEnabled());
    // Only condition 12 counts here. Condition 15 is of the same type and names prepayment moment
    // 1, but it is bound to volume 100; if it were offered, the box would hold two moments and
    // stay enabled.
    EXPECT_EQ(Ids(dlg->cbPrepaymentMoment), QList<int>({2}));
    EXPECT_FALSE(dlg->cbPrepaymentMoment->isEnabled());
    EXPECT_EQ(dlg->cbPrepaymentMoment->currentIndex(), 0);
    EXPECT_EQ(Ids(dlg->cbDelayMoment), QList<int>({3}));
    EXPECT_FALSE(dlg->cbDelayMoment->isEnabled());
    EXPECT_FALSE(dlg->cbPrepaymentPeriod->isHidden());
    EXPECT_EQ(Boxes.Count(), 0);

    // Picking the other full-prepayment moment refills nothing but the deferral.
    dlg->nePrepayment->setText("100");
    // Index 1 is moment 2, whose record has the bank-days flag "1", so the box hidden for moment 1
    // appears.
    Pick(dlg->cbPrepaymentMoment, 1);
    EXPECT_FALSE(dlg->cbPrepaymentPeriod->isHidden());
    EXPECT_TRUE(LastRequest().contains("PREPAYMENT_MOMENT_CUR=2" + QString(D)));
}

TEST_F(PaymentConditionsTest, ShareWithoutAConditionIsRefusedAtOnce)
{
    // The one condition is for full prepayment, so a share of 40, which is type 2, finds none.
    const QStringList onlyFull = {"10", "", "1", "1", ""};
    auto dlg = Open(Data(100, 5, 1, -1, -1, -1), onlyFull);
    // Opening has already asked for a text, so the count is taken here and compared after the edit
    // instead of being expected to be 0.
    const int requests = int(Fake.CallsOf("GetPaymentCondTxt").size());
    dlg->nePrepayment->setText("40");
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, "Невозможно установить данное условие оплаты");
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_EQ(Boxes.Last().Type, mtInformation);
    // The handler ended before asking for a text.
    EXPECT_EQ(Fake.CallsOf("GetPaymentCondTxt").size(), requests);
}

TEST_F(PaymentConditionsTest, SaveChecksInTheirOrder)
{
    // Prepayment half and half; then each fault is cured in turn.
    auto dlg = Open(Data(50, 0, 2, 50, 0, 3));
    struct TStep {
        std::function<void()> Cure;
        QString Refusal;
    };
    // The cures add up: a step keeps what the earlier ones filled in. A period of 0 counts as not
    // filled, and the last step shows that an empty field is refused with the same words. With
    // both periods at 0 the prepayment is named first.
    QList<TStep> steps = {
        {[] {}, "Необходимо заполнить поле \"Срок предоплаты\""},
        {[&] { dlg->nePrepaymentPeriod->setText("5"); }, "Необходимо заполнить поле \"Срок отсрочки\""},
        {[&] { dlg->neDelayPeriod->setText(""); }, "Необходимо заполнить поле \"Срок отсрочки\""},
    };
    for (const TStep& s : steps) {
        s.Cure();
        Boxes.Clear();
        QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
        ASSERT_EQ(Boxes.Count(), 1) << s.Refusal.toStdString();
        EXPECT_EQ(Boxes.Last().Text, s.Refusal);
        EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
        // A refused save leaves the dialog open, with the result at its initial 0.
        EXPECT_EQ(dlg->result(), 0);
    }

    // Without a text from the service nothing is saved.
    dlg->neDelayPeriod->setText("10");
    // The scripted reply answers the next request, so it is set after the "10" above has used up
    // its own. The change to "15" then gets the refusal and empties the text.
    Fake.ScriptNext(fake::TService::Trading, "GetPaymentCondTxt", fake::TScriptedReply::Result(false, "нет", 1));
    dlg->neDelayPeriod->setText("15");
    EXPECT_TRUE(dlg->mPayCondition->toPlainText().isEmpty());
    Boxes.Clear();
    QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
    EXPECT_EQ(Boxes.Last().Text, "Текст условия оплаты не сформирован.");
    EXPECT_EQ(dlg->result(), 0);

    // Going back to 10 asks again and gets a text, which is all the save was still missing.
    dlg->neDelayPeriod->setText("10");
    Boxes.Clear();
    QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(dlg->result(), int(mrOk));
    const TPayConditionData& d = dlg->PayConditionData();
    EXPECT_EQ(d.Prepayment, 50);
    EXPECT_EQ(d.PrepaymentPeriod, 5);
    EXPECT_EQ(d.PrepaymentMoment, 2);
    // Moments 2 and 3 both carry the flag "1" in KMoments, so both day fields are written as 1.
    EXPECT_EQ(d.PrepaymentDays, 1);
    EXPECT_EQ(d.Delay, 50);
    EXPECT_EQ(d.DelayPeriod, 10);
    EXPECT_EQ(d.DelayMoment, 3);
    EXPECT_EQ(d.DelayDays, 1);
    EXPECT_EQ(d.PayCondition, "Предоплата 50% в течение 5 банковских дней (момент 2); "
                              "Отсрочка 50% в течение 10 банковских дней (момент 3)");
}

TEST_F(PaymentConditionsTest, MissingMomentsAreRefused)
{
    // Half and half whose conditions name no prepayment moment, then none for the deferral.
    const QStringList noPrepaymentMoment = {"12", "", "2", "", "3"};
    // Shares and periods are filled in, so that no other check can answer first. The condition
    // matches the type but names no prepayment moment, which leaves the box with nothing to
    // select.
    auto dlg = Open(Data(50, 5, -1, 50, 10, 3), noPrepaymentMoment);
    QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
    EXPECT_EQ(Boxes.Last().Text, "Необходимо заполнить поле \"Момент предоплаты\"");

    const QStringList noDelayMoment = {"12", "", "2", "2", ""};
    // The prepayment side is complete this time, so the save gets past it to the deferral moment.
    auto dlg2 = Open(Data(50, 5, 2, 50, 10, -1), noDelayMoment);
    Boxes.Clear();
    QTest::mouseClick(dlg2->btnSave, Qt::LeftButton);
    EXPECT_EQ(Boxes.Last().Text, "Необходимо заполнить поле \"Момент отсрочки\"");
}

TEST_F(PaymentConditionsTest, DayOfMonthUpTo31AndNoDeferralWritesMinusOne)
{
    // Moment 1 counts days of the month, so the period has an upper limit: 32 is refused and 31
    // passes.
    TPayConditionData data = Data(100, 32, 1, -1, -1, -1);
    // A value the dialog would not write itself, so the check at the end can tell a kept field
    // from a rewritten one.
    data.DelayDays = 7;
    auto dlg = Open(data);
    ASSERT_TRUE(dlg->cbPrepaymentPeriod->isHidden());
    QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
    EXPECT_EQ(Boxes.Last().Text, "Значение поля \"Срок предоплаты\" должно быть меньше 31");

    dlg->nePrepaymentPeriod->setText("31");
    Boxes.Clear();
    QTest::mouseClick(dlg->btnSave, Qt::LeftButton);
    EXPECT_EQ(Boxes.Count(), 0);
    ASSERT_EQ(dlg->result(), int(mrOk));
    const TPayConditionData& d = dlg->PayConditionData();
    EXPECT_EQ(d.Prepayment, 100);
    EXPECT_EQ(d.PrepaymentPeriod, 31);
    EXPECT_EQ(d.PrepaymentMoment, 1);
    // The prepayment is not counted in bank days, so its day field becomes -1. The deferral, shown
    // as 0 in the dialog, goes back to the record as -1 in share, period and moment.
    EXPECT_EQ(d.PrepaymentDays, -1);
    EXPECT_EQ(d.Delay, -1);
    EXPECT_EQ(d.DelayPeriod, -1);
    EXPECT_EQ(d.DelayMoment, -1);
    EXPECT_EQ(d.DelayDays, 7);   // kept
    EXPECT_EQ(d.PayCondition, "Предоплата 100% до 31 числа месяца (момент 1)");
}

TEST_F(PaymentConditionsTest, ServiceExceptionShowsItsTextAndLeavesNoCondition)
{
    // Scripted before the dialog opens, because the request it must answer is sent while the
    // dialog is built.
    Fake.ScriptNext(fake::TService::Trading, "GetPaymentCondTxt", fake::TScriptedReply::Fault("Ошибка формирования"));
    // Values equal to the dialog's own change nothing, so the load asks once.
    auto dlg = Open(Data(100, 0, 2, -1, -1, -1));
    EXPECT_EQ(Fake.CallsOf("GetPaymentCondTxt").size(), 1);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, "Ошибка формирования");
    EXPECT_EQ(Boxes.Last().Caption, "Varnelgrove");
    EXPECT_EQ(Boxes.Last().Type, mtInformation);
    EXPECT_TRUE(dlg->mPayCondition->toPlainText().isEmpty());
}

TEST_F(PaymentConditionsTest, ExitKeepsTheRecord)
{
    // The edit to 50 changes the dialog's fields, but the record is written by a successful save
    // alone, so closing leaves the 100.
    auto dlg = Open(Data(100, 5, 2, -1, -1, -1));
    dlg->nePrepayment->setText("50");
    QTest::mouseClick(dlg->btnClose, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), int(QDialog::Rejected));
    EXPECT_EQ(dlg->PayConditionData().Prepayment, 100);
    EXPECT_EQ(dlg->PayConditionData().PrepaymentMoment, 2);
}

TEST_F(PaymentConditionsTest, InconsistentSharesShowTheDeferralThePrepaymentLeaves)
{
    // Both shares 0 (a record whose fields were no numbers): the deferral takes 100.
    auto dlg = Open(Data(0, 0, -1, 0, 0, -1));
    // The record's deferral of 0 is not shown: the field is worked out as 100 - 0, and the request
    // carries the same 100.
    EXPECT_EQ(dlg->neDelay->text(), "100");
    EXPECT_TRUE(dlg->neDelayPeriod->isEnabled());
    EXPECT_TRUE(LastRequest().contains("DEFERRED_1_CUR=100" + QString(D)));
}

// Many moments and conditions: each condition names its moment by the first record of its
// id, an id no record has gets no name, and the record's moment is selected.
TEST_F(PaymentConditionsTest, ManyMomentsEachNamedByItsFirstRecord)
{
    QStringList moments, conditions;
    for (int i = 1; i <= 400; ++i)
        moments << QString::number(i) << QStringLiteral("момент %1").arg(i) << QString::number(i % 2);
    // A second record for id 7 under another name, and one whose id is no number. Neither may
    // change what the conditions show.
    moments << "7" << "другой 7" << "1" << "x" << "без номера" << "1";
    // The conditions run downwards while the moments run upwards, so the box shows which list sets
    // its order: index 0 is moment 400, index 399 is moment 1, and the record's moment 7 is at
    // index 393.
    for (int i = 400; i >= 1; --i)
        conditions << QString::number(1000 + i) << "" << "1" << QString::number(i) << "";
    // Moment 401 has no record. It still takes a place in the box, the 401st, but with an empty
    // name.
    conditions << "2000" << "" << "1" << "401" << "";
    auto dlg = std::make_unique<TFPaymentConditions>(
        nullptr, []() -> IENGL_SERV& { return GetService(); }, "KEY", QStringList(), moments, conditions,
        Data(100, 3, 7, -1, -1, -1));
    ASSERT_EQ(dlg->cbPrepaymentMoment->count(), 401);
    EXPECT_EQ(dlg->cbPrepaymentMoment->itemText(0), "момент 400");
    EXPECT_EQ(dlg->cbPrepaymentMoment->itemText(399), "момент 1");
    EXPECT_EQ(dlg->cbPrepaymentMoment->itemText(400), "");   // moment 401 is no record's
    EXPECT_EQ(dlg->cbPrepaymentMoment->currentText(), "момент 7");
    EXPECT_FALSE(dlg->cbPrepaymentPeriod->isHidden());   // moment 7 counts bank days, as its first record says
}

TEST_F(PaymentConditionsTest, TheSectionsListsAsTheStartUpLoadsThem)
{
    // The reference lists read from the demo section's replies; conditions bound to a volume
    // are not offered.
    ResetMiscListsForTest();
    // The lists are shared by the whole program and the calls below append to them. They are
    // emptied first, so that entries of an earlier test are not offered, and again at the end for
    // the tests that follow.
    const fake::TFakeSectionData section = fake::TFakeSectionData::Demo();
    AppendPaymentMoments(fake::RecordsText(section.PaymentMoments));
    AppendPaymentConditions(fake::RecordsText(section.PaymentConditions + fake::DialogPaymentConditions()));
    auto dlg = std::make_unique<TFPaymentConditions>(
        nullptr, []() -> IENGL_SERV& { return GetService(); }, "KEY", MiscLists.Volumes, MiscLists.PaymentMoments,
        MiscLists.PaymentConditions, Data(100, 0, -1, -1, -1, -1));
    EXPECT_EQ(Ids(dlg->cbPrepaymentMoment), QList<int>({1, 2}));
    EXPECT_EQ(dlg->cbPrepaymentMoment->itemText(1), "с даты подписания акта выполненных работ");
    dlg->nePrepayment->setText("0");
    EXPECT_EQ(Ids(dlg->cbDelayMoment), QList<int>({2, 3}));
    EXPECT_EQ(Boxes.Count(), 0);
    ResetMiscListsForTest();
}

} // namespace
