// Money rounding and masks, VAT sums, the reference lists and their lookups, and the delivery
// and payment request blocks.
#include "client/common/UMisc.h"

#include "platform/Clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Separates the items inside a record. The request blocks built further down also end every item
// with it, the last one included.
const QChar US = QChar(0x7F);

// Builds one record as the list loaders take it: {"A=1", "B=2"} becomes A=1, the separator, B=2
// and a closing "#". No separator follows the last item, and records are put in sequence by adding
// the strings. An item must contain neither the separator nor "#".
QString Rec(std::initializer_list<QString> items)
{
    QStringList l(items);
    return l.join(US) + u'#';
}

// RUB precision 2, BYN precision 2 and preferred, JPY precision 0, KWD precision 3.
class MiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lists outlive a single test and AppendCurrencies adds to what is there, so without
        // this reset a second test would see the currencies twice and the combo indexes would
        // shift.
        ResetMiscListsForTest();
        // The order is part of the fixture: it gives the combo indexes 0 to 3, with the preferred
        // BYN at 1. The mixed case of "rub" and "Byn" is deliberate, because codes must come out
        // in upper case and be found in either case.
        AppendCurrencies(Rec({"CODE_VAL=643", "VAL_NAME_ENG=rub", "PRECISION=2", "IS_NATIONAL_CURRENCY=1", "IS_PREFFERED=0"}) +
                         Rec({"CODE_VAL=933", "VAL_NAME_ENG=Byn", "PRECISION=2", "IS_NATIONAL_CURRENCY=0", "IS_PREFFERED=1"}) +
                         Rec({"CODE_VAL=392", "VAL_NAME_ENG=JPY", "PRECISION=0", "IS_NATIONAL_CURRENCY=0", "IS_PREFFERED=0"}) +
                         Rec({"CODE_VAL=414", "VAL_NAME_ENG=KWD", "PRECISION=3", "IS_NATIONAL_CURRENCY=0", "IS_PREFFERED=0"}));
    }
    void TearDown() override { ResetMiscListsForTest(); }
};

// Halves are judged on the decimal value, not the binary one, and go away from zero, so each
// negative case mirrors its positive one. EXPECT_DOUBLE_EQ tolerates 4 units in the last place, so
// only the decimal result counts, not how it was computed.
TEST_F(MiscTest, RoundsToTheCurrencyPrecision)
{
    struct Case {
        const char* currency;
        double value;
        double expected;
    };
    const Case cases[] = {
        {"RUB", 2.345, 2.35},
        {"RUB", -2.345, -2.35},
        {"rub", 2.3449999, 2.35},   // six decimals give 2.345 first
        {"RUB", 2.3449, 2.34},
        {"RUB", 1.005, 1.01},       // binary 1.00499999... still a decimal half
        {"RUB", -1.005, -1.01},
        {"RUB", 0.285, 0.29},
        {"RUB", 1234567.125, 1234567.13},
        {"RUB", 0.0, 0.0},
        {"JPY", 2.5, 3.0},
        {"JPY", -2.5, -3.0},
        {"JPY", 1234567.49, 1234567.0},
        {"KWD", 1.0005, 1.001},
        {"KWD", 1.0004999, 1.0},
        {"XXX", 2.345, 2.35},        // unknown currency: two decimals
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToCurrency(c.currency, c.value), c.expected) << c.currency << " " << c.value;
}

// Calls the rounding with an explicit precision, so no currency lookup is involved. The two steps
// use different tie rules: to even at six decimals, away from zero at the final precision.
TEST_F(MiscTest, TiesAtTheFirstStepGoToTheEvenNeighbour)
{
    // 2.3449995 at six decimals is a tie: 2.344999|5 -> odd last digit -> up to 2.345000,
    // then 2.35. 2.3449985 goes down to 2.344998 and then 2.34.
    EXPECT_DOUBLE_EQ(RoundToPrecision(2, 2.3449995), 2.35);
    EXPECT_DOUBLE_EQ(RoundToPrecision(2, 2.3449985), 2.34);
}

// Display and arithmetic take the precision differently. The mask has no decimals for precision 0
// and two otherwise, while GetCurrencyPrecision still reports 3 for KWD. The unit is one step of
// the last decimal, 10^-2 = 0.01 for RUB and 10^0 = 1 for JPY.
TEST_F(MiscTest, MoneyMasksAndUnits)
{
    EXPECT_EQ(GetCurrencyFormat(u"JPY"), "### ### ### ### ### ##0");
    EXPECT_EQ(GetCurrencyFormat(u"RUB"), "### ### ### ### ### ##0.00");
    EXPECT_EQ(GetCurrencyFormat(u"KWD"), "### ### ### ### ### ##0.00");   // precision 3: two decimals shown
    // Unused "#" places and their group blanks vanish, so the text has no leading blanks; the
    // final "0" place keeps the zero of "-0.50" below.
    EXPECT_EQ(FormatMoney(u"JPY", 1234567), "1 234 567");
    EXPECT_EQ(FormatMoney(u"RUB", 1234567.5), "1 234 567.50");
    EXPECT_EQ(FormatMoney(u"KWD", 1.25), "1.25");
    EXPECT_EQ(FormatMoney(u"RUB", -0.5), "-0.50");
    EXPECT_DOUBLE_EQ(GetCurrencyUnit("RUB"), 0.01);
    EXPECT_DOUBLE_EQ(GetCurrencyUnit("JPY"), 1.0);
    EXPECT_EQ(GetCurrencyPrecision(u"kwd"), 3);
}

// The product is rounded before the rate is applied, and the cost adds the unrounded VAT to that
// rounded product before rounding once more. Changing the order of these steps can move a result
// by one currency unit.
TEST_F(MiscTest, VatSumAndCostWithVat)
{
    // 10.005 × 3 = 30.015 -> 30.02; 20% of it 6.004 -> 6.00; cost 30.02 + 6.004 = 36.024 -> 36.02.
    EXPECT_EQ(CalcActSum("10.005", "3", "20", "RUB"), "6.00");
    EXPECT_EQ(CalcCostWithAct("10.005", "3", "20", "RUB"), "36.02");
    // Typed numbers: blanks removed, "," as ".".
    EXPECT_EQ(CalcActSum("1 000,50", "2", "10", "RUB"), "200.10");
    // 1000.50 × 2 = 2001.00, plus 10% = 200.10, gives 2201.10. The result is grouped with blanks,
    // a form the number reader accepts again as input.
    EXPECT_EQ(CalcCostWithAct("1 000,50", "2", "10", "RUB"), "2 201.10");
    EXPECT_EQ(CalcCostWithAct("1500", "1000", "20", "JPY"), "1 800 000");
    // Rates that are no number or negative.
    EXPECT_EQ(CalcActSum("100", "1", "", "RUB"), "-");
    EXPECT_EQ(CalcActSum("100", "1", "абв", "RUB"), "-");
    EXPECT_EQ(CalcActSum("100", "1", "-1", "RUB"), "-");
    // An unusable rate yields "-" as the VAT sum, but the cost stays a number: the plain product
    // without VAT, here 100 × 1.
    EXPECT_EQ(CalcCostWithAct("100", "1", "-1", "RUB"), "100.00");
    EXPECT_EQ(CalcCostWithAct("100", "1", "", "RUB"), "100.00");
    // Unreadable price reads as 0.
    EXPECT_EQ(CalcActSum("x", "1", "20", "RUB"), "0.00");
}

TEST_F(MiscTest, PreferredCurrencyAndCurrencyCombo)
{
    QComboBox combo;
    FillCurrencyCombo(&combo);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), "RUB");
    EXPECT_EQ(combo.itemText(1), "BYN");   // stored in upper case
    // The item data holds the numeric currency code, so callers can identify a currency without
    // its text.
    EXPECT_EQ(combo.itemData(2).toInt(), 392);
    EXPECT_EQ(combo.currentIndex(), 1);

    // Two marked preferred: the last; none: the first.
    AppendCurrencies(Rec({"CODE_VAL=978", "VAL_NAME_ENG=EUR", "PRECISION=2", "IS_NATIONAL_CURRENCY=0", "IS_PREFFERED=1"}));
    // EUR is appended behind the four fixture currencies, hence index 4, and overrides BYN at
    // index 1.
    EXPECT_EQ(GetPreferredCurrencyIndex(), 4);
    ResetMiscListsForTest();
    AppendCurrencies(Rec({"CODE_VAL=643", "VAL_NAME_ENG=RUB", "PRECISION=2"}) + Rec({"CODE_VAL=978", "VAL_NAME_ENG=EUR"}));
    EXPECT_EQ(GetPreferredCurrencyIndex(), 0);
    // The combo still stood at index 1 from the first fill, so the 0 below comes from the new list
    // and is no leftover.
    FillCurrencyCombo(&combo);
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(MiscTest, LookupsMatchWithinOneRecordOnly)
{
    // A client named "17" and a client with id 17: the name lookup must find the record
    // named "17", not take the id item of another record for a name.
    QStringList clients;
    // Clients go into a list the caller owns, unlike the currencies and units, so nothing needs
    // resetting here.
    AppendClients(clients, Rec({"ID_CLIENT=5", "NAME_CLIENT=17"}) + Rec({"ID_CLIENT=17", "NAME_CLIENT=ООО «Лесхоз»"}));
    EXPECT_EQ(ClientIdByName(clients, "17"), "5");
    EXPECT_EQ(ClientNameById(clients, "17"), "ООО «Лесхоз»");
    // Names match regardless of case, Cyrillic letters included. A miss in either direction gives
    // an empty string.
    EXPECT_EQ(ClientIdByName(clients, "ооо «лесхоз»"), "17");
    EXPECT_EQ(ClientNameById(clients, "5"), "17");
    EXPECT_EQ(ClientIdByName(clients, "нет такого"), "");
    EXPECT_EQ(ClientNameById(clients, "99"), "");

    // A unit whose code equals another unit's name.
    LoadDealUnits(Rec({"NAME_SH=113", "CODE=м3"}) + Rec({"NAME_SH=м3", "CODE=113"}));
    EXPECT_EQ(GetDealUnitCode("М3"), "113");
    EXPECT_EQ(GetDealUnitCode("113"), "м3");
    EXPECT_EQ(GetDealUnitCode("га"), "");
    // Each load replaces the units.
    LoadDealUnits(Rec({"NAME_SH=га", "CODE=059"}));
    // Units are stored flat as name and code in turn, without their keys. A search must therefore
    // step by two, or a code could be taken for a name.
    EXPECT_EQ(MiscLists.DealUnits, QStringList({"га", "059"}));
}

TEST_F(MiscTest, TermsAndDeliveryCombos)
{
    AppendDeliveryTerms(Rec({"ID_TERM=31", "TERM=до 3 месяцев", "SIGN_LONGTIME_DEAL=0", "PERIOD=3"}) +
                        Rec({"ID_TERM=32", "TERM=долгосрочная", "SIGN_LONGTIME_DEAL=1", "PERIOD=12"}) +
                        Rec({"ID_TERM=3", "TERM=32", "SIGN_LONGTIME_DEAL=0", "PERIOD=1"}));
    // The index points into a flat list with four items per term: id, text, long-term sign,
    // period. Id 32 opens the second term, 1 × 4 = 4, and id 3 the third, 2 × 4 = 8. The period
    // "3" at index 3 and the text "32" at index 9 must not match.
    EXPECT_EQ(FindTermIndex("32"), 4);
    EXPECT_EQ(FindTermIndex("3"), 8);
    EXPECT_EQ(FindTermIndex("03"), -1);   // exact text
    EXPECT_EQ(FindTermIndex("1"), -1);

    QComboBox combo;
    // Blanks and quotes around an id are dropped, and 99 is skipped because it has no term. Items
    // follow the order of the ids, not that of the loaded terms.
    FillDeliveryCombos("32, 99,\"31\"", &combo);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "долгосрочная");
    EXPECT_EQ(combo.itemData(0).toInt(), 32);
    EXPECT_EQ(combo.itemText(1), "до 3 месяцев");
}

// Many terms and ids: each id finds the first term of its id, in the order of the ids,
// repeated ids repeat their item, an id is never matched against another item of a term.
TEST_F(MiscTest, DeliveryCombosOverManyTerms)
{
    QString terms;
    // Periods run from 1000 to 1599, so the id "1001" asked for below equals the period of term 1
    // and would expose a search across all items.
    for (int i = 0; i < 600; ++i)
        terms += Rec({"ID_TERM=" + QString::number(i), "TERM=срок " + QString::number(i), "SIGN_LONGTIME_DEAL=0",
                      "PERIOD=" + QString::number(1000 + i)});
    terms += Rec({"ID_TERM=5", "TERM=второй 5", "SIGN_LONGTIME_DEAL=0", "PERIOD=1"});
    AppendDeliveryTerms(terms);
    QStringList ids;
    QStringList expected;
    // Descending steps of 3 from 599 to 2 give 200 ids in the reverse of the loading order.
    for (int i = 599; i >= 0; i -= 3) {
        ids << QString::number(i);
        expected << "срок " + QString::number(i);
    }
    // The two fives add two items, both with the first term's text. The other four add none: a
    // period, part of a text, an empty id and an id with a leading zero.
    ids << "5" << "5" << "1001" << "срок" << "" << "0599";
    expected << "срок 5" << "срок 5";
    QComboBox combo;
    FillDeliveryCombos(ids.join(u','), &combo);
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(combo.itemData(0).toInt(), 599);
    FillDeliveryCombos("", &combo);
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(MiscTest, BranchesComboAndSelectionById)
{
    // Branch id 7 belongs to client 77, so matching "7" against the wrong item would give client 7
    // a third branch.
    AppendBranches(Rec({"ID_CLIENT=7", "ID_FIRM_BRANCH=70", "NAME_SHORT=Филиал Север"}) +
                   Rec({"ID_CLIENT=77", "ID_FIRM_BRANCH=7", "NAME_SHORT=Чужой"}) +
                   Rec({"ID_CLIENT=7", "ID_FIRM_BRANCH=71", "NAME_SHORT=Филиал Юг"}));
    QComboBox combo;
    FillBranchesCombo("7", true, &combo);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_EQ(combo.itemData(1).toInt(), 71);
    FillBranchesCombo("77", true, &combo);
    EXPECT_EQ(combo.count(), 1);
    // With a single branch there is nothing to choose, so the combo is disabled.
    EXPECT_FALSE(combo.isEnabled());

    FillBranchesCombo("7", false, &combo);
    SelectComboItemByID("71", &combo);
    EXPECT_EQ(combo.currentIndex(), 1);
    // An unknown id falls back to the first item instead of keeping index 1.
    SelectComboItemByID("nope", &combo);
    EXPECT_EQ(combo.currentIndex(), 0);
}

// The delivery controls of one entry panel.
struct DeliveryPanel {
    // Must stay the first member: the initializers below pass its address as parent, and its
    // destructor deletes the four controls.
    QWidget panel;
    QComboBox* term = new QComboBox(&panel);
    QComboBox* start = new QComboBox(&panel);
    QDateEdit* begin = new QDateEdit(&panel);
    QDateEdit* end = new QDateEdit(&panel);
    DeliveryPanel()
    {
        panel.resize(700, 40);
        term->setGeometry(10, 5, 150, 22);
        start->setGeometry(170, 5, 200, 22);
        begin->setGeometry(0, 5, 100, 22);
        end->setGeometry(0, 5, 100, 22);
        // The begin date is not set anywhere else, so the 06.05.2024 expected in the requests is
        // filled in by the code under test from the overridden clock.
        begin->setDate(begin->minimumDate());
        end->setDate(end->minimumDate());
        term->addItem("до 3 месяцев", 31);
        term->addItem("долгосрочная", 32);
    }
    // The order matters: the term decides which start items exist, the id can be selected only
    // among those, and the layout reads both choices.
    void Choose(int termIndex, int startId)
    {
        term->setCurrentIndex(termIndex);
        FillDeliveryStartCombo(term, start);
        SelectComboItemByID(QString::number(startId), start);
        LayoutDeliveryPeriodControls(panel.width(), term, start, begin, end);
    }
};

TEST_F(MiscTest, DeliveryStartItemsFollowTheTerm)
{
    DeliveryPanel p;
    p.term->setCurrentIndex(0);
    FillDeliveryStartCombo(p.term, p.start);
    ASSERT_EQ(p.start->count(), 2);
    EXPECT_EQ(p.start->itemText(0), "с даты регистрации договора на Бирже");
    EXPECT_EQ(p.start->itemData(0).toInt(), 1);
    p.start->setCurrentIndex(1);   // id 3 survives the change of term
    p.term->setCurrentIndex(1);
    FillDeliveryStartCombo(p.term, p.start);
    EXPECT_EQ(p.start->itemText(0), "-");
    EXPECT_EQ(p.start->itemData(0).toInt(), 99);
    // Refilling keeps the selection by id, not by position; otherwise the new first item, 99,
    // would be current.
    EXPECT_EQ(SelectedComboId(p.start), 3);
}

TEST_F(MiscTest, DeliveryBlockCarriesTheVisibleDates)
{
    TClockOverride clock(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    DeliveryPanel p;

    p.Choose(1, 3);   // term 32, start 3: both pickers, both dates
    // isHidden() is used because the panel is never shown, so isVisible() would be false for every
    // control.
    EXPECT_FALSE(p.begin->isHidden());
    EXPECT_FALSE(p.end->isHidden());
    EXPECT_EQ(p.begin->x(), 170);
    EXPECT_EQ(p.start->x(), 280);
    // The end picker is right-aligned: 700 - 20 - 100 = 580. The start combo begins 10 after the
    // begin picker, 170 + 100 + 10 = 280, and fills the space up to a gap of 10: 580 - 10 - 280 =
    // 290.
    EXPECT_EQ(p.end->x(), 580);
    EXPECT_EQ(p.start->width(), 290);
    p.end->setDate(QDate(2025, 1, 31));
    EXPECT_EQ(BuildDeliveryRequest(p.term, p.start, p.begin, p.end),
              QString("STAT_TERM=32") + US + "DELIVERY_METHOD=3" + US + "DELIVERY_DATE_BEGIN=06.05.2024" + US +
                  "DELIVERY_DATE_END=31.01.2025" + US);

    p.Choose(1, 99);  // term 32, start 99: the begin date only
    // The end picker still holds 31.01.2025 from the step before; being hidden keeps it out of the
    // request.
    EXPECT_TRUE(p.end->isHidden());
    EXPECT_EQ(p.start->width(), 700 - 20 - 280);
    EXPECT_EQ(BuildDeliveryRequest(p.term, p.start, p.begin, p.end),
              QString("STAT_TERM=32") + US + "DELIVERY_METHOD=99" + US + "DELIVERY_DATE_BEGIN=06.05.2024" + US);

    p.Choose(0, 1);   // another term: no dates, the start combo follows the term combo
    EXPECT_TRUE(p.begin->isHidden());
    EXPECT_EQ(p.start->x(), 170);
    EXPECT_EQ(BuildDeliveryRequest(p.term, p.start, p.begin, p.end),
              QString("STAT_TERM=31") + US + "DELIVERY_METHOD=1" + US);
}

TEST_F(MiscTest, PaymentBlock)
{
    TPayConditionData d;
    // A share of 0 leaves out its whole group of items, so only the condition text is sent.
    d.Prepayment = 0;
    d.Delay = 0;
    d.PayCondition = "по факту";
    EXPECT_EQ(BuildPaymentConditionRequest(d), QString("USL_OPL=по факту") + US);

    d.Prepayment = 30;
    d.PrepaymentPeriod = 2;
    d.PrepaymentMoment = 4;
    d.PrepaymentDays = 0;       // no day item
    d.Delay = 70;
    d.DelayPeriod = 1;
    d.DelayMoment = 5;
    d.DelayDays = 10;
    d.DeliveryValue = 8;        // never sent
    d.PayCondition = "30% аванс#\r\n70% отсрочка";   // separators cannot travel inside a value
    EXPECT_EQ(BuildPaymentConditionRequest(d),
              QString("PREPAYMENT_CUR=30") + US + "PREPAYMENT_TERM_CUR=2" + US + "PREPAYMENT_MOMENT_CUR=4" + US +
                  "DEFERRED_1_CUR=70" + US + "DEFERRED_TERM_1_CUR=1" + US + "DEFERRED_MOMENT_CUR=5" + US +
                  "DEFERRED_DAY_CUR=10" + US + "USL_OPL=30% аванс70% отсрочка" + US);
}

TEST_F(MiscTest, GroupFieldLookups)
{
    QStringList fields;
    // Group 1 has "Area" twice and the later record wins, whereas among terms with the same id the
    // first one does.
    AppendCuttingFields(fields, Rec({"STAT_GROUP=1", "FIELD_NAME=Area", "FIELD_CAPTION=Площадь", "FIELD_RESPONSE=AREA"}) +
                                    Rec({"STAT_GROUP=2", "FIELD_NAME=Area", "FIELD_CAPTION=Площадь", "FIELD_RESPONSE=AREA2"}) +
                                    Rec({"STAT_GROUP=1", "FIELD_NAME=Area", "FIELD_CAPTION=Площадь", "FIELD_RESPONSE=AREA_LAST"}) +
                                    Rec({"STAT_GROUP=01", "FIELD_NAME=Forest", "FIELD_CAPTION=Лесничество", "FIELD_RESPONSE=FOREST"}));
    EXPECT_EQ(CountCuttingFields(fields, 1), 3);   // "01" reads as 1
    EXPECT_EQ(CountCuttingFields(fields, 3), 0);
    // The field name is what remains of the control name after "lblValue", or after plain "lbl" as
    // in "lblForest" below.
    EXPECT_EQ(FindCuttingField(fields, "1", "lblValueArea"), "AREA_LAST");
    EXPECT_EQ(FindCuttingField(fields, "1", "lblValuearea"), "");   // case-sensitive
    EXPECT_EQ(FindCuttingField(fields, "1", "lblForest"), "");      // group text compared exactly
    EXPECT_EQ(FindCuttingField(fields, "01", "lblForest"), "FOREST");
}

} // namespace
