#include "client/deposit/DepositList.h"

#include "client/common/Paging.h"
#include "client/service/ENGL_SERVRecords.h"

namespace DepositList {

QString FirmDepositRequest(const TRequest& r)
{
    return TRequestText()
        .AddInt(QStringLiteral("ID_SESSION"), r.SessionId)
        .Add(QStringLiteral("FIRM_NAME_SH"), r.FirmName)
        .Add(QStringLiteral("CLIENT_NAME_SH"), r.ClientName)
        .AddInt(QStringLiteral("CUR_RECORD"), r.FirstRecord)
        .AddInt(QStringLiteral("COUNT_RECORDS"), r.Count)
        .Text(RequestEndOf(u"GetFirmDepositInfo"));
}

TFirmDepositInfo ReadPage(const QString& response, int findCount, int asked)
{
    return Paging::ReadPageRows<TFirmDeposit>(response, findCount, asked, [](const TRecordFields& r, int) {
        TFirmDeposit d;
        d.FirmID = r.Field(u"ID_FIRM");
        d.FirmName = r.Field(u"FIRM_NAME_SH");
        d.ClientID = r.Field(u"ID_CLIENT");
        d.ClientName = r.Field(u"CLIENT_NAME_SH");
        d.Currency = r.Field(u"NAME_CODE_VAL");
        d.FullDeposit = r.Field(u"FULL_DEPOSIT");
        d.FreeDeposit = r.Field(u"FREE_DEPOSIT");
        d.LockDeposit = r.Field(u"LOCK_DEPOSIT");
        d.State = r.IntField(u"IS_EXCLUDED_FROM_DEPOSIT_CTRL", 0) == 1 ? 1 : 0;
        return d;
    });
}

} // namespace DepositList
