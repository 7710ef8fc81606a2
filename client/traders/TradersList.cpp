/*
 * Turns the traders list into values and back: it builds the three service requests, reads records
 * into grid rows, and maps the editing rights to button captions and the captions to the codes
 * sent. The functions keep no state, so the caption rules and the code rules have to agree with
 * each other.
 */
#include "client/traders/TradersList.h"

#include "client/common/Paging.h"
#include "client/service/ENGL_SERVRecords.h"

namespace TradersList {

QStringList PageSizeItems()
{
    // InitialPageSizeText has to be one of these texts, or selecting it in the combo box has no
    // effect.
    return {QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50"),
            QStringLiteral("60")};
}

QString InfoTradersRequest(int sectionId, int sessionId, const TTradersFilter& filter, int firstRow, int count)
{
    return TRequestText()
        .AddInt(QStringLiteral("ID_SECTION"), sectionId)
        .AddInt(QStringLiteral("ID_SESSION"), sessionId)
        .Add(QStringLiteral("FIO"), filter.FIO)
        .Add(QStringLiteral("NAME_SH"), filter.NameSH)
        .AddInt(QStringLiteral("CUR_TRADER"), firstRow)
        .AddInt(QStringLiteral("COUNT_TRADERS"), count)
        .Text(RequestEndOf(u"GetInfoTraders"));
}

QString EditSignRequest(int sectionId, int sessionId, int editSign)
{
    return TRequestText()
        .AddInt(QStringLiteral("ID_SECTION"), sectionId)
        .AddInt(QStringLiteral("ID_SESSION"), sessionId)
        .AddInt(QStringLiteral("EDIT_SIGN"), editSign)
        .Text(RequestEndOf(u"SetEditSign"));
}

QString AccessCorrectionRequest(int sectionId, int sessionId, int accessCorrect, int traderId)
{
    return TRequestText()
        .AddInt(QStringLiteral("ID_SECTION"), sectionId)
        .AddInt(QStringLiteral("ID_SESSION"), sessionId)
        .AddInt(QStringLiteral("ACCESS_CORRECT"), accessCorrect)
        .AddInt(QStringLiteral("ID_TRADER"), traderId)
        .Text(RequestEndOf(u"SetAccessCorrection"));
}

QString RoleText(int napr)
{
    return napr == 1 ? QStringLiteral("Покупатель") : QStringLiteral("Продавец");
}

TTraderRow ReadTraderRow(const TRecordFields& record, int numberOnPage)
{
    TTraderRow row;
    row.TraderId = record.IntField(u"ID_TRADER", 0);
    row.Cells[0] = QString::number(numberOnPage);
    row.Cells[1] = record.Field(u"CURRENT_NAME");
    row.Cells[2] = record.Field(u"NAME_SH");
    row.Cells[3] = record.Field(u"FIO");
    // A record without ID_NAPRAV counts as 2 and so reads "Продавец".
    row.Cells[4] = RoleText(record.IntField(u"ID_NAPRAV", 2));
    row.Cells[5] = record.Field(u"ACCESS_CORRECTION");
    return row;
}

QList<TTraderRow> ReadPage(const QString& response, int findCount, int asked)
{
    // The index i starts at 0 on each page, so the numbers in column 0 begin again at 1 and don't
    // run on from the page before.
    return Paging::ReadPageRows<TTraderRow>(response, findCount, asked,
                                            [](const TRecordFields& r, int i) { return ReadTraderRow(r, i + 1); });
}

QString AllCaptionFor(int editSign)
{
    return editSign == 2 ? ForbidAllCaption : AllowAllCaption;
}

TTraderButtons ButtonsFor(int editSign, const QString& accessText)
{
    TTraderButtons b;
    b.AllCaption = AllCaptionFor(editSign);
    // When all may edit (2), or the row has no access text, as the blank row of an empty list, the
    // single-trader button stays disabled and CurCaptionSet stays false.
    if (editSign == 2 || accessText.isEmpty())
        return b;
    b.CurEnabled = true;
    b.CurCaptionSet = true;
    // The caption names the action, not the state: with EDIT_SIGN 1 and "Нет" the button offers to
    // allow, and AccessCorrectFor sends 2 for the same text.
    b.CurCaption = accessText == NoAccess ? AllowCaption : ForbidCaption;
    return b;
}

int EditSignForCaption(const QString& allCaption)
{
    // Reverses AllCaptionFor: sign 2 shows the forbidding caption, and clicking that sends 1. Any
    // other caption sends 2.
    return allCaption == ForbidAllCaption ? 1 : 2;
}

int AccessCorrectFor(const QString& accessText)
{
    return accessText == NoAccess ? 2 : 1;
}

} // namespace TradersList
