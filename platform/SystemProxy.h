#pragma once
// The system's proxy as the connection dialog offers it. The old program read the Internet
// settings of the registry; here it is what curl uses when a client sets no proxy: the
// environment's https_proxy (or HTTPS_PROXY), else http_proxy.
#include <QString>

// "host:port" (or "host" when no port is given) of the system's proxy; empty when none.
QString GetSystemProxy();

// "host:port" of a proxy value as the environment holds it ("http://user:pw@host:3128/",
// "host:3128", "[::1]:8080"): scheme, user, password and path are left out, so a password
// in the variable is never shown. Empty for an empty or unreadable value.
QString ProxyHostPort(const QString& value);
