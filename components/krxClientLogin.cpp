/*
 * Clears the previous session, then lets the login dialog fill in the key, trader, firm and role.
 */
#include "components/krxClientLogin.h"

#include "components/krxClientLoginFm.h"

bool TClientLogin::Execute()
{
    FSessionKey.clear();
    FTraderID = 0;
    FFirmID = 0;
    FRole = 0;
    return ShowClientLoginDialog(Caption, SoftwareID, LoginURL, FRole, FFirmID, FTraderID, FSessionKey, ProxyPassword,
                                 ProxyUserName, Proxy);
}
