/*
 * Sends one SOAP operation over HTTP and sorts the outcome into a returned message or an
 * exception. Invoke has the codec write the envelope, posts it with the client's settings, then
 * judges the reply in order: a fault inside an XML 500, another failing status, a wrong content
 * type, and last the body itself.
 */
#include "soap/SoapClient.h"

#include "soap/SoapErrors.h"

namespace {

// Drops parameters and case, so "Text/XML; charset=utf-8" compares equal to "text/xml".
QString MediaType(const QString& contentType)
{
    return contentType.section(u';', 0, 0).trimmed().toLower();
}

[[noreturn]] void ThrowStatus(const THTTPReply& reply)
{
    const QString reason = reply.Reason.isEmpty() ? QStringLiteral("HTTP error") : reply.Reason;
    throw ESOAPHTTPException(QStringLiteral("(%1) %2").arg(reply.Status).arg(reason), reply.Status, true);
}

} // namespace

void TSoapClient::SetProxy(const QString& proxy, const QString& user, const QString& password)
{
    FSettings.Proxy = proxy;
    FSettings.ProxyUserName = user;
    FSettings.ProxyPassword = password;
}

soap::TSoapMessage TSoapClient::Invoke(const QString& operation, const QList<TSoapNode>& params,
                                       const QList<TSoapNode>& headers) const
{
    soap::TSoapMessage request;
    request.Namespace = FNamespace;
    request.Operation = operation;
    request.Headers = headers;
    request.Parts = params;
    const QByteArray body = soap::WriteRequest(request);

    // A copy: the settings in force when the call starts are the ones it uses.
    const TTransportSettings settings = FSettings;
    const THTTPReply reply =
        THTTPTransport::Post(settings, soap::SoapAction(FNamespace, operation), body, soap::MaxReplyBytes);

    const bool xml = MediaType(reply.ContentType) == QLatin1String("text/xml");
    if (reply.Status == 500 && xml) {
        // A fault travels in a 500; anything else in a 500 is the status itself.
        try {
            // The result is not used: a fault leaves here as ERemotableException, while a readable
            // reply without one falls through to the status error.
            soap::ReadReply(reply.Body);
        } catch (const ESOAPDomConvertError&) {
            ThrowStatus(reply);
        }
        ThrowStatus(reply);
    }
    // Comes before the content type check, so an HTML page sent with a 404 is reported as the 404.
    if (reply.Status < 200 || reply.Status >= 300)
        ThrowStatus(reply);
    if (!xml)
        throw ESOAPDomConvertError(
            QStringLiteral("Received content of invalid Content-Type setting: %1 - SOAP expects \"text/xml\"")
                .arg(reply.ContentType));
    return soap::ReadReply(reply.Body);
}
