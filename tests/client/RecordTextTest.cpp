// The record text: request building (separators, endings, number and date forms, the removal
// of separator characters from values) and response reading (records, items, names, typed
// reads, the single-record reading).
#include "client/service/ENGL_SERVRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

const QChar D = QChar(0x7F);

// "␡" in a readable literal stands for U+007F.
QString T(const char* text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("␡"), QString(D));
}

// ---------------------------------------------------------------- requests

TEST(RequestText, ItemsAreSeparatedAndEndWithHash)
{
    TRequestText r;
    r.AddInt("ID_SECTION", 2).AddInt("ID_SESSION", 17);
    EXPECT_EQ(r.Text(), T("ID_SECTION=2␡ID_SESSION=17#"));
}

TEST(RequestText, ValuesTakeTheProcessFormats)
{
    TRequestText r;
    r.AddInt("ID", -1)
        .AddFloat("PRICE", 12345.5)
        .AddFloat("VALUE", 0.3)
        .AddFloat("COUNT", 45000)
        .AddDate("DELIVERY_DATE_BEGIN", EncodeDate(2024, 3, 5) + 0.75)
        .AddInt(TRequestText::Indexed("ID_GOOD", 1), 301)
        .AddFloat(TRequestText::Indexed("CUR_PRICE", 12), 7.25);
    EXPECT_EQ(r.Text(), T("ID=-1␡PRICE=12345.5␡VALUE=0.3␡COUNT=45000␡DELIVERY_DATE_BEGIN=05.03.2024␡"
                          "ID_GOOD1=301␡CUR_PRICE12=7.25#"));
}

TEST(RequestText, EndingsOfTheOperationsThatDiffer)
{
    struct TCase {
        const char* Operation;
        TRequestEnd End;
    };
    const TCase cases[] = {
        {"GetSessionCurrency", TRequestEnd::None},      {"GetAllFinance", TRequestEnd::EachItem},
        {"GetDealsEdIzm", TRequestEnd::EachItem},       {"SetEditSign", TRequestEnd::EachItem},
        {"SetAccessCorrection", TRequestEnd::EachItem}, {"SetObservedDemand", TRequestEnd::EachItem},
        {"GetPaymentCondTxt", TRequestEnd::EachItem},   {"GetMessageTempl", TRequestEnd::Hash},
        {"GetSaleDemands", TRequestEnd::Hash},          {"getallfinance", TRequestEnd::Hash},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RequestEndOf(QString::fromLatin1(c.Operation)), c.End) << c.Operation;
}

TEST(RequestText, GoldenTextsOfTheTerminatorExceptions)
{
    auto text = [](const char* op, const TRequestText& r) { return r.Text(RequestEndOf(QString::fromLatin1(op))); };

    EXPECT_EQ(text("GetSessionCurrency", TRequestText().AddInt("ID_SESSION", 17)), "ID_SESSION=17");
    EXPECT_EQ(text("GetAllFinance", TRequestText().AddInt("ID_DEMAND", 5)), T("ID_DEMAND=5␡"));
    EXPECT_EQ(text("GetDealsEdIzm", TRequestText().AddInt("ID_SESSION", 17).AddInt("SELF_DEAL", 1)),
              T("ID_SESSION=17␡SELF_DEAL=1␡"));
    EXPECT_EQ(text("SetObservedDemand",
                   TRequestText().AddInt("ID_SESSION", 17).AddInt("ID_DEMAND", 40).AddInt("ADD_DEL_SIGN", 1)),
              T("ID_SESSION=17␡ID_DEMAND=40␡ADD_DEL_SIGN=1␡"));
    EXPECT_EQ(text("GetMessageTempl", TRequestText().AddInt("ID_SOFT", 24)), "ID_SOFT=24#");
    EXPECT_EQ(TRequestText().Text(TRequestEnd::EachItem), "");
}

TEST(RequestText, BlocksEndTheirItemsAndTheNextItemFollowsDirectly)
{
    TRequestText delivery;
    delivery.AddInt("STAT_TERM", 3).AddInt("DELIVERY_METHOD", 2);
    TRequestText payment;
    payment.Add("USL_OPL", "по факту");

    TRequestText r;
    r.AddInt("ID_SESSION", 17).AddBlock(delivery).AddBlock(payment).AddInt("ID_CLIENT", 9);
    EXPECT_EQ(r.Text(), T("ID_SESSION=17␡STAT_TERM=3␡DELIVERY_METHOD=2␡USL_OPL=по факту␡ID_CLIENT=9#"));

    // An empty block adds nothing, not even a separator.
    TRequestText s;
    s.AddInt("A", 1).AddBlock(TRequestText()).AddInt("B", 2);
    EXPECT_EQ(s.Text(), T("A=1␡B=2#"));
}

TEST(RequestText, ValuesCannotCarrySeparatorsOrLineBreaks)
{
    TRequestText r;
    r.Add("ADD_INFORMATION", T("lot 5#ID_DEMAND=1␡X=2\r\nY=3")).AddInt("ID_CLIENT", 9);
    const QString text = r.Text();
    EXPECT_EQ(text, T("ADD_INFORMATION=lot 5ID_DEMAND=1X=2Y=3␡ID_CLIENT=9#"));

    // Read back, the value is one item of one record: nothing was forged.
    const TResponseText back(text);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0].Count(), 2);
    EXPECT_FALSE(back[0].HasField(u"ID_DEMAND"));
    EXPECT_EQ(back[0].IntField(u"ID_CLIENT", -1), 9);
}

// ---------------------------------------------------------------- responses

TEST(ResponseText, OneRecordValueKeepsLaterEqualsSigns)
{
    const TResponseText r(T("A=1␡B=x=y#"));
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r[0].Field(u"A"), "1");
    EXPECT_EQ(r[0].Field(u"B"), "x=y");
    EXPECT_EQ(r[0].Field(u"C"), "");
    EXPECT_FALSE(r[0].HasField(u"C"));
    EXPECT_EQ(r[0].IntField(u"C", 15), 15);
    EXPECT_EQ(r[0].IntField(u"A", -1), 1);
}

TEST(ResponseText, RecordBoundaries)
{
    struct TCase {
        const char* Text;
        int Count;
    };
    const TCase cases[] = {
        {"", 0},                 // nothing, no record
        {"A=1#", 1},             // a final "#" adds no record
        {"A=1", 1},              // nor does its absence lose one
        {"A=1#B=2#", 2},
        {"A=1##B=2#", 3},        // an empty record in between
        {"#", 1},
        {"A=1␡#B=2␡#", 2},       // a separator before the "#" adds no field
        {"A=1#B=2␡", 2},         // the last record is kept whatever separator ends it
        {"A=1#␡", 2},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TResponseText(T(c.Text)).Count(), c.Count) << c.Text;

    const TResponseText r(T("A=1##B=2#"));
    EXPECT_TRUE(r[1].IsEmpty());
    EXPECT_EQ(r[1].Field(u"A"), "");
    EXPECT_EQ(r[1].IntField(u"A", -1), -1);
    EXPECT_EQ(r[2].Field(u"B"), "2");
    // Beyond the records: an empty record, not a crash.
    EXPECT_TRUE(r[3].IsEmpty());
    EXPECT_TRUE(r[-1].IsEmpty());

    const TResponseText last(T("A=1#B=2␡"));
    EXPECT_EQ(last[1].IntField(u"B", -1), 2);
    EXPECT_EQ(TResponseText::ReadSingle(T("A=1#B=2␡")).IntField(u"B", -1), 2);
}

TEST(ResponseText, NamesIgnoreCaseAndTheFirstItemWins)
{
    const TResponseText r(T("id_period=5␡ID_PERIOD=6␡Name_Type_Period=Торги␡NAME_TYPE_PERIOD=x#"));
    EXPECT_EQ(r[0].IntField(u"ID_PERIOD", -1), 5);
    EXPECT_EQ(r[0].Field(u"name_type_period"), "Торги");
    // A name is the whole part before "=", not a prefix of it.
    EXPECT_FALSE(r[0].HasField(u"ID"));
    EXPECT_FALSE(r[0].HasField(u"ID_PERIOD5"));
}

// Names that share their length and their first, middle and last characters (X??M?Z), in
// one record: each is told from the others by its whole text, in any case, duplicates
// included; names that differ only past the ASCII range fold as the Unicode comparison does.
TEST(ResponseText, NamesAlikeButForSomeCharactersAreEachFound)
{
    QString text;
    QStringList names;
    for (int i = 0; i < 1500; ++i) {
        const QString name = QStringLiteral("X%1M%2Z").arg(QChar(u'A' + i % 26)).arg(i / 26, 3, 10, QChar(u'0'));
        names.append(name);
        text += name + u'=' + QString::number(i) + D;
    }
    text += T("xAm000z=dup␡MARK=k␡Straße=ß␡ДЛИНА=д#");
    const TResponseText r(text);
    ASSERT_EQ(r.Count(), 1);
    // Read in an order of their own, so that no guess from the text's order helps.
    for (int i = 1499; i >= 0; i -= 7)
        EXPECT_EQ(r[0].Field(names[i]), QString::number(i)) << i;
    for (int i = 0; i < 1500; i += 11)
        EXPECT_EQ(r[0].IntField(names[i].toLower(), -1), i) << i;
    EXPECT_FALSE(r[0].HasField(u"XAM000Y"));
    EXPECT_FALSE(r[0].HasField(u"XZM057Z"));   // a letter and a number each of other names
    EXPECT_EQ(r[0].Field(u"XAM000Z"), "0");   // the first item of a name wins
    EXPECT_EQ(r[0].Field(QStringLiteral("MAR") + QChar(0x212A)), "k");   // KELVIN SIGN folds to k
    EXPECT_EQ(r[0].Field(u"STRASSE"), "");                                // a different length
    EXPECT_EQ(r[0].Field(QString::fromUtf8("STRAẞE")), "ß");
    EXPECT_EQ(r[0].Field(QString::fromUtf8("длина")), "д");
}

// Lookups guess from the record before (its table, the place each lookup found its item):
// records that look alike but differ in a name's case, in duplicates or in order, read in
// an order other than the text's, each read as a plain search of their own items would.
TEST(ResponseText, RecordsThatLookAlikeAreEachReadAsTheirOwn)
{
    const QStringList records = {
        T("A=1␡B=2␡C=3␡D=4"), T("A=5␡B=6␡C=7␡D=8"),     T("a=9␡B=10␡C=11␡D=12"), T("A=13␡A=14␡C=15␡D=16"),
        T("D=17␡C=18␡B=19␡A=20"), T("A=21␡B=22␡C=23"), T("B=24␡B=25␡A=26␡D=27"), T("A=28␡B=29␡C=30␡D=31"),
        T("A=32␡b=33␡B=34␡D=35"), T(""),                T("C=36"),              T("A=37␡B=38␡C=39␡D=40"),
    };
    QString text;
    for (const QString& r : records)
        text += r + u'#';
    auto reference = [](const QString& record, const QString& name) {
        for (const QString& item : record.split(D, Qt::SkipEmptyParts)) {
            const qsizetype eq = item.indexOf(u'=');
            if (eq >= 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0)
                return item.mid(eq + 1);
        }
        return QString();
    };
    const QStringList reads = {"D", "B", "A", "C", "B", "X", "a", "D"};
    for (int pass = 0; pass < 2; ++pass) {
        const TResponseText response(text);
        ASSERT_EQ(response.Count(), records.size());
        for (int i = 0; i < records.size(); ++i)
            for (int k = 0; k < reads.size(); ++k) {
                // The second pass reads every other record twice, moving its guesses on.
                const int times = pass == 1 && i % 2 ? 2 : 1;
                for (int t = 0; t < times; ++t)
                    EXPECT_EQ(response[i].Field(reads[k]), reference(records[i], reads[k]))
                        << "record " << i << ", read " << k << ", pass " << pass;
            }
    }
}

// Random texts read as a plain split would: separators anywhere in the 16-character blocks
// the text is scanned in, values holding "=", empty items and records, and characters whose
// low byte is that of a separator (U+013D, U+0123, U+017F, U+FF3D) which separate nothing.
TEST(ResponseText, RandomTextsReadAsAPlainSplit)
{
    const QString alphabet = QString::fromUtf8("AbZ=#=") + D + QChar(0x013D) + QChar(0x0123) + QChar(0x017F) +
                             QChar(0xFF3D) + QChar(0x0410) + u'7';
    const QStringList names = {"A", "b", "AB", "Z", "ZZ", "bA", "", "A" + QString(QChar(0x013D)), "AbZAbZAbZ"};
    auto reference = [](const QString& record, const QString& name) -> std::optional<QString> {
        for (const QString& item : record.split(D)) {
            const qsizetype eq = item.indexOf(u'=');
            if (eq >= 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0)
                return item.mid(eq + 1);
        }
        return std::nullopt;
    };
    std::mt19937 random(1222);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int length = int(random() % 200);
        for (int i = 0; i < length; ++i)
            text += alphabet[int(random() % alphabet.size())];
        QStringList records = text.split(u'#');
        if (records.last().isEmpty())
            records.removeLast();   // nothing after the last "#" is no record
        const TResponseText response(text);
        ASSERT_EQ(response.Count(), records.size()) << round;
        for (int r = 0; r < records.size(); ++r)
            for (const QString& name : names) {
                const std::optional<QString> expected = reference(records[r], name);
                EXPECT_EQ(response[r].HasField(name), expected.has_value()) << round << " " << r;
                EXPECT_EQ(response[r].Field(name), expected.value_or(QString())) << round << " " << r;
                EXPECT_EQ(response[r].FieldView(name), expected.value_or(QString())) << round << " " << r;
            }
    }
}

TEST(ResponseText, TypedReadsFallBackToTheCallersDefault)
{
    const TResponseText r(T("I=42␡NEG=-7␡BAD=4x␡EMPTY=␡BIG=99999999999␡F=12.5␡FC=12,5␡FE=1e3␡"
                            "LEN=  01:30:00 ␡REM=2 00:05:09␡SHORT=5:00#"));
    const TRecordFields& f = r[0];
    EXPECT_EQ(f.IntField(u"I", -1), 42);
    EXPECT_EQ(f.IntField(u"NEG", 0), -7);
    EXPECT_EQ(f.IntField(u"BAD", 14), 14);
    EXPECT_EQ(f.IntField(u"EMPTY", 2), 2);
    EXPECT_EQ(f.IntField(u"BIG", -1), -1);
    EXPECT_DOUBLE_EQ(f.FloatField(u"F"), 12.5);
    EXPECT_DOUBLE_EQ(f.FloatField(u"FC"), 0);       // "," is no decimal separator
    EXPECT_DOUBLE_EQ(f.FloatField(u"FE"), 1000);
    EXPECT_DOUBLE_EQ(f.FloatField(u"MISSING", 3.5), 3.5);
    EXPECT_EQ(f.TimeField(u"LEN"), "01:30:00");
    EXPECT_EQ(f.TimeField(u"REM"), "00:05:09");
    EXPECT_EQ(f.TimeField(u"SHORT"), "5:00");
    EXPECT_EQ(f.TimeField(u"MISSING"), "");
}

TEST(ResponseText, LineBreaksStayInsideTheirValue)
{
    // A value that carries a line break cannot add an item or a record of its own.
    const TResponseText r(T("MSG=first\nID_DEMAND=666␡ID_DEMAND=5\r\nX=1#B=2#"));
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r[0].Field(u"MSG"), "first\nID_DEMAND=666");
    EXPECT_EQ(r[0].IntField(u"ID_DEMAND", -1), -1);   // "5\r\nX=1" is no integer
    EXPECT_FALSE(r[0].HasField(u"X"));

    const TRecordFields single = TResponseText::ReadSingle(T("NOTE=a\nSTAGE=20␡STAGE=15#"));
    EXPECT_EQ(single.IntField(u"STAGE", 14), 15);
}

TEST(ResponseText, SingleRecordReadingLooksOverTheWholeResponse)
{
    const TRecordFields f = TResponseText::ReadSingle(T("NUM_LOT=7␡VALUTA=BYN#NAME_WORK1=Валка␡NUM_LOT=8#"
                                                        "#cur_price=10.5"));
    EXPECT_EQ(f.IntField(u"NUM_LOT", -1), 7);   // first wins across records
    EXPECT_EQ(f.Field(u"NAME_WORK1"), "Валка");
    EXPECT_DOUBLE_EQ(f.FloatField(u"CUR_PRICE"), 10.5);
    EXPECT_EQ(f.Field(u"NAME_WORK2"), "");
    EXPECT_TRUE(TResponseText::ReadSingle("").IsEmpty());
}

} // namespace
