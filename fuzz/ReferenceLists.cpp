// The reference lists of a session as the start-up loads them (the same text read as each
// list), their lookups and the combo fillers of the entry panels, held against a plain
// split of the text and plain searches of the lists.
#include "fuzz/FuzzApp.h"
#include "fuzz/PlainSplit.h"

#include "client/common/UMisc.h"
#include "platform/DelimitedText.h"
#include "platform/Formats.h"

#include <QComboBox>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using plain::Check;
using plain::Field;

namespace {

// The list a loader should have made: per record the fields in order.
QStringList Expected(const QStringList& records, std::initializer_list<const char16_t*> fields)
{
    // The result is flat, with one entry for each field of each record. A missing field adds an
    // empty string, not a gap, so every record keeps the same length and can be found by
    // multiplying.
    QStringList list;
    for (const QString& r : records)
        for (const char16_t* f : fields)
            list.append(Field(r, f));
    return list;
}

// Returns the number of the record, not an index into the list; callers multiply by size. With
// size 3 and key 1, a six-entry list is tested at 1 and 4, and a match at 4 gives 1. The list must
// hold whole records, or the last lookup runs past its end.
int FirstRecord(const QStringList& list, int size, int key, QStringView value, Qt::CaseSensitivity cs)
{
    for (qsizetype r = 0; r * size < list.size(); ++r)
        if (list.at(r * size + key).compare(value, cs) == 0)
            return int(r);
    return -1;
}

// Joins each entry's text and id, as in "EUR|5", so one list comparison covers texts, ids, order
// and count.
QStringList Texts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i) + u'|' + QString::number(ComboItemId(&combo, i)));
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Needed before the combo box further down, as Qt widgets cannot be made without an
    // application.
    fuzzapp::EnsureApplication();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList records = plain::Records(text);
    const TRecordFields single = TResponseText::ReadSingle(text);

    // MiscLists outlives a single run, and the checks below expect records of this text alone, so
    // it is emptied before loading.
    ResetMiscListsForTest();
    AppendCurrencies(text);
    AppendDeliveryTerms(text);
    AppendBranches(text);
    AppendPaymentMoments(text);
    AppendPaymentConditions(text);
    LoadDealUnits(text);
    QStringList clients, cuttingFields;
    // Clients and cutting fields go into lists the caller owns, so the reset does not touch them.
    AppendClients(clients, text);
    AppendCuttingFields(cuttingFields, text);

    QStringList currencies = Expected(records, {u"CODE_VAL", u"VAL_NAME_ENG", u"PRECISION", u"IS_NATIONAL_CURRENCY",
                                                u"IS_PREFFERED"});
    // Starts at 1 to reach the name, the second field of each currency, which the loader keeps in
    // upper case.
    for (qsizetype i = 1; i < currencies.size(); i += MiscRecord::Currency)
        currencies[i] = currencies[i].toUpper();
    Check(MiscLists.Currencies == currencies);
    Check(MiscLists.DeliveryTerms == Expected(records, {u"ID_TERM", u"TERM", u"SIGN_LONGTIME_DEAL", u"PERIOD"}));
    Check(MiscLists.Branches == Expected(records, {u"ID_CLIENT", u"ID_FIRM_BRANCH", u"NAME_SHORT"}));
    Check(MiscLists.PaymentMoments == Expected(records, {u"ID_PAYMENT_MOMENT", u"PAYMENT_MOMENT", u"SIGN_TYPE_DAY"}));
    Check(MiscLists.PaymentConditions == Expected(records, {u"ID_PAYMENT_CONDITION", u"ID_VOLUME", u"ID_PAYMENT_TYPE",
                                                            u"ID_MOMENT_PREPAYMENT", u"ID_MOMENT_DELAY"}));
    Check(MiscLists.DealUnits == Expected(records, {u"NAME_SH", u"CODE"}));
    Check(clients == Expected(records, {u"ID_CLIENT", u"NAME_CLIENT"}));
    Check(cuttingFields == Expected(records, {u"STAT_GROUP", u"FIELD_NAME", u"FIELD_CAPTION", u"FIELD_RESPONSE"}));

    // Lookups by a name the text itself offers.
    const QString currency = single.Field(u"VALUTA");
    const int c = FirstRecord(MiscLists.Currencies, MiscRecord::Currency, 1, currency, Qt::CaseInsensitive);
    // An unknown currency or an unreadable precision gives 2, and the rest is held to 0 to 10:
    // "25" becomes 10 and "-3" becomes 0.
    const int precision =
        c < 0 ? 2 : std::clamp(StrToIntDef(MiscLists.Currencies.at(c * MiscRecord::Currency + 2), 2), 0, 10);
    Check(GetCurrencyPrecision(currency) == precision);
    const double value = StrToFloatDef(single.Field(u"PRICE"), 0);
    const QString money = FormatMoney(currency, RoundToCurrency(currency, value));
    Check(!money.isEmpty());
    const QString unit = single.Field(u"NAME_SH");
    const int u = FirstRecord(MiscLists.DealUnits, MiscRecord::DealUnit, 0, unit, Qt::CaseInsensitive);
    Check(GetDealUnitCode(unit) == (u < 0 ? QString() : MiscLists.DealUnits.at(u * 2 + 1)));
    const QString clientName = single.Field(u"NAME_CLIENT");
    const int k = FirstRecord(clients, MiscRecord::Client, 1, clientName, Qt::CaseInsensitive);
    Check(ClientIdByName(clients, clientName) == (k < 0 ? QString() : clients.at(k * 2)));
    const QString termId = single.Field(u"ID_TERM");
    const int t = FirstRecord(MiscLists.DeliveryTerms, MiscRecord::DeliveryTerm, 0, termId, Qt::CaseSensitive);
    // FindTermIndex answers with a position in the flat list, not a record number: with four
    // fields to a term, record 2 gives 8. Ids are matched with regard to case, unlike the names
    // above.
    Check(FindTermIndex(termId) == (t < 0 ? -1 : t * MiscRecord::DeliveryTerm));
    // The results of these two calls are not compared; they only have to come back on any text.
    CountCuttingFields(cuttingFields, StrToIntDef(single.Field(u"STAT_GROUP"), 0));
    FindCuttingField(cuttingFields, single.Field(u"STAT_GROUP"), single.Field(u"FIELD_NAME"));

    QComboBox combo;
    FillCurrencyCombo(&combo);
    QStringList expected;
    for (qsizetype i = 0; i < currencies.size(); i += MiscRecord::Currency)
        expected.append(currencies[i + 1].toUpper() + u'|' + QString::number(StrToIntDef(currencies[i], -1)));
    Check(Texts(combo) == expected);
    // An empty combo has no current entry, so the preferred index is compared only when there are
    // entries.
    Check(combo.count() == 0 || combo.currentIndex() == GetPreferredCurrencyIndex());

    // The terms of the ids a demand lists, in the order of the ids.
    const QString termIds = single.Field(u"TERM_ID");
    // The same combo is filled again, and the comparison allows the new entries alone, so each
    // filler has to clear what the one before it left.
    FillDeliveryCombos(termIds, &combo);
    expected.clear();
    // Unknown ids are passed over and repeated ones stay: "3,9,3" with only term 3 loaded gives
    // that term twice.
    for (const QString& id : SplitDelimitedText(termIds, u',')) {
        const int r = FirstRecord(MiscLists.DeliveryTerms, MiscRecord::DeliveryTerm, 0, id, Qt::CaseSensitive);
        if (r >= 0)
            expected.append(MiscLists.DeliveryTerms.at(r * MiscRecord::DeliveryTerm + 1) + u'|' +
                            QString::number(StrToIntDef(id, -1)));
    }
    Check(Texts(combo) == expected);

    const QString clientId = single.Field(u"ID_CLIENT");
    FillBranchesCombo(clientId, true, &combo);
    expected.clear();
    for (qsizetype i = 0; i < MiscLists.Branches.size(); i += MiscRecord::Branch)
        if (MiscLists.Branches.at(i) == clientId)
            expected.append(MiscLists.Branches.at(i + 2) + u'|' +
                            QString::number(StrToIntDef(MiscLists.Branches.at(i + 1), -1)));
    Check(Texts(combo) == expected);
    SelectComboItemByID(single.Field(u"ID_FIRM_BRANCH"), &combo);
    // Even when the branch id matches no entry, a combo that has entries must be left with one
    // selected.
    Check(combo.count() == 0 || combo.currentIndex() >= 0);
    ResetMiscListsForTest();
    return 0;
}
