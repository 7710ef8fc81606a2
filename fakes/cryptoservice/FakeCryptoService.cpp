/*
 * Plays a signing service on the loopback interface: it makes a small CA with two signers and
 * answers framed XML requests with real certificates and CMS signatures. Start opens the listening
 * socket and a wake pipe, then Serve runs on one thread and passes each accepted connection to
 * HandleConnection, which reads one request, records it and sends one reply. The reply comes from
 * Answer unless a queued script replaces or distorts it. FLock guards the scripts, the recorded
 * requests and the settings that the service thread shares with its callers. Stop writes to the
 * pipe, joins the thread and closes the descriptors.
 */
#include "fakes/cryptoservice/FakeCryptoService.h"

#include "fakes/common/FakeCms.h"

#include <QCryptographicHash>
#include <QXmlStreamWriter>

#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <pugixml.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakecs {

namespace {

// First byte of a reply that carries an error document; successful replies repeat the request's
// code instead.
constexpr uint8_t KErrorCode = 0x60;
// The fake reads at most this much of a request; larger ones are closed unanswered.
constexpr uint32_t KMaxRequest = 512u * 1024 * 1024;

// These deleters let unique_ptr own OpenSSL objects, so the early returns below need no cleanup of
// their own.
struct TKeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct TX509Free { void operator()(X509* x) const { X509_free(x); } };
struct TBioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct TCmsFree { void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); } };
struct TStoreFree { void operator()(X509_STORE* s) const { X509_STORE_free(s); } };
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TCert = std::unique_ptr<X509, TX509Free>;
using TBio = std::unique_ptr<BIO, TBioFree>;
using TCms = std::unique_ptr<CMS_ContentInfo, TCmsFree>;
using TStore = std::unique_ptr<X509_STORE, TStoreFree>;

// An absent identifier gives an empty string, which UseIdentity relies on to choose another name
// for the certificate.
QString Hex(const ASN1_OCTET_STRING* s)
{
    if (!s)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                                          ASN1_STRING_length(s)).toHex().toUpper());
}

// An empty value adds no entry at all, so a signer without an organization has no O in its subject
// rather than a blank one.
void AddName(X509_NAME* name, const char* field, const QString& value)
{
    if (!value.isEmpty()) {
        const QByteArray v = value.toUtf8();
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(v.constData()),
                                   -1, -1, 0);
    }
}

// Builds the extension from OpenSSL's configuration syntax. The context supplies the certificates
// that values such as "hash" and "keyid" are computed from; a value OpenSSL cannot turn into an
// extension is skipped.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
        // X509_add_ext stores a copy, so the extension made here still has to be freed.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// A certificate with its private key. Key stays null for a CA taken by UseIdentity, which receives
// only the certificate.
struct TKeyPair {
    TKey Key;
    TCert Cert;
};

// issuer null: self-signed (the CA).
TKeyPair MakeCertificate(const QString& cn, const QString& org, const TKeyPair* issuer, long serial)
{
    TKeyPair p;
    p.Key.reset(EVP_EC_gen("P-256"));
    p.Cert.reset(X509_new());
    X509* x = p.Cert.get();
    // Version numbers count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Validity starts a day in the past, so a certificate made just now is already valid even if
    // clocks differ a little.
    X509_gmtime_adj(X509_getm_notBefore(x), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 365L * 24 * 3600);
    X509_set_pubkey(x, p.Key.get());
    X509_NAME* name = X509_get_subject_name(x);
    AddName(name, "C", QStringLiteral("BY"));
    AddName(name, "O", org);
    AddName(name, "CN", cn);
    // For the CA the issuer is the certificate itself, so its subject must be filled in before it
    // is copied as the issuer name.
    X509* issuerCert = issuer ? issuer->Cert.get() : x;
    X509_set_issuer_name(x, X509_get_subject_name(issuerCert));
    // "hash" digests the public key, so the key must be set by now. The identifier made here later
    // becomes the identity's Id.
    AddExtension(x, issuerCert, NID_subject_key_identifier, "hash");
    if (issuer) {
        // "keyid" copies the issuer's subject key identifier, which the CA already has because it
        // is made first.
        AddExtension(x, issuerCert, NID_authority_key_identifier, "keyid");
        AddExtension(x, issuerCert, NID_key_usage, "critical,digitalSignature,nonRepudiation");
    } else {
        AddExtension(x, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(x, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signing comes last because the signature covers all the fields and extensions set above; a
    // later change would invalidate it.
    X509_sign(x, issuer ? issuer->Key.get() : p.Key.get(), EVP_sha256());
    return p;
}

// Gives the time as UTC in ISO form, or an empty string for a null or unreadable time.
QString TimeText(const ASN1_TIME* t)
{
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    char buf[80];
    // tm counts years from 1900 and months from 0: tm_year 125 and tm_mon 0 are written as
    // 2025-01.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return QString::fromLatin1(buf);
}

// Writes one Attribute element per name entry, in the certificate's order, so a field that occurs
// twice appears twice.
void WriteName(QXmlStreamWriter& w, const char* element, const X509_NAME* name)
{
    w.writeStartElement(QString::fromLatin1(element));
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
        char oid[80];
        OBJ_obj2txt(oid, sizeof oid, X509_NAME_ENTRY_get_object(e), 1);
        unsigned char* utf8 = nullptr;
        const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(e));
        w.writeStartElement(QStringLiteral("Attribute"));
        w.writeAttribute(QStringLiteral("Oid"), QString::fromLatin1(oid));
        // A failed conversion returns a negative length and leaves utf8 null; the attribute is
        // then written empty, and freeing null does nothing.
        w.writeCharacters(n > 0 ? QString::fromUtf8(reinterpret_cast<const char*>(utf8), n) : QString());
        w.writeEndElement();
        OPENSSL_free(utf8);
    }
    w.writeEndElement();
}

void WriteExtension(QXmlStreamWriter& w, const char* oid, const QString& text)
{
    w.writeStartElement(QStringLiteral("Extension"));
    w.writeAttribute(QStringLiteral("Oid"), QString::fromLatin1(oid));
    w.writeCharacters(text);
    w.writeEndElement();
}

// Describes a certificate in the reply's XML. The private helpers above supply empty texts for
// missing parts, so the element structure stays the same for every certificate.
void WriteCertificate(QXmlStreamWriter& w, X509* x)
{
    w.writeStartElement(QStringLiteral("Certificate"));
    w.writeStartElement(QStringLiteral("CertificateValidity"));
    w.writeTextElement(QStringLiteral("NotBefore"), TimeText(X509_get0_notBefore(x)));
    w.writeTextElement(QStringLiteral("NotAfter"), TimeText(X509_get0_notAfter(x)));
    w.writeEndElement();
    WriteName(w, "Subject", X509_get_subject_name(x));
    WriteName(w, "Issuer", X509_get_issuer_name(x));
    w.writeStartElement(QStringLiteral("Extensions"));
    WriteExtension(w, "2.5.29.14", Hex(X509_get0_subject_key_id(x)));
    WriteExtension(w, "2.5.29.35", Hex(X509_get0_authority_key_id(x)));
    // This text is fixed and not read from the certificate; it matches the key usage
    // MakeCertificate gives a signer.
    WriteExtension(w, "2.5.29.15", QStringLiteral("digitalSignature, nonRepudiation"));
    w.writeEndElement();
    unsigned char* der = nullptr;
    // Encodes the whole SubjectPublicKeyInfo structure, algorithm included, not just the bare key
    // bits.
    const int n = i2d_PUBKEY(X509_get0_pubkey(x), &der);
    w.writeStartElement(QStringLiteral("SubjectPublicKeyInfo"));
    w.writeTextElement(QStringLiteral("PublicKey"),
                       QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(der), std::max(n, 0)).toHex()));
    w.writeEndElement();
    OPENSSL_free(der);
    w.writeEndElement();
}

QByteArray Der(X509* x)
{
    unsigned char* der = nullptr;
    const int n = i2d_X509(x, &der);
    // A failed encoding returns a negative length, which max turns into an empty array.
    QByteArray result(reinterpret_cast<const char*>(der), std::max(n, 0));
    OPENSSL_free(der);
    return result;
}

// Writes one reply document; body writes the root's children.
template <typename F>
QByteArray Response(const QString& type, F body)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("OperationResponse"));
    w.writeAttribute(QStringLiteral("Type"), type);
    // body runs while the root is open, so whatever it writes becomes the root's content; it must
    // close each element it starts.
    body(w);
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

QByteArray ErrorDocument(const QString& text)
{
    return Response(QStringLiteral("errorReport"),
                    [&](QXmlStreamWriter& w) { w.writeTextElement(QStringLiteral("Error"), text); });
}

// A closed or broken connection also counts as readable, and the recv that follows then reports
// it. A signal restarts the wait with the full time.
bool WaitReadable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    while ((r = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    return r > 0;
}

// Fills the buffer from as many pieces as the peer sends. The 10 second limit applies to each
// wait, not to the whole read; a count of 0 succeeds at once, which is how an empty body passes.
bool ReadExactly(int fd, char* into, int64_t count)
{
    int64_t got = 0;
    while (got < count) {
        if (!WaitReadable(fd, 10000))
            return false;
        const ssize_t n = ::recv(fd, into + got, static_cast<size_t>(count - got), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that the peer closed before the promised bytes came, so a partial read is a
        // failure too.
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

bool SendAll(int fd, const char* data, int64_t size)
{
    int64_t sent = 0;
    while (sent < size) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a vanished peer
        // an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, data + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

// Sets only the document; HandleConnection recognises its type and puts KErrorCode in the frame.
TReplyScript TReplyScript::ErrorReport(const QString& text)
{
    TReplyScript s;
    s.Xml = ErrorDocument(text);
    return s;
}

// Keeps the OpenSSL objects behind the class: the CA, the signers it lists and the settings that
// Answer consults.
struct TFakeCryptoService::TImpl {
    TKeyPair Ca;
    struct TEntry {
        TIdentity Identity;
        TKeyPair Pair;
    };
    std::vector<TEntry> Entries;
    // More than there are entries, so the enumeration lists all of them until SetListedCount
    // lowers the number.
    int ListedCount = 1000;
    bool IapWithPublicKey = false;

    // The pointer leads into Entries and is good only until that vector changes.
    const TEntry* Find(const QString& id) const
    {
        for (const TEntry& e : Entries)
            if (e.Identity.Id == id)
                return &e;
        return nullptr;
    }

    // The store takes its own reference to the CA certificate, so destroying the store leaves Ca
    // intact. It is built per call, so it follows a CA replaced by UseIdentity.
    TStore Store() const
    {
        TStore store(X509_STORE_new());
        X509_STORE_add_cert(store.get(), Ca.Cert.get());
        return store;
    }
};

TFakeCryptoService::TFakeCryptoService() : F(std::make_unique<TImpl>())
{
    // The CA has to exist before the signers, since its key signs them and its name and key
    // identifier go into their certificates.
    F->Ca = MakeCertificate(QStringLiteral("Тестовый УЦ"), QStringLiteral("Тестовый удостоверяющий центр"), nullptr, 1);
    auto add = [&](const QString& cn, const QString& org, const QString& password, long serial) {
        TImpl::TEntry e;
        e.Pair = MakeCertificate(cn, org, &F->Ca, serial);
        // The Id clients send as CertificateId is the key identifier in upper-case hex: a SHA-1
        // digest of 20 bytes gives 40 digits.
        e.Identity.Id = Hex(X509_get0_subject_key_id(e.Pair.Cert.get()));
        e.Identity.Password = password;
        e.Identity.CommonName = cn;
        e.Identity.Organization = org;
        e.Identity.CertificateDer = Der(e.Pair.Cert.get());
        F->Entries.push_back(std::move(e));
    };
    add(QStringLiteral("Иванов Иван"), QStringLiteral("ООО Лесоруб"), QStringLiteral("1234"), 2);
    add(QStringLiteral("Петров Пётр"), QString(), QStringLiteral("pass"), 3);
}

// The thread uses this object's members, so it must be joined before they are destroyed.
TFakeCryptoService::~TFakeCryptoService()
{
    Stop();
}

// Port 0 asks for a free port. A running service is stopped first, so calling Start again restarts
// it; queued scripts and recorded requests stay.
int TFakeCryptoService::Start(int port)
{
    Stop();
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListen < 0)
        return -1;
    const int one = 1;
    ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(FListen, 16) != 0 ||
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe2(FWake, O_CLOEXEC) != 0) {
        // The thread has not started yet, so Stop merely closes the descriptors opened so far.
        Stop();
        return -1;
    }
    FPort = ntohs(addr.sin_port);
    // Started last, because Serve reads the listening socket and the wake pipe without a lock.
    FThread = std::thread([this] { Serve(); });
    return FPort;
}

// May be called repeatedly: closed descriptors become -1 and are skipped the next time. The thread
// is joined before closing, or it could poll a number that has since been reused.
void TFakeCryptoService::Stop()
{
    if (FWake[1] >= 0)
        (void)!::write(FWake[1], "x", 1);
    if (FThread.joinable())
        FThread.join();
    for (int* fd : {&FListen, &FWake[0], &FWake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    FPort = -1;
}

QList<TIdentity> TFakeCryptoService::Identities() const
{
    QList<TIdentity> list;
    for (const TImpl::TEntry& e : F->Entries)
        list.append(e.Identity);
    return list;
}

// Takes effect from the next enumeration answered; the lock keeps the change from falling in the
// middle of a reply.
void TFakeCryptoService::SetListedCount(int count)
{
    std::lock_guard lock(FLock);
    F->ListedCount = count;
}

void TFakeCryptoService::SetIapWithPublicKey(bool value)
{
    std::lock_guard lock(FLock);
    F->IapWithPublicKey = value;
}

// Scripts queue up in order, and each accepted connection uses one; with none left, the reply is
// the normal one.
void TFakeCryptoService::ScriptNext(TReplyScript script)
{
    std::lock_guard lock(FLock);
    FScripts.push_back(std::move(script));
}

// Returns a copy, so the caller can go through it while the thread records more requests.
QList<TRecordedRequest> TFakeCryptoService::Requests() const
{
    std::lock_guard lock(FLock);
    return FRequests;
}

void TFakeCryptoService::ClearRequests()
{
    std::lock_guard lock(FLock);
    FRequests.clear();
}

// Handles connections one after another; a second client waits in the listen queue until the first
// is finished.
void TFakeCryptoService::Serve()
{
    for (;;) {
        pollfd p[2] = {{FListen, POLLIN, 0}, {FWake[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the listening socket, so a stop wins over a waiting client. The byte is
        // not read out of the pipe, so later waits on it end at once as well.
        if (p[1].revents)
            return;
        if (p[0].revents & POLLIN) {
            const int s = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (s >= 0) {
                // Counted before any script acts, so connections closed without being read are
                // included.
                ++FConnections;
                HandleConnection(s);
                ::close(s);
            }
        }
    }
}

// Carries one exchange: a code byte, a four-byte length and an XML body in, and a frame of the
// same form out. Serve closes the socket afterwards, so the early returns here need not do so.
void TFakeCryptoService::HandleConnection(int socket)
{
    TReplyScript script;
    {
        std::lock_guard lock(FLock);
        if (!FScripts.empty()) {
            // Taken before the request is read, so a connection that breaks off early still uses
            // up its script.
            script = std::move(FScripts.front());
            FScripts.pop_front();
        }
    }
    if (script.Action == TReplyScript::TAction::CloseWithoutRead)
        return;

    TRecordedRequest request;
    char head[5];
    if (!ReadExactly(socket, head, 5))
        return;
    // The length is little-endian: the bytes 02 01 00 00 mean 2 + 256 = 258. Going through uint8_t
    // keeps bytes above 0x7F from being sign-extended.
    const uint32_t n = uint32_t(uint8_t(head[1])) | uint32_t(uint8_t(head[2])) << 8 |
                       uint32_t(uint8_t(head[3])) << 16 | uint32_t(uint8_t(head[4])) << 24;
    if (n > KMaxRequest)
        return;
    request.Code = uint8_t(head[0]);
    request.Xml.resize(n);
    if (!ReadExactly(socket, request.Xml.data(), n))
        return;
    request.Frame = QByteArray(head, 5) + request.Xml;
    pugi::xml_document doc;
    // A body that is not well-formed is still recorded, with an empty Type and no children, and
    // Answer then replies with an error.
    if (doc.load_buffer(request.Xml.constData(), request.Xml.size(), pugi::parse_default, pugi::encoding_utf8)) {
        const pugi::xml_node root = doc.document_element();
        request.Type = QString::fromUtf8(root.attribute("Type").value());
        for (pugi::xml_node c : root.children()) {
            const QString name = QString::fromUtf8(c.name());
            request.ChildNames.append(name);
            // With repeated names the first value is kept, while ChildNames lists every occurrence
            // in order.
            if (!request.Children.contains(name))
                request.Children.insert(name, QString::fromUtf8(c.text().get()));
        }
    }
    {
        // Recorded before the reply goes out, so a client that has its answer can count on finding
        // the request here.
        std::lock_guard lock(FLock);
        FRequests.append(request);
    }
    if (script.Action == TReplyScript::TAction::CloseWithoutReply)
        return;

    QByteArray frame;
    // Raw sends the script's bytes without a header, which allows frames that the fields below
    // cannot express.
    if (script.Raw) {
        frame = script.Xml;
    } else {
        uint8_t code = request.Code;
        QByteArray xml = script.Xml;
        // Without a scripted document Answer does the work and may change code; a scripted error
        // report gets the error code here, to look like a real one.
        if (xml.isEmpty())
            xml = Answer(request, code);
        else if (xml.contains("\"errorReport\""))
            code = KErrorCode;
        // An explicit script code goes last and overrides both choices above.
        if (script.Code >= 0)
            code = uint8_t(script.Code);
        // A declared length may differ from the body actually sent, so a script can promise more
        // or fewer bytes than follow.
        const auto length = static_cast<uint32_t>(script.DeclaredLength >= 0 ? script.DeclaredLength : xml.size());
        frame.append(char(code));
        for (int i = 0; i < 4; ++i)
            frame.append(char((length >> (8 * i)) & 0xFF));
        frame.append(xml);
    }
    // Counts header bytes too: DropAfter 3 leaves the code and two of the four length bytes.
    if (script.DropAfter >= 0 && script.DropAfter < frame.size())
        frame.truncate(script.DropAfter);

    // Waits end early when the service is stopped.
    auto pause = [&](int ms) { return ms <= 0 || !WaitReadable(FWake[0], ms); };
    if (!pause(script.DelayMs))
        return;
    // Without a chunk size the whole frame goes at once. A 10-byte frame with ChunkSize 4 is sent
    // as 4, 4 and 2 bytes, with the gap before the second and third.
    const int64_t chunk = script.ChunkSize > 0 ? script.ChunkSize : frame.size();
    for (int64_t at = 0; at < frame.size(); at += chunk) {
        if (at > 0 && !pause(script.ChunkGapMs))
            return;
        if (!SendAll(socket, frame.constData() + at, std::min<int64_t>(chunk, frame.size() - at)))
            return;
    }
    ::shutdown(socket, SHUT_WR);
    // Let the client read everything before the socket goes.
    char sink[256];
    // Ends when the client closes or stays silent for 2 seconds. Closing with unread input could
    // reset the connection and cost the client the end of the reply.
    while (WaitReadable(socket, 2000) && ::recv(socket, sink, sizeof sink, 0) > 0) {
    }
}

// Picks the operation by the root's Type attribute and does it with the current identities. It
// takes FLock itself, so HandleConnection calls it after releasing the lock.
QByteArray TFakeCryptoService::Answer(const TRecordedRequest& request, uint8_t& code)
{
    code = request.Code;
    // Sets the error code along with the document, so that the frame's first byte and its body
    // agree.
    auto error = [&](const QString& text) {
        code = KErrorCode;
        return ErrorDocument(text);
    };
    std::lock_guard lock(FLock);
    if (request.Type == QLatin1String("privateKeysEnumeration")) {
        const int count = std::min<int>(F->ListedCount, int(F->Entries.size()));
        return Response(request.Type, [&](QXmlStreamWriter& w) {
            w.writeStartElement(QStringLiteral("Certificates"));
            w.writeAttribute(QStringLiteral("ValidAmount"), QString::number(count));
            for (int i = 0; i < count; ++i)
                WriteCertificate(w, F->Entries[size_t(i)].Pair.Cert.get());
            w.writeEndElement();
        });
    }
    if (request.Type == QLatin1String("sign")) {
        const TImpl::TEntry* e = F->Find(request.Children.value(QStringLiteral("CertificateId")));
        if (!e)
            return error(QStringLiteral("Сертификат не найден"));
        if (request.Children.value(QStringLiteral("Password")) != e->Identity.Password)
            return error(QStringLiteral("Неверный пароль"));
        // fromBase64 skips characters outside its alphabet by default, so line breaks in the
        // content do no harm.
        const QByteArray content = QByteArray::fromBase64(request.Children.value(QStringLiteral("Content")).toLatin1());
        const QByteArray signature = fake::SignDetachedCms(e->Pair.Cert.get(), e->Pair.Key.get(), nullptr, content).toBase64();
        if (signature.isEmpty())
            return error(QStringLiteral("Не удалось подписать данные"));
        return Response(request.Type, [&](QXmlStreamWriter& w) {
            WriteCertificate(w, e->Pair.Cert.get());
            w.writeTextElement(QStringLiteral("Signature"), QString::fromLatin1(signature));
        });
    }
    if (request.Type == QLatin1String("verify")) {
        const QByteArray content = QByteArray::fromBase64(request.Children.value(QStringLiteral("Content")).toLatin1());
        const QByteArray der = QByteArray::fromBase64(request.Children.value(QStringLiteral("Signature")).toLatin1());
        const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
        TCms cms(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
        // get1 returns a new stack with its own references, which must be freed on each way out.
        // signer points into it without a reference of its own.
        STACK_OF(X509)* certs = cms ? CMS_get1_certs(cms.get()) : nullptr;
        X509* signer = certs && sk_X509_num(certs) > 0 ? sk_X509_value(certs, 0) : nullptr;
        if (!signer) {
            sk_X509_pop_free(certs, X509_free);
            return error(QStringLiteral("Подпись не распознана"));
        }
        TBio in(BIO_new_mem_buf(content.constData(), int(content.size())));
        // The certificate check is switched off here and made separately below. A good signature
        // by a certificate of another CA thus gives SignatureValid yes and CertificateValid no.
        const bool signatureValid =
            CMS_verify(cms.get(), nullptr, nullptr, in.get(), nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1;
        TStore store = F->Store();
        X509_STORE_CTX* ctx = X509_STORE_CTX_new();
        // The store holds only the fake's CA, so a signer passes if its certificate chains to that
        // CA and is valid now.
        X509_STORE_CTX_init(ctx, store.get(), signer, nullptr);
        const bool certificateValid = X509_verify_cert(ctx) == 1;
        X509_STORE_CTX_free(ctx);
        QString signingTime;
        if (STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get())) {
            CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, 0);
            // The search starts from -1, before the first attribute; a signature without a signing
            // time leaves the text empty.
            const int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
            if (X509_ATTRIBUTE* a = at >= 0 ? CMS_signed_get_attr(si, at) : nullptr)
                if (ASN1_TYPE* t = X509_ATTRIBUTE_get0_type(a, 0))
                    if (t->type == V_ASN1_UTCTIME || t->type == V_ASN1_GENERALIZEDTIME)
                        signingTime = TimeText(t->value.utctime);
        }
        QByteArray xml = Response(request.Type, [&](QXmlStreamWriter& w) {
            WriteCertificate(w, signer);
            w.writeTextElement(QStringLiteral("CertificateValid"), certificateValid ? QStringLiteral("yes") : QStringLiteral("no"));
            w.writeTextElement(QStringLiteral("CertificateValidDescription"),
                               certificateValid ? QString() : QStringLiteral("Сертификат не прошел проверку"));
            w.writeTextElement(QStringLiteral("SignatureValid"), signatureValid ? QStringLiteral("yes") : QStringLiteral("no"));
            w.writeTextElement(QStringLiteral("SignatureValidDescription"),
                               signatureValid ? QString() : QStringLiteral("Подпись не верна"));
            w.writeTextElement(QStringLiteral("SigningTime"), signingTime);
        });
        // Only now may the stack go, since the reply above still read the signer from it.
        sk_X509_pop_free(certs, X509_free);
        return xml;
    }
    if (request.Type == QLatin1String("envelopSubscriber")) {
        const TImpl::TEntry* e = F->Find(request.Children.value(QStringLiteral("CertificateId")));
        if (!e)
            return error(QStringLiteral("Сертификат не найден"));
        if (request.Children.value(QStringLiteral("Password")) != e->Identity.Password)
            return error(QStringLiteral("Неверный пароль"));
        const QByteArray subscriber =
            QByteArray::fromBase64(request.Children.value(QStringLiteral("Subscriber")).toLatin1());
        if (subscriber.isEmpty())
            return error(QStringLiteral("Пустой запрос"));
        // The envelope names its sender and carries the data as it came.
        const QByteArray envelope = "<Envelope Sender=\"" + e->Identity.Id.toLatin1() + "\">" + subscriber + "</Envelope>";
        // The envelope is base64-encoded as a whole, so the subscriber's own markup inside it
        // cannot disturb the reply's XML.
        return Response(request.Type, [&](QXmlStreamWriter& w) {
            w.writeStartElement(QStringLiteral("SOAP"));
            w.writeAttribute(QStringLiteral("Encoding"), QStringLiteral("Base64"));
            w.writeCharacters(QString::fromLatin1(envelope.toBase64()));
            w.writeEndElement();
        });
    }
    if (request.Type == QLatin1String("createIAP")) {
        const QByteArray soap = QByteArray::fromBase64(request.Children.value(QStringLiteral("SOAP")).toLatin1());
        if (soap.isEmpty())
            return error(QStringLiteral("Пустой запрос"));
        const QString key = QString::fromLatin1(
            Der(F->Entries.front().Pair.Cert.get()).right(65).toHex());
        return Response(request.Type, [&](QXmlStreamWriter& w) {
            w.writeStartElement(QStringLiteral("IAP"));
            w.writeAttribute(QStringLiteral("Encoding"), QStringLiteral("Base64"));
            w.writeCharacters(QString::fromLatin1(("IAP:" + soap).toBase64()));
            w.writeEndElement();
            if (F->IapWithPublicKey) {
                w.writeTextElement(QStringLiteral("PublicKey"), key);
            } else {
                w.writeTextElement(QStringLiteral("SignPublicKey"), key);
                w.writeTextElement(QStringLiteral("CrptPublicKey"), key.right(32));
            }
        });
    }
    // An unparsed request arrives here as well, since its Type is empty.
    return error(QStringLiteral("Неизвестная операция: ") + request.Type);
}

// After a successful UseIdentity this is the certificate given there, no longer the generated one.
QByteArray TFakeCryptoService::CaCertificateDer() const
{
    return Der(F->Ca.Cert.get());
}

namespace {

// Takes the first matching entry of the subject; a missing field or a failed conversion gives an
// empty string.
QString NameField(const X509* x, int nid)
{
    const int at = X509_NAME_get_index_by_NID(X509_get_subject_name(x), nid, -1);
    unsigned char* utf8 = nullptr;
    const int n = at < 0 ? -1
                         : ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(X509_get_subject_name(x), at)));
    QString value = n > 0 ? QString::fromUtf8(reinterpret_cast<const char*>(utf8), n) : QString();
    OPENSSL_free(utf8);
    return value;
}

} // namespace

// Replaces the CA and all signers with a single identity. Everything is parsed into local objects
// first, so a false return leaves the previous identities in place.
bool TFakeCryptoService::UseIdentity(const QByteArray& caCertificatePem, const QByteArray& keyPem,
                                     const QByteArray& certificatePem, const QString& password)
{
    // The BIO reads the array's memory without copying it. Each temporary BIO lives until the end
    // of its reset statement, long enough for the parse.
    auto read = [](const QByteArray& pem) { return TBio(BIO_new_mem_buf(pem.constData(), int(pem.size()))); };
    TKeyPair ca, pair;
    ca.Cert.reset(PEM_read_bio_X509(read(caCertificatePem).get(), nullptr, nullptr, nullptr));
    pair.Cert.reset(PEM_read_bio_X509(read(certificatePem).get(), nullptr, nullptr, nullptr));
    pair.Key.reset(PEM_read_bio_PrivateKey(read(keyPem).get(), nullptr, nullptr, nullptr));
    // A key that does not belong to the certificate is refused, since signing with the pair could
    // not work.
    if (!ca.Cert || !pair.Cert || !pair.Key || X509_check_private_key(pair.Cert.get(), pair.Key.get()) != 1)
        return false;
    TImpl::TEntry e;
    e.Identity.Id = Hex(X509_get0_subject_key_id(pair.Cert.get()));
    if (e.Identity.Id.isEmpty())   // no key identifier: the certificate's digest names it
        e.Identity.Id = QString::fromLatin1(QCryptographicHash::hash(Der(pair.Cert.get()), QCryptographicHash::Sha1).toHex().toUpper());
    e.Identity.Password = password;
    e.Identity.CommonName = NameField(pair.Cert.get(), NID_commonName);
    e.Identity.Organization = NameField(pair.Cert.get(), NID_organizationName);
    e.Identity.CertificateDer = Der(pair.Cert.get());
    // Moved only after the fields above were read from pair, which is left empty by this.
    e.Pair = std::move(pair);
    F->Ca = std::move(ca);
    F->Entries.clear();
    F->Entries.push_back(std::move(e));
    return true;
}

} // namespace fakecs
