// The deposit page as the frame reads it, every field held against a plain split of the same
// text; the count asked bounds the page whatever the reply claims.
#include "fuzz/PlainSplit.h"

#include "client/deposit/DepositList.h"
#include "platform/Formats.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using plain::Check;
using plain::Field;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const int findCount = plain::LeadingNumber(text, 30);
    const int asked = plain::LeadingNumber(text, 30);
    const QStringList records = plain::Records(text);
    const TFirmDepositInfo page = DepositList::ReadPage(text, findCount, asked);
    Check(page.size() == std::clamp<qsizetype>(findCount, 0, std::min<qsizetype>(records.size(), std::max(asked, 0))));
    for (qsizetype i = 0; i < page.size(); ++i) {
        const QString& r = records[i];
        const TFirmDeposit& d = page[i];
        Check(d.FirmID == Field(r, u"ID_FIRM") && d.FirmName == Field(r, u"FIRM_NAME_SH"));
        Check(d.ClientID == Field(r, u"ID_CLIENT") && d.ClientName == Field(r, u"CLIENT_NAME_SH"));
        Check(d.Currency == Field(r, u"NAME_CODE_VAL") && d.FullDeposit == Field(r, u"FULL_DEPOSIT"));
        Check(d.FreeDeposit == Field(r, u"FREE_DEPOSIT") && d.LockDeposit == Field(r, u"LOCK_DEPOSIT"));
        const std::optional<QString> excluded = plain::Find(r, u"IS_EXCLUDED_FROM_DEPOSIT_CTRL");
        Check(d.State == ((excluded ? StrToIntDef(*excluded, 0) : 0) == 1 ? 1 : 0));
    }
    return 0;
}
