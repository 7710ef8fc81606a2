#pragma once
// The installed cryptographic providers of this platform: the PKCS#11 modules registered
// with p11-kit, reached through p11-kit's proxy module with libp11. Each initialised token
// is one provider; each key pair on it (found by the CKA_ID of its public-key object) is
// one key container.
//
// libp11 is not thread-safe and a PKCS#11 module must not be finalised while another part
// of the process still uses it, so the process keeps one context for its whole life and
// every libp11 call runs under one process-wide lock.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

struct PKCS11_ctx_st;
typedef struct evp_pkey_st EVP_PKEY;

// One key pair of a token.
struct TTokenKeyPair {
    QString KeyLabel;
    QByteArray Id;            // CKA_ID
    QString URI;              // the PKCS#11 URI that opens it again
    QByteArray PublicKeyInfo; // DER SubjectPublicKeyInfo of the public-key object
    QByteArray Certificate;   // DER of the token's certificate with the same CKA_ID, or empty
};

// One initialised token.
struct TTokenProvider {
    QString Label;
    QString Manufacturer;
    QString Model;
    QString Serial;
    bool LoginRequired = false;
    bool SecureLogin = false; // a PIN pad: the PIN is never typed into the program
    QList<TTokenKeyPair> KeyPairs;
};

// The parts of a PKCS#11 URI that name a token and an object (percent-decoded).
struct TPkcs11URI {
    bool Valid = false;
    QString Token, Manufacturer, Model, Serial, Object;
    QByteArray Id;
    bool HasId = false;
};

QString MakePkcs11URI(const TTokenProvider& token, const TTokenKeyPair& key);
TPkcs11URI ParsePkcs11URI(const QString& uri);
// Whether the URI names this token and this key pair.
bool Pkcs11URIMatches(const TPkcs11URI& uri, const TTokenProvider& token, const TTokenKeyPair& key);

// The provider name of a token: its manufacturer and model.
QString TokenProviderName(const TTokenProvider& token);
// Tests: renames the providers (a test token's manufacturer and model are fixed); null
// for the real names.
void SetTokenProviderNamesForTest(std::function<QString(const QString&)> rename);

// Raises ECryptoError with the code (the error texts live with the crypto-service client).
[[noreturn]] void RaiseCryptoError(uint32_t code);

// The system error code of a PKCS#11 return value: a wrong PIN SCARD_W_WRONG_CHV, a
// locked one SCARD_W_CHV_BLOCKED, anything else NTE_FAIL.
uint32_t CryptErrorOfCKR(unsigned long rv);
// The last PKCS#11 return value libp11 put on this thread's OpenSSL error queue (0 when
// none); empties the queue.
unsigned long TakeLastCKR();

class TPkcs11Module {
public:
    // A module at this path; loaded on first use.
    explicit TPkcs11Module(QString modulePath);
    ~TPkcs11Module();
    TPkcs11Module(const TPkcs11Module&) = delete;
    TPkcs11Module& operator=(const TPkcs11Module&) = delete;

    // The process-wide p11-kit proxy module, never unloaded.
    static TPkcs11Module& Shared();
    // The path of the p11-kit proxy module this build was made against.
    static QString ProxyModulePath();

    // Every initialised token, with its key pairs when withKeys is set. No module file, or
    // no slot, gives none; a module that exists but will not load raises ECryptoError
    // (NTE_PROV_DLL_NOT_FOUND). A token whose objects cannot be read is left out.
    QList<TTokenProvider> Tokens(bool withKeys);

    // Runs use with the private key of the key pair the URI names, all under the libp11
    // lock: logs in when the token asks for it (with pin in UTF-8, also an empty one; a
    // PIN pad asks for its own), and afterwards frees the key, logs out (the module keeps
    // a login for the whole process, and would take any PIN after one) and releases the
    // slots, also when use raises. No such key pair: NTE_BAD_KEYSET; a refused login by
    // its PKCS#11 code (CryptErrorOfCKR).
    void WithPrivateKey(const QString& uri, const QString& pin, const std::function<void(EVP_PKEY* key)>& use);

private:
    PKCS11_ctx_st* LoadedContext(); // caller holds the lock

    QString FModulePath;
    PKCS11_ctx_st* FContext = nullptr;
};
