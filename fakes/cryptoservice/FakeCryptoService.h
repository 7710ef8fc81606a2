#pragma once
// A stand-in for the local crypto service: a TCP server on 127.0.0.1 that speaks its frames
// (code byte, 32-bit little-endian length, UTF-8 XML). Its keys and certificates are made
// with OpenSSL when it starts; "sign" returns a real detached CMS signature as Base64 and
// "verify" checks one for real.
//
// Every request is recorded (passwords included: the recording is for tests only; nothing
// is printed). A test may script the next replies: a document of its own, an error report,
// raw bytes, another code, a declared length, chunks with gaps, a close, a delay.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace fakecs {

struct TRecordedRequest {
    uint8_t Code = 0;
    QByteArray Frame;                 // the whole frame as received
    QByteArray Xml;                   // its document
    QString Type;                     // the root's Type attribute
    QList<QString> ChildNames;        // the root's children, in order
    QMap<QString, QString> Children;  // their texts (first of a name)
};

struct TReplyScript {
    enum class TAction {
        Reply,              // send a frame (the computed or the given document)
        CloseWithoutReply,  // read the request, then close
        CloseWithoutRead,   // close at once, the request unread
    };
    TAction Action = TAction::Reply;
    QByteArray Xml;                // replaces the computed document when not empty
    int Code = -1;                 // -1: the request's code (0x60 for an error report)
    int64_t DeclaredLength = -1;   // -1: the document's length
    bool Raw = false;              // Xml is sent as the whole frame, as it is
    int DelayMs = 0;               // before the first byte
    int ChunkSize = 0;             // > 0: send in chunks of this size ...
    int ChunkGapMs = 0;            // ... with this gap between them
    int64_t DropAfter = -1;        // close after this many bytes of the frame

    static TReplyScript Document(const QByteArray& xml) { TReplyScript s; s.Xml = xml; return s; }
    static TReplyScript ErrorReport(const QString& text);
    static TReplyScript Close() { TReplyScript s; s.Action = TAction::CloseWithoutReply; return s; }
    static TReplyScript CloseUnread() { TReplyScript s; s.Action = TAction::CloseWithoutRead; return s; }
};

// One signing identity the service holds.
struct TIdentity {
    QString Id;              // the certificate identifier (its subject key identifier in hex)
    QString Password;
    QString CommonName;
    QString Organization;
    QByteArray CertificateDer;
};

class TFakeCryptoService {
public:
    // Makes a CA and two identities: "Иванов Иван" of "ООО Лесоруб" (password "1234") and
    // "Петров Пётр" without organisation (password "pass").
    TFakeCryptoService();
    ~TFakeCryptoService();
    TFakeCryptoService(const TFakeCryptoService&) = delete;
    TFakeCryptoService& operator=(const TFakeCryptoService&) = delete;

    // Listens on 127.0.0.1 (0: an ephemeral port); returns the port, or -1.
    int Start(int port = 0);
    void Stop();
    int Port() const { return FPort; }

    QList<TIdentity> Identities() const;
    // The certificate list answers with at most this many (and ValidAmount = their count).
    void SetListedCount(int count);
    // envelopSubscriber answers with <Envelope Sender="id">the data</Envelope> for a known
    // certificate and its password.
    // createIAP answers with PublicKey (true) or SignPublicKey and CrptPublicKey (false).
    void SetIapWithPublicKey(bool value);

    // The certificate (DER) of the CA that issued the identities.
    QByteArray CaCertificateDer() const;
    // Replaces the identities by one made of a key and its certificate (PEM) issued by the
    // CA caCertificatePem; its names are read from the certificate. Before Start only.
    // False (nothing changed) when they do not read or the key is not the certificate's.
    bool UseIdentity(const QByteArray& caCertificatePem, const QByteArray& keyPem, const QByteArray& certificatePem,
                     const QString& password);

    void ScriptNext(TReplyScript script);
    QList<TRecordedRequest> Requests() const;
    void ClearRequests();
    // Connections accepted so far.
    int Connections() const { return FConnections; }

    // The document the service answers this request with (no script applied).
    QByteArray Answer(const TRecordedRequest& request, uint8_t& code);

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
    int FPort = -1;
    int FListen = -1;
    int FWake[2] = {-1, -1};
    std::thread FThread;
    std::atomic<int> FConnections{0};
    mutable std::mutex FLock;
    std::deque<TReplyScript> FScripts;
    QList<TRecordedRequest> FRequests;

    void Serve();
    void HandleConnection(int socket);
};

} // namespace fakecs
