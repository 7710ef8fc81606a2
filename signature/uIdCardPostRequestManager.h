#pragma once
// The one POST of the ID-card client: a JSON object with one member to the local ID-card
// service, its reply body back as text.
#include "soap/SoapTransport.h"

#include <QJsonObject>
#include <QString>

// The wait for the connection to the local service.
inline constexpr int IdCardConnectTimeoutMs = 30 * 1000;
// The wait for the reply once connected: the user may be entering the card's PIN.
inline constexpr int IdCardReceiveTimeoutMs = 600 * 1000;
// The longest reply read; a signature is a few kilobytes.
inline constexpr qsizetype IdCardMaxReplyBytes = 1024 * 1024;
inline constexpr const char* IdCardContentType = "application/json; charset=utf-8";

// The failure text of every reply that yields no signature.
extern const QString IdCardNoSignatureText;

class TIdCardPostRequestManager {
public:
    explicit TIdCardPostRequestManager(const QString& aIdCardReaderUrl);

    // aRequest is a member name, ":" and its value (the value may hold further ":"); they
    // become the body's one member and its string value (no ":" at all: the body is "{}").
    // aResponse is the reply body of a 2xx or a 400 reply, empty for any other status. A
    // failure to reach the service passes unchanged; a reply over IdCardMaxReplyBytes
    // raises IdCardNoSignatureText.
    void SendRequestAndReceiveResponse(const QString& aRequest, QString& aResponse);

    // The body as last generated.
    const QString& JSON() const { return fsJSON; }

private:
    QString fIdCardReaderUrl;
    QJsonObject fObjJSON;
    QString fsJSON;
    TTransportSettings fHTTP;
};
