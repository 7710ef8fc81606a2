#pragma once
// Certificates made with OpenSSL at test time, and a SoftHSM2 token world written before
// the process first lists its tokens.
#include "signature/X509Der.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <utility>

namespace sigtest {

struct TPKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using TKey = std::shared_ptr<EVP_PKEY>;
TKey NewKey();
TKey NewEcKey(); // P-256

// A name attribute given by OID (or OpenSSL short name) and its UTF-8 value.
using TNamePart = std::pair<QString, QString>;

struct TCertTemplate {
    QList<TNamePart> Subject{{"CN", "Test"}};
    QList<TNamePart> Issuer{{"CN", "Test CA"}};
    QByteArray Serial{"\x01", 1};   // content octets, most significant first
    QString NotBefore = "20260101083000Z"; // GeneralizedTime
    QString NotAfter = "20271231235959Z";
    // Extensions: OID and the DER of the value (the content of the extnValue OCTET STRING).
    QList<std::pair<QString, QByteArray>> Extensions;
};

// DER of a certificate of key, signed by signer (the key itself when null).
QByteArray MakeCertificate(const TCertTemplate& cert, EVP_PKEY* key, EVP_PKEY* signer = nullptr);
// A self-issued authority named name, with basicConstraints CA:TRUE.
TCertTemplate AuthorityTemplate(const QList<TNamePart>& name);

// The OpenSSL pieces the certificate, list and message makers share, besides DerOf.
void AddName(X509_NAME* name, const QList<TNamePart>& parts);
ASN1_INTEGER* NewSerial(const QByteArray& octets);   // content octets; the caller frees it
X509* ParseX509(const QByteArray& der);               // null for no certificate; the caller frees it
QByteArray Pem(const QByteArray& der);
QByteArray PublicKeyPem(EVP_PKEY* key);
QByteArray PrivateKeyPem(EVP_PKEY* key);

// A certification authority made at test time that issues end certificates.
struct TSmallPki {
    explicit TSmallPki(const QString& caName = QStringLiteral("Test CA"));
    // DER of a certificate for key, issued by the CA, usable for signing.
    QByteArray Issue(const QString& commonName, EVP_PKEY* key, const QByteArray& serial) const;
    QString CaName;
    TKey CaKey = NewKey();
    QByteArray CaCertificate;   // DER
};
// DER of a UTF8String / of a key-usage BIT STRING.
QByteArray Utf8StringDer(const QString& text);
QByteArray KeyUsageDer(); // digitalSignature, nonRepudiation

bool WriteFile(const QString& path, const QByteArray& content);

// One key pair to put on the token.
struct TTokenKey {
    QString Label;
    QByteArray Id;
    TKey Key;
    QByteArray Certificate; // DER stored on the token with the same id; empty for none
};

// Points SOFTHSM2_CONF, HOME and the XDG folders at a temporary folder, for the rest of the
// process. Token creation runs in a child process through the p11-kit proxy, so this
// process's own PKCS#11 context first sees the tokens as they are written.
class TTokenWorld {
public:
    TTokenWorld();
    // Points HOME and the XDG folders here again (the token configuration counts only
    // before the process first lists its tokens).
    void Enter() const;
    QString Root() const { return FDir.path(); }
    QString StoreFolder() const; // the personal store "MY"
    // Writes a softhsm2.conf over an empty token folder of its own and points SOFTHSM2_CONF at it.
    QString UseEmptyTokenFolder(const QString& name);
    // Initialises the free token with this label and stores the keys; false with a text on failure.
    bool CreateToken(const QString& label, const QList<TTokenKey>& keys, QString& failure);

private:
    QTemporaryDir FDir;
};

inline const char* const UserPin = "1234";

// The token world most tests share: token TokenLabel with key A (its certificate on the
// token, another certificate of the same key in the personal store), B (certificate only
// in the store) and C (none); the store also holds D's certificate, whose key is nowhere,
// a PEM copy of it under a name the store does not read, and a file that is no certificate.
inline const QString TokenLabel = QStringLiteral("Токен Иванова");

struct TStandardWorld {
    TStandardWorld();
    TTokenWorld Folders;
    TKey A = NewKey(), B = NewKey(), C = NewKey(), D = NewKey();
    QByteArray CertAOnToken, CertAInStore, CertB, CertD;
    QString Failure;
    bool Ready = false;
};
// Made once per process, before its first listing; entered again on every call.
TStandardWorld& StandardWorld();

} // namespace sigtest
