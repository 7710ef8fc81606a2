/*
 * Reduces the first non-blank proxy variable to host and port by way of QUrl.
 */
#include "platform/SystemProxy.h"

#include <QUrl>

QString ProxyHostPort(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return {};
    // Without a scheme QUrl would take the host of "host:3128" for one.
    QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    QString host = url.host();
    // QUrl gives an IPv6 host without brackets; the port needs them.
    if (host.contains(u':'))
        host = u'[' + host + u']';
    if (url.port() >= 0)
        return host + u':' + QString::number(url.port());
    return host;
}

QString GetSystemProxy()
{
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.trimmed().isEmpty())
            return ProxyHostPort(value);
    }
    return {};
}
