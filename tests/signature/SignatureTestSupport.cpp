/*
 * Builds the keys, certificates, PEM texts and token folders that the signature tests work on.
 * Certificates go from a TCertTemplate through MakeCertificate to DER, which is the form the rest
 * of the code passes around and the other helpers parse again when they need an X509. TTokenWorld
 * redirects the process environment to a temporary folder, and CreateToken then forks a child that
 * inherits this environment and writes the token, so the redirection has to come first.
 * TStandardWorld joins the two: certificates, then the token, then the store files, with Ready
 * true only if the token and the files were all written. StandardWorld hands out one such world
 * for the whole process.
 */
#include "tests/signature/SignatureTestSupport.h"

#include "signature/Pkcs11Tokens.h"

#include <QDir>
#include <QFile>

#include <libp11.h>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace sigtest {

// The shared pointer carries EVP_PKEY_free as its deleter, so a TTokenKey can hold a copy of the
// key and the last holder frees it.
TKey NewKey()
{
    // RSA: libp11 stores no other private key on a token.
    return TKey(EVP_RSA_gen(1024), EVP_PKEY_free);
}

TKey NewEcKey()
{
    return TKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

void AddName(X509_NAME* name, const QList<TNamePart>& parts)
{
    // Each part is appended (-1) as a relative name of its own (0), so the order of the list is
    // the order in the encoded name. MBSTRING_UTF8 tells OpenSSL how the input is encoded; the
    // string type written is OpenSSL's choice for that attribute.
    for (const auto& [field, value] : parts) {
        const QByteArray v = value.toUtf8();
        X509_NAME_add_entry_by_txt(name, field.toLatin1().constData(), MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(v.constData()), int(v.size()), -1, 0);
    }
}

ASN1_INTEGER* NewSerial(const QByteArray& octets)
{
    // The octets are read as an unsigned big-endian number, so a serial is never negative and
    // leading zero octets do not survive: "\x0A" and "\x00\x0A" both give 10.
    BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(octets.constData()), int(octets.size()), nullptr);
    ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(bn, nullptr);
    BN_free(bn);
    return serial;
}

X509* ParseX509(const QByteArray& der)
{
    // d2i_X509 moves the pointer it is given past what it has read, so it gets a local copy and
    // not the array's own pointer.
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    return d2i_X509(nullptr, &p, long(der.size()));
}

QByteArray MakeCertificate(const TCertTemplate& cert, EVP_PKEY* key, EVP_PKEY* signer)
{
    X509* x509 = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that may carry the
    // extensions added below.
    X509_set_version(x509, 2);
    ASN1_INTEGER* serial = NewSerial(cert.Serial);
    // The certificate takes a copy of the serial, so the one made here is freed straight away.
    X509_set_serialNumber(x509, serial);
    ASN1_INTEGER_free(serial);
    ASN1_TIME_set_string(X509_getm_notBefore(x509), cert.NotBefore.toLatin1().constData());
    ASN1_TIME_set_string(X509_getm_notAfter(x509), cert.NotAfter.toLatin1().constData());
    // The name getters return the certificate's own name objects, so AddName edits them in place
    // and there is nothing to set back or free. Subject and issuer both come from the template;
    // the issuer is not taken from signer, so a caller who wants a chain must make the names
    // match.
    AddName(X509_get_subject_name(x509), cert.Subject);
    AddName(X509_get_issuer_name(x509), cert.Issuer);
    X509_set_pubkey(x509, key);
    for (const auto& [oid, value] : cert.Extensions) {
        // The 1 accepts dotted OIDs only, so a short name such as "keyUsage" gives no object here,
        // unlike the field names in AddName.
        ASN1_OBJECT* object = OBJ_txt2obj(oid.toLatin1().constData(), 1);
        ASN1_OCTET_STRING* data = ASN1_OCTET_STRING_new();
        ASN1_OCTET_STRING_set(data, reinterpret_cast<const unsigned char*>(value.constData()), int(value.size()));
        // The extension copies object and data, and X509_add_ext copies the extension in turn, so
        // all three are released on every pass. The 0 marks the extension as not critical.
        X509_EXTENSION* ext = X509_EXTENSION_create_by_OBJ(nullptr, object, 0, data);
        X509_add_ext(x509, ext, -1);
        X509_EXTENSION_free(ext);
        ASN1_OCTET_STRING_free(data);
        ASN1_OBJECT_free(object);
    }
    EVP_PKEY* by = signer ? signer : key;
    // Ed25519 signs without a separate digest.
    X509_sign(x509, by, EVP_PKEY_get_id(by) == EVP_PKEY_ED25519 ? nullptr : EVP_sha256());
    // Encoding comes after X509_sign, because the signature covers every field set above; a field
    // changed later would no longer match it.
    const QByteArray der = DerOf(x509, i2d_X509);
    X509_free(x509);
    return der;
}

TCertTemplate AuthorityTemplate(const QList<TNamePart>& name)
{
    TCertTemplate ca;
    // Subject and issuer are the same name, as a self-signed root needs; MakeCertificate must then
    // be called without a signer, as TSmallPki does.
    ca.Subject = ca.Issuer = name;
    ca.Extensions = {{"2.5.29.19", QByteArray("\x30\x03\x01\x01\xFF", 5)}};   // CA:TRUE
    return ca;
}

// What write puts into a memory BIO.
static QByteArray Written(const std::function<void(BIO*)>& write)
{
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    // BIO_get_mem_data only points into the BIO's own buffer. The bytes are copied into the
    // QByteArray before BIO_free takes that buffer away.
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray bytes(data, size);
    BIO_free(bio);
    return bytes;
}

QByteArray Pem(const QByteArray& der)
{
    X509* x509 = ParseX509(der);
    const QByteArray pem = Written([x509](BIO* bio) { PEM_write_bio_X509(bio, x509); });
    X509_free(x509);
    return pem;
}

QByteArray PublicKeyPem(EVP_PKEY* key)
{
    return Written([key](BIO* bio) { PEM_write_bio_PUBKEY(bio, key); });
}

QByteArray PrivateKeyPem(EVP_PKEY* key)
{
    // With a null cipher the key is written unencrypted, and the passphrase arguments after it are
    // not used.
    return Written([key](BIO* bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
}

TSmallPki::TSmallPki(const QString& caName) : CaName(caName)
{
    // CaKey already exists here, because its member initialiser runs before the constructor body.
    // With no signer passed, the certificate is signed by this same key.
    CaCertificate = MakeCertificate(AuthorityTemplate({{"CN", caName}}), CaKey.get());
}

QByteArray TSmallPki::Issue(const QString& commonName, EVP_PKEY* key, const QByteArray& serial) const
{
    TCertTemplate cert;
    cert.Subject = {{"CN", commonName}};
    // The issuer repeats CaName, which is also the subject of CaCertificate; chain building finds
    // the CA through this match. The validity dates stay at the template's defaults.
    cert.Issuer = {{"CN", CaName}};
    cert.Serial = serial;
    cert.Extensions = {{"2.5.29.15", KeyUsageDer()}};
    return MakeCertificate(cert, key, CaKey.get());
}

QByteArray Utf8StringDer(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    ASN1_UTF8STRING* s = ASN1_UTF8STRING_new();
    ASN1_STRING_set(s, utf8.constData(), int(utf8.size()));
    ASN1_TYPE* type = ASN1_TYPE_new();
    // The ASN1_TYPE takes ownership of the string, so freeing the type below frees both. Freeing
    // the string as well would be a double free.
    ASN1_TYPE_set(type, V_ASN1_UTF8STRING, s);
    // A null output pointer makes i2d_ASN1_TYPE allocate the buffer, which has to go back through
    // OPENSSL_free. The text "A" comes out as 0C 01 41: tag, length, UTF-8 bytes.
    unsigned char* der = nullptr;
    const int size = i2d_ASN1_TYPE(type, &der);
    QByteArray result(reinterpret_cast<const char*>(der), size);
    OPENSSL_free(der);
    ASN1_TYPE_free(type);
    return result;
}

QByteArray KeyUsageDer()
{
    return QByteArray("\x03\x02\x06\xC0", 4);
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    // Missing parent folders are created first, so callers can write into a store folder that does
    // not exist yet. An existing file is replaced, and a short write counts as failure.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

static QString WriteConf(const QString& root, const QString& name)
{
    // For a root /tmp/x and the name "tokens" the tokens live in /tmp/x/tokens and the
    // configuration in /tmp/x/tokens.conf, so several names can share a root without mixing their
    // tokens.
    const QString tokens = root + "/" + name;
    QDir().mkpath(tokens);
    const QString conf = root + "/" + name + ".conf";
    WriteFile(conf, QStringLiteral("directories.tokendir = %1\nobjectstore.backend = file\nlog.level = ERROR\n"
                                   "slots.removable = false\n")
                        .arg(tokens)
                        .toUtf8());
    qputenv("SOFTHSM2_CONF", conf.toUtf8());
    return tokens;
}

TTokenWorld::TTokenWorld()
{
    QDir(FDir.path()).mkpath("config");
    QDir(FDir.path()).mkpath("data");
    Enter();
}

void TTokenWorld::Enter() const
{
    const QString root = FDir.path();
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    // The same configuration is written again on each call, and SOFTHSM2_CONF leaves any folder
    // set by UseEmptyTokenFolder and returns to "tokens". The token files themselves are not
    // touched.
    WriteConf(root, "tokens");
}

QString TTokenWorld::StoreFolder() const
{
    return FDir.path() + "/data/KORX/CertStore/MY";
}

QString TTokenWorld::UseEmptyTokenFolder(const QString& name)
{
    return WriteConf(FDir.path(), name);
}

// In the child: the whole token through libp11, as a user's tools would write it.
static int StoreToken(const QByteArray& label, const QList<TTokenKey>& keys)
{
    // Each failing stage has its own exit code, from 10 for loading the module to 15 for a
    // certificate, which CreateToken passes on in its failure text. Nothing is released on the way
    // out, since the child process ends with the return.
    PKCS11_CTX* ctx = PKCS11_CTX_new();
    if (PKCS11_CTX_load(ctx, QFile::encodeName(TPkcs11Module::ProxyModulePath()).constData()) != 0)
        return 10;
    PKCS11_SLOT* slotList = nullptr;
    unsigned int count = 0;
    if (PKCS11_enumerate_slots(ctx, &slotList, &count) != 0)
        return 11;
    PKCS11_SLOT* slot = nullptr;
    // Takes the first slot whose token is present but not initialised. Tokens already written are
    // passed over, so a second CreateToken cannot overwrite the first one.
    for (unsigned int i = 0; i < count && !slot; ++i)
        if (slotList[i].token && !slotList[i].token->initialized)
            slot = &slotList[i];
    if (!slot)
        return 12;
    // The label goes to the module as it is: blank-padded to its 32 bytes.
    QByteArray padded = label;
    // The padding counts bytes, not characters: "Токен Иванова" is 25 bytes in UTF-8 and gets 7
    // blanks. The maximum with 0 keeps the count from going negative for a longer label.
    padded.append(QByteArray(std::max<qsizetype>(0, 32 - padded.size()), ' '));
    // The order is fixed by PKCS#11: the security officer's login is needed to set the user PIN,
    // and the user's own login to store private objects. The chain stops at the first step that
    // fails.
    if (PKCS11_init_token(slot->token, "5678", padded.constData()) != 0 || PKCS11_open_session(slot, 1) != 0 ||
        PKCS11_login(slot, 1, "5678") != 0 || PKCS11_init_pin(slot->token, UserPin) != 0 ||
        PKCS11_logout(slot) != 0 || PKCS11_login(slot, 0, UserPin) != 0)
        return 13;
    for (const TTokenKey& k : keys) {
        // The label and id are copied because libp11 takes non-const pointers. The private key,
        // public key and certificate all get the same id, which is what ties them together on the
        // token.
        QByteArray keyLabel = k.Label.toUtf8();
        QByteArray id = k.Id;
        auto* idBytes = reinterpret_cast<unsigned char*>(id.data());
        if (PKCS11_store_private_key(slot->token, k.Key.get(), keyLabel.data(), idBytes, size_t(id.size())) != 0 ||
            PKCS11_store_public_key(slot->token, k.Key.get(), keyLabel.data(), idBytes, size_t(id.size())) != 0)
            return 14;
        if (!k.Certificate.isEmpty()) {
            X509* x509 = ParseX509(k.Certificate);
            if (!x509 || PKCS11_store_certificate(slot->token, x509, keyLabel.data(), idBytes, size_t(id.size()),
                                                  nullptr) != 0)
                return 15;
        }
    }
    return 0;
}

bool TTokenWorld::CreateToken(const QString& label, const QList<TTokenKey>& keys, QString& failure)
{
    // The child leaves through _exit, so it runs none of the exit handlers or static destructors
    // it inherited from the test process.
    const pid_t child = fork();
    if (child == 0)
        _exit(StoreToken(label.toUtf8(), keys));
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        failure = "fork failed";
        return false;
    }
    // A child killed by a signal counts as failure too. The text shows the raw wait status, which
    // on Linux holds the exit code in its second byte: code 12 (no free slot) appears as 3072.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failure = QStringLiteral("token creation failed, status %1").arg(status);
        return false;
    }
    return true;
}

TStandardWorld::TStandardWorld()
{
    // No signer is passed, so each certificate is signed by its own key although the template's
    // issuer stays "Test CA".
    auto cert = [](const QString& cn, const QByteArray& serial, EVP_PKEY* key) {
        TCertTemplate cert;
        cert.Subject = {{"CN", cn}};
        cert.Serial = serial;
        return MakeCertificate(cert, key);
    };
    CertAOnToken = cert("Владелец А", "\x0A", A.get());
    // Same key as CertAOnToken but another serial and name, so a test can tell which of the two
    // copies it was given.
    CertAInStore = cert("Владелец А (копия)", "\x1A", A.get());
    CertB = cert("Владелец Б", "\x0B", B.get());
    CertD = cert("Владелец Д", "\x0D", D.get());
    Ready = Folders.CreateToken(TokenLabel,
                                {{"ключ A", "\x0A", A, CertAOnToken}, {"ключ B", "\x0B", B, {}}, {"ключ C", "\x0C", C, {}}},
                                Failure);
    const QString my = Folders.StoreFolder();
    // The && chain writes the store files only once the token exists. The two decoys, notes.txt
    // and junk.cer, count towards Ready as well, since tests on what the store skips need them
    // there.
    Ready = Ready && WriteFile(my + "/a.cer", CertAInStore) && WriteFile(my + "/b.pem", Pem(CertB)) &&
            WriteFile(my + "/d.crt", CertD) && WriteFile(my + "/notes.txt", Pem(CertD)) &&
            WriteFile(my + "/junk.cer", "not a certificate");
}

TStandardWorld& StandardWorld()
{
    // As the object is never deleted, its QTemporaryDir does not remove the folder at exit, and
    // the environment variables keep pointing at something that exists.
    static TStandardWorld* world = new TStandardWorld; // kept: the process's tokens stay as written
    world->Folders.Enter();
    return *world;
}

} // namespace sigtest
