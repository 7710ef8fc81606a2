#pragma once
// A small PKI made with OpenSSL at test time: a root, an intermediate authority and a signer,
// their revocation lists, and detached CMS signatures.
#include "tests/signature/SignatureTestSupport.h"

#include <QDateTime>
#include <QTimeZone>

#include <exception>
#include <functional>
#include <ostream>

namespace sigtest {

struct TRevokedEntry {
    QByteArray Serial;  // content octets
    QDateTime When;
    int Reason = -1;    // no reason-code extension
};

// DER of a revocation list of issuer, signed by key.
QByteArray MakeCrl(EVP_PKEY* key, const QList<TNamePart>& issuer, const QDateTime& thisUpdate,
                   const QDateTime& nextUpdate, const QList<TRevokedEntry>& revoked = {});

struct TSignOptions {
    QDateTime SigningTime;          // invalid: no signed attributes at all
    QList<QByteArray> Certificates; // besides the signer's (DER)
    bool WithSignerCertificate = true;
    bool BreakSignature = false;
};
// A detached CMS SignedData over text, DER.
QByteArray SignDetached(const QByteArray& text, const QByteArray& certificate, EVP_PKEY* key,
                        const TSignOptions& options);
// A SignedData with certificates and no signer.
QByteArray CertificatesOnly(const QList<QByteArray>& certificates);

inline QDateTime Utc(int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC); }

struct TPki {
    TPki(const QString& leafNotBefore = "20260101000000Z", const QString& leafNotAfter = "20271231000000Z");
    TKey RootKey = NewEcKey(), CAKey = NewEcKey(), LeafKey = NewEcKey();
    QList<TNamePart> RootName{{"CN", "Тестовый корневой УЦ"}}, CAName{{"O", "Тестовый УЦ"}}, LeafName{{"CN", "Подписант"}};
    QByteArray Root, CA, Leaf;
    QByteArray LeafSerial{"\x42", 1};
};

} // namespace sigtest

// The text of what the call raised; empty when it raised nothing.
inline QString RaisedText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Texts in failure messages as themselves.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
