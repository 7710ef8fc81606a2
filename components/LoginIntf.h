#pragma once
// The exchange's login web service ILogin. Refusals arrive as SOAP faults whose fault
// string is the reason in words (ERemotableException from the client).
#include "components/CryptoClasses.h"
#include "components/LoginClasses.h"

class TSoapClient;

class ILogin {
public:
    static const QString Namespace;      // "urn:LoginIntf-ILogin"
    static const QString EndpointPath;   // "/soap/ILoginSRV"

    // Calls go through client, whose URL and proxy the caller sets; the namespace is set here.
    explicit ILogin(TSoapClient& client);

    // In the interface's slot order. The var parameters travel out and are read back;
    // one the reply leaves out keeps the value it had.
    TDateTime GetServerDateTime();
    void LoginByPassword(const TAuthorisationData& AuthorisationData, TAuthorizedUserData& AuthorizedUserData);
    void GetTempKey(QString& TempKey);
    void GetServerUTCDateTime(TDateTime& ServerDateTime);
    void LoginByElectronicSignature(const TAuthorisationDataEDS& AuthorisationData,
                                    TAuthorizedUserData& AuthorizedUserData,
                                    TSignerCertificateData& SignerCertificateData);
    void GetTempCode(const QString& ALogin, const QString& APasswordHash, int& AIDTrader);
    void LogInBySMSCode(const TAuthorisationDataPhone& AuthorisationData, TAuthorizedUserData& AuthorizedUserData);

private:
    TSoapClient& FClient;
};
