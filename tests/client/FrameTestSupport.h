#pragma once
// The frames' tests: the trading service of the test's data module with a given session key
// in the header of each call, as the main window's Service() hands it to its frames.
#include "client/service/ENGL_SERVIntf.h"
#include "client/startup/UModule.h"

#include <QString>

#include <functional>

inline std::function<IENGL_SERV&()> KeyedService(const QString& key)
{
    return [key]() -> IENGL_SERV& {
        IENGL_SERV& s = GetService();
        TAuthHeader header;
        header.Account = key;
        s.SOAPHeaders().Send(header);
        return s;
    };
}
