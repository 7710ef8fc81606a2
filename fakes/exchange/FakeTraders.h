#pragma once
// The traders tab of the fake exchange: GetInfoTraders over the session's traders (the
// messages' trader list, one model for both) and SetAccessCorrection, which changes a
// trader's right to correct demands. SetEditSign, the right for all, is the section's.
#include "fakes/exchange/FakeExchange.h"

#include <memory>

namespace fake {

class TFakeMessages;

// GetInfoTraders: FIO and NAME_SH filter by part of the trader's name and of the firm without
// regard to case (an empty filter matches all); pages by CUR_TRADER (1-based) and
// COUNT_TRADERS; AllCount the matching traders; ErrCode 6 when none matches.
// SetAccessCorrection: ACCESS_CORRECT 2 grants ("Да"), 1 withdraws ("Нет") for ID_TRADER.
// The section's gate reads their request texts strictly and keeps the setter to the staff.
void InstallTraders(TFakeExchange& exchange, std::shared_ptr<TFakeMessages> traders);

} // namespace fake
