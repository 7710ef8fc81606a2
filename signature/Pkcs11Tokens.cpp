/*
 * Lists the tokens and key pairs a PKCS#11 module offers and lends out the private key that a
 * PKCS#11 URI names. Tokens describes each token, joins its public keys to certificates by CKA_ID
 * and gives each pair a URI; WithPrivateKey parses such a URI, reads the tokens afresh until a
 * pair matches, logs in if needed and hands the key to a callback. Both hold LibP11Lock while they
 * use the context that LoadedContext keeps in FContext. Listings hold copies, so they outlive the
 * slots they came from. A refused login is raised as ECryptoError, its code taken from OpenSSL's
 * error queue.
 */
#include "signature/Pkcs11Tokens.h"

#include "signature/Wcrypt2Errors.h"
#include "signature/X509Der.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libp11.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <mutex>

namespace {

constexpr uint32_t KNteProvDllNotFound = 0x8009001E;
constexpr uint32_t KNteBadKeyset = 0x80090016;
constexpr uint32_t KNteFail = 0x80090020;
constexpr uint32_t KScardWWrongChv = 0x8010006B;
constexpr uint32_t KScardWChvBlocked = 0x8010006C;
constexpr unsigned long KCkrPinIncorrect = 0xA0, KCkrPinInvalid = 0xA1, KCkrPinLenRange = 0xA2, KCkrPinLocked = 0xA4;

// libp11 keeps no lock of its own: every call of it in the process goes through this one.
std::mutex& LibP11Lock()
{
    // The mutex is not recursive: code that runs under it, the callback of WithPrivateKey
    // included, must not call Tokens or WithPrivateKey on any module.
    static std::mutex lock;
    return lock;
}

// Null gives an empty string. Listing and signing both read token texts through here, so a URI
// made from trimmed names is later compared with names trimmed the same way.
QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

QByteArray Bytes(const unsigned char* data, size_t size)
{
    return data && size ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)) : QByteArray();
}

// Empty when libp11 gives no key or it cannot be encoded; the pair is listed all the same.
QByteArray PublicKeyInfoOf(PKCS11_KEY* key)
{
    EVP_PKEY* pkey = PKCS11_get_public_key(key);
    if (!pkey)
        return {};
    const QByteArray der = DerOf(pkey, i2d_PUBKEY);
    EVP_PKEY_free(pkey);
    return der;
}

// The key pairs of one token; false when its objects cannot be read.
bool ReadKeyPairs(TTokenProvider& provider, PKCS11_TOKEN* token)
{
    // The key and certificate arrays stay libp11's and are not freed here; what the pair keeps is
    // copied out of them.
    PKCS11_KEY* keys = nullptr;
    unsigned int keyCount = 0;
    if (PKCS11_enumerate_public_keys(token, &keys, &keyCount) != 0)
        return false;
    // A token without public keys is still a provider, just one with no key pairs, and its
    // certificates need not be read.
    if (keyCount == 0)
        return true;
    PKCS11_CERT* certs = nullptr;
    unsigned int certCount = 0;
    if (PKCS11_enumerate_certs(token, &certs, &certCount) != 0)
        return false;
    for (unsigned int i = 0; i < keyCount; ++i) {
        TTokenKeyPair pair;
        pair.KeyLabel = Utf8(keys[i].label);
        pair.Id = Bytes(keys[i].id, keys[i].id_len);
        pair.PublicKeyInfo = PublicKeyInfoOf(&keys[i]);
        // The first certificate with the key's id that also encodes wins; one that gives no DER
        // lets the search go on. A key without an id gets no certificate, since two empty ids
        // would otherwise count as equal.
        for (unsigned int c = 0; c < certCount; ++c)
            if (!pair.Id.isEmpty() && Bytes(certs[c].id, certs[c].id_len) == pair.Id) {
                pair.Certificate = X509Der(certs[c].x509);
                if (!pair.Certificate.isEmpty())
                    break;
            }
        // Built last, because it takes the label and id filled in above. A pair without an id gets
        // a URI that ParsePkcs11URI reports as not valid, so it is listed but cannot be opened.
        pair.URI = MakePkcs11URI(provider, pair);
        provider.KeyPairs.append(pair);
    }
    return true;
}

TTokenProvider DescribeToken(const PKCS11_TOKEN* token)
{
    TTokenProvider provider;
    provider.Label = Utf8(token->label);
    provider.Manufacturer = Utf8(token->manufacturer);
    provider.Model = Utf8(token->model);
    provider.Serial = Utf8(token->serialnr);
    provider.LoginRequired = token->loginRequired;
    provider.SecureLogin = token->secureLogin;
    return provider;
}

// Releases what one signing took, in reverse order, whatever way it ends.
struct TSigningSession {
    // Belongs to the module and is not freed here; the slots need it for their release.
    PKCS11_CTX* Context = nullptr;
    PKCS11_SLOT* Slots = nullptr;
    unsigned int SlotCount = 0;
    // Points into Slots and is set only after a login succeeded, so a refused login is not
    // followed by a logout.
    PKCS11_SLOT* LoggedIn = nullptr;
    EVP_PKEY* Key = nullptr;
    ~TSigningSession()
    {
        // The key goes before the logout and the logout before the slots, as each still depends on
        // the next. Clearing the queue last keeps errors of this signing out of a later call.
        if (Key)
            EVP_PKEY_free(Key);
        if (LoggedIn)
            PKCS11_logout(LoggedIn);
        if (Slots)
            PKCS11_release_all_slots(Context, Slots, SlotCount);
        ERR_clear_error();
    }
};

// Percent-encodes the separators too, so a ";" in a label becomes "%3B" and cannot split the URI
// when it is parsed.
QString Encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

std::function<QString(const QString&)>& ProviderRenamer()
{
    static std::function<QString(const QString&)> rename;
    return rename;
}

} // namespace

QString TokenProviderName(const TTokenProvider& token)
{
    // Trimming drops the joining space when one of the two is empty: no manufacturer and model "X"
    // give "X".
    const QString name = (token.Manufacturer + QLatin1Char(' ') + token.Model).trimmed();
    return ProviderRenamer() ? ProviderRenamer()(name) : name;
}

void SetTokenProviderNamesForTest(std::function<QString(const QString&)> rename)
{
    ProviderRenamer() = std::move(rename);
}

void RaiseCryptoError(uint32_t code)
{
    ECryptoError error(CryptErrorDescription(code));
    error.ErrorCode = code;
    error.ErrorMessage = CryptErrorName(code);
    throw error;
}

// Also takes the 0 that TakeLastCKR returns when the queue held no PKCS#11 code; it ends as
// NTE_FAIL like other unlisted values.
uint32_t CryptErrorOfCKR(unsigned long rv)
{
    switch (rv) {
    case KCkrPinIncorrect:
    case KCkrPinInvalid:
    case KCkrPinLenRange:
        return KScardWWrongChv;
    case KCkrPinLocked:
        return KScardWChvBlocked;
    default:
        return KNteFail;
    }
}

unsigned long TakeLastCKR()
{
    unsigned long rv = 0;
    const int ckrLibrary = ERR_get_CKR_code();
    // ERR_get_error removes the oldest entry first, so the value that remains is the newest one of
    // libp11's CKR library; entries of other libraries are dropped.
    while (const unsigned long e = ERR_get_error())
        if (ERR_GET_LIB(e) == ckrLibrary)
            rv = ERR_GET_REASON(e);
    return rv;
}

QString MakePkcs11URI(const TTokenProvider& token, const TTokenKeyPair& key)
{
    QString id;
    // Each id byte becomes "%" and two upper-case hex digits: 0x0A gives "%0A". The cast keeps
    // bytes from 0x80 up from turning negative.
    for (const char b : key.Id)
        id += QStringLiteral("%%1").arg(uint8_t(b), 2, 16, QLatin1Char('0')).toUpper();
    // All five values go into one arg call. With chained calls an encoded space, "%20", in an
    // earlier value would be taken for a placeholder.
    QString uri = QStringLiteral("pkcs11:model=%1;manufacturer=%2;serial=%3;token=%4;id=%5")
                      .arg(Encoded(token.Model), Encoded(token.Manufacturer), Encoded(token.Serial),
                           Encoded(token.Label), id);
    if (!key.KeyLabel.isEmpty())
        uri += QStringLiteral(";object=") + Encoded(key.KeyLabel);
    return uri;
}

// Reads the path part only and skips attributes it does not know. A part with no "=" or no name
// before it ends the parse with Valid still false, whatever was read until then.
TPkcs11URI ParsePkcs11URI(const QString& text)
{
    TPkcs11URI uri;
    const QString scheme = QStringLiteral("pkcs11:");
    if (!text.startsWith(scheme, Qt::CaseInsensitive))
        return uri;
    QString path = text.mid(scheme.size());
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    if (query >= 0)
        path.truncate(query);
    for (const QString& part : path.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return uri;
        const QString name = part.left(eq).toLower();
        // Decoded to bytes first: the id is binary and stays so, while the texts are UTF-8.
        const QByteArray value = QByteArray::fromPercentEncoding(part.mid(eq + 1).toLatin1());
        if (name == QLatin1String("token"))
            uri.Token = QString::fromUtf8(value);
        else if (name == QLatin1String("manufacturer"))
            uri.Manufacturer = QString::fromUtf8(value);
        else if (name == QLatin1String("model"))
            uri.Model = QString::fromUtf8(value);
        else if (name == QLatin1String("serial"))
            uri.Serial = QString::fromUtf8(value);
        else if (name == QLatin1String("object"))
            uri.Object = QString::fromUtf8(value);
        else if (name == QLatin1String("id")) {
            uri.Id = value;
            uri.HasId = true;
        }
    }
    // A key pair is named by its CKA_ID; a URI without one names no container.
    uri.Valid = uri.HasId && !uri.Id.isEmpty();
    return uri;
}

// The id must be equal; any other part counts only when the URI gives it. "pkcs11:id=%01" thus
// fits every key with id 01 on whatever token, while adding "serial=5" limits it to tokens of that
// serial.
bool Pkcs11URIMatches(const TPkcs11URI& uri, const TTokenProvider& token, const TTokenKeyPair& key)
{
    if (!uri.Valid || uri.Id != key.Id)
        return false;
    const std::pair<const QString&, const QString&> parts[] = {{uri.Token, token.Label},
                                                               {uri.Manufacturer, token.Manufacturer},
                                                               {uri.Model, token.Model},
                                                               {uri.Serial, token.Serial},
                                                               {uri.Object, key.KeyLabel}};
    for (const auto& [wanted, actual] : parts)
        if (!wanted.isEmpty() && wanted != actual)
            return false;
    return true;
}

TPkcs11Module::TPkcs11Module(QString modulePath) : FModulePath(std::move(modulePath)) {}

TPkcs11Module::~TPkcs11Module()
{
    std::lock_guard<std::mutex> guard(LibP11Lock());
    if (FContext) {
        PKCS11_CTX_unload(FContext);
        PKCS11_CTX_free(FContext);
    }
}

TPkcs11Module& TPkcs11Module::Shared()
{
    // Never destroyed: a login thread may still list or sign while the process ends.
    static TPkcs11Module* shared = new TPkcs11Module(ProxyModulePath());
    return *shared;
}

QString TPkcs11Module::ProxyModulePath()
{
    return QStringLiteral(VG_P11_PROXY_MODULE);
}

// Null means there is no module file, which is no error. FContext is set only after a successful
// load, so a failed load or an absent file is tried again on the next call.
PKCS11_CTX* TPkcs11Module::LoadedContext()
{
    if (FContext)
        return FContext;
    if (FModulePath.isEmpty() || !QFileInfo::exists(FModulePath))
        return nullptr;
    PKCS11_CTX* ctx = PKCS11_CTX_new();
    if (!ctx)
        RaiseCryptoError(KNteProvDllNotFound);
    if (PKCS11_CTX_load(ctx, QFile::encodeName(FModulePath).constData()) != 0) {
        PKCS11_CTX_free(ctx);
        RaiseCryptoError(KNteProvDllNotFound);
    }
    FContext = ctx;
    return FContext;
}

QList<TTokenProvider> TPkcs11Module::Tokens(bool withKeys)
{
    std::lock_guard<std::mutex> guard(LibP11Lock());
    QList<TTokenProvider> result;
    PKCS11_CTX* ctx = LoadedContext();
    if (!ctx)
        return result;
    PKCS11_SLOT* slotList = nullptr;
    unsigned int slotCount = 0;
    // Zero slots is reported as a failure too: both mean no provider.
    if (PKCS11_enumerate_slots(ctx, &slotList, &slotCount) != 0)
        return result;
    for (unsigned int i = 0; i < slotCount; ++i) {
        PKCS11_TOKEN* token = slotList[i].token;
        // A slot may be empty or hold a token not yet initialised; neither is a provider.
        if (!token || !token->initialized)
            continue;
        TTokenProvider provider = DescribeToken(token);
        if (withKeys && !ReadKeyPairs(provider, token))
            continue;
        result.append(provider);
    }
    PKCS11_release_all_slots(ctx, slotList, slotCount);
    return result;
}

void TPkcs11Module::WithPrivateKey(const QString& uri, const QString& pin, const std::function<void(EVP_PKEY*)>& use)
{
    // Parsed before the lock is taken, so a malformed URI fails without waiting or loading the
    // module.
    const TPkcs11URI wanted = ParsePkcs11URI(uri);
    if (!wanted.Valid)
        RaiseCryptoError(KNteBadKeyset);
    std::lock_guard<std::mutex> guard(LibP11Lock());
    // Declared after the guard and so destroyed before it: the logout and the release of the slots
    // still run under the lock, also when an exception leaves this method.
    TSigningSession session;
    session.Context = LoadedContext();
    if (!session.Context || PKCS11_enumerate_slots(session.Context, &session.Slots, &session.SlotCount) != 0) {
        // Keeps the destructor from releasing a slot list that was never obtained.
        session.Slots = nullptr;
        RaiseCryptoError(KNteBadKeyset);
    }
    PKCS11_SLOT* slot = nullptr;
    QByteArray id;
    bool needsLogin = false, pinPad = false;
    // Stops at the first slot with a matching pair; tokens whose objects cannot be read are passed
    // over.
    for (unsigned int i = 0; i < session.SlotCount && !slot; ++i) {
        PKCS11_TOKEN* token = session.Slots[i].token;
        if (!token || !token->initialized)
            continue;
        TTokenProvider provider = DescribeToken(token);
        if (!ReadKeyPairs(provider, token))
            continue;
        for (const TTokenKeyPair& key : std::as_const(provider.KeyPairs))
            if (Pkcs11URIMatches(wanted, provider, key)) {
                slot = &session.Slots[i];
                id = key.Id;
                needsLogin = provider.LoginRequired;
                pinPad = provider.SecureLogin;
                break;
            }
    }
    if (!slot)
        RaiseCryptoError(KNteBadKeyset);
    // Reading the tokens may have left errors queued; TakeLastCKR would report one of them if the
    // login failed without queuing its own.
    ERR_clear_error();
    if (needsLogin) {
        const QByteArray utf8 = pin.toUtf8();
        // The 0 asks for a login as ordinary user, not as security officer. The code is taken from
        // the queue before the throw, ahead of the destructor that clears it.
        if (PKCS11_login(slot, 0, pinPad ? nullptr : utf8.constData()) != 0)
            RaiseCryptoError(CryptErrorOfCKR(TakeLastCKR()));
        session.LoggedIn = slot;
    }
    PKCS11_KEY* keys = nullptr;
    unsigned int keyCount = 0;
    // Listed only now, since a token may hide its private keys until the login.
    if (PKCS11_enumerate_keys(slot->token, &keys, &keyCount) != 0)
        RaiseCryptoError(CryptErrorOfCKR(TakeLastCKR()));
    // The match was made on public-key objects, so the private key is found again by the same id.
    for (unsigned int i = 0; i < keyCount && !session.Key; ++i)
        if (keys[i].isPrivate && Bytes(keys[i].id, keys[i].id_len) == id)
            session.Key = PKCS11_get_private_key(&keys[i]);
    if (!session.Key)
        RaiseCryptoError(KNteBadKeyset);
    // The key is freed on return, so the callback must not keep the pointer, and it must read any
    // OpenSSL error itself before the session clears the queue.
    use(session.Key);
}
