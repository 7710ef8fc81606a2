/*
 * Turns a "name:value" text into a JSON body, posts it through THTTPTransport and hands the reply
 * body back as text. The constructor fixes address and time-outs once, and sends reuse them. An
 * empty response means the status was neither 2xx nor 400, or the body was empty.
 */
#include "signature/uIdCardPostRequestManager.h"

#include "soap/SoapErrors.h"

#include <QJsonDocument>

const QString IdCardNoSignatureText = QStringLiteral("Не удалось получить выработанную подпись");

TIdCardPostRequestManager::TIdCardPostRequestManager(const QString& aIdCardReaderUrl)
    : fIdCardReaderUrl(aIdCardReaderUrl)
{
    fHTTP.URL = fIdCardReaderUrl;
    fHTTP.ConnectTimeoutMs = IdCardConnectTimeoutMs;
    fHTTP.ReceiveTimeoutMs = IdCardReceiveTimeoutMs;
}

void TIdCardPostRequestManager::SendRequestAndReceiveResponse(const QString& aRequest, QString& aResponse)
{
    // Cleared before anything can throw, so a failed send never leaves an earlier reply behind.
    aResponse.clear();
    const qsizetype colon = aRequest.indexOf(QLatin1Char(':'));
    // Only the first colon splits: "data:a:b" gives member "data" with value "a:b".
    if (colon >= 0)
        fObjJSON.insert(aRequest.left(colon), aRequest.mid(colon + 1));
    const QByteArray body = QJsonDocument(fObjJSON).toJson(QJsonDocument::Compact);
    fsJSON = QString::fromUtf8(body);

    THTTPPostOptions options;
    options.ContentType = IdCardContentType;
    // Direct makes the transport switch off configured and environment proxies alike.
    options.Direct = true;
    options.ForceHTTP11 = true;
    THTTPReply reply;
    try {
        reply = THTTPTransport::Post(fHTTP, options, body, IdCardMaxReplyBytes);
    } catch (const ESOAPDomConvertError&) {
        // cut off at the cap: what came is no reply
        throw Exception(IdCardNoSignatureText);
    }
    // The service reports its own refusals in a 400 reply's body.
    if ((reply.Status >= 200 && reply.Status < 300) || reply.Status == 400)
        aResponse = QString::fromUtf8(reply.Body);
}
