// What the service bindings read from a reply: "return", the out-parameters and counts, the
// dates and the login structures. Input: one byte that picks the binding, then the reply
// body. The body comes from a loopback HTTP server as from the exchange, so each binding
// reads it through the SOAP client as in the program; the structures' readers also run
// on every part of the same reply.
#include "client/service/ENGL_SERVIntf.h"
#include "components/CryptoClasses.h"
#include "components/LoginClasses.h"
#include "components/LoginIntf.h"
#include "components/UpdateSrvIntf.h"
#include "components/krxMessageBoardIntf.h"
#include "components/krxPathLoaderIntf.h"
#include "soap/SoapClient.h"
#include "soap/SoapCodec.h"
#include "soap/SoapErrors.h"

#include <httplib.h>

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct TReplyServer {
    httplib::Server Server;
    std::thread Thread;
    std::mutex Lock;
    std::string Body;
    int Port = 0;

    TReplyServer()
    {
        Server.set_keep_alive_max_count(1u << 30);
        Server.set_keep_alive_timeout(60);
        Server.set_tcp_nodelay(true);   // else each reply on the kept connection waits for a delayed ACK
        Server.Post(R"(.*)", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> g(Lock);
            res.set_content(Body, "text/xml; charset=utf-8");
        });
        Port = Server.bind_to_any_port("127.0.0.1");
        if (Port <= 0)
            abort();
        Thread = std::thread([this] { Server.listen_after_bind(); });
        while (!Server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Made once and never torn down: the server's threads and Qt live until the process ends.
TReplyServer* Peer = nullptr;
TSoapClient* Client = nullptr;

void ReadStructures(const TSoapNode& node)
{
    const std::function<void()> readers[] = {
        [&] { TAuthorisationData::FromSoap(node); },
        [&] { TAuthorisationDataEDS::FromSoap(node); },
        [&] { TAuthorisationDataPhone::FromSoap(node); },
        [&] { TAuthorizedUserData::FromSoap(node); },
        [&] { krxDSLServerIntf::TCertificateOIDRec::FromSoap(node); },
        [&] { krxDSLServerIntf::TUserCertificateInfo::FromSoap(node); },
        [&] { krxDSLServerIntf::TTraderData::FromSoap(node); },
        [&] { krxDSLServerIntf::TUserTraderData::FromSoap(node); },
        [&] { TCertificateOIDRec::FromSoap(node); },
        [&] { ArrayOfCertificateOIDsFromSoap(node.Children()); },
        [&] { TSignerCertificateData::FromSoap(node); },
        [&] { TSignatureValidationStatus::FromSoap(node); },
    };
    for (const auto& read : readers) {
        try {
            read();
        } catch (const Exception&) {
        }
    }
}

void CallBinding(uint8_t pick)
{
    QString text, msg;
    int code = 0, all = 0, found = 0;
    TDateTime when = 0;
    switch (pick % 19) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        Client->SetNamespace(QLatin1String(ENGL_SERV::Namespace));
        TENGL_SERVRIO rio(*Client);
        rio.SOAPHeaders().Send(TAuthHeader{QStringLiteral("KEY")});
        switch (pick % 19) {
        case 0: rio.ResetInterface(msg, code); break;
        case 1: rio.GetTime(); break;
        case 2: rio.GetSections(text, msg, code); break;
        case 3: rio.GetSessions(QStringLiteral("ID_SECTION=2#"), text, msg, code); break;
        case 4: rio.SetPeriod(QStringLiteral("ID_PERIOD=1#"), msg, code); break;
        case 5: rio.GetSaleDemands(QStringLiteral("ID_SESSION=1#"), text, all, found, msg, code); break;
        default: rio.GetFirmDepositInfo(QStringLiteral("ID_SESSION=1#"), text, all, found, msg, code); break;
        }
        break;
    }
    case 7: ILogin(*Client).GetServerDateTime(); break;
    case 8: {
        TAuthorizedUserData user;
        ILogin(*Client).LoginByPassword(TAuthorisationData{}, user);
        break;
    }
    case 9: ILogin(*Client).GetTempKey(text); break;
    case 10: ILogin(*Client).GetServerUTCDateTime(when); break;
    case 11: {
        TAuthorizedUserData user;
        TSignerCertificateData signer;
        ILogin(*Client).LoginByElectronicSignature(TAuthorisationDataEDS{}, user, signer);
        break;
    }
    case 12: ILogin(*Client).GetTempCode(QStringLiteral("login"), QStringLiteral("hash"), code); break;
    case 13: {
        TAuthorizedUserData user;
        ILogin(*Client).LogInBySMSCode(TAuthorisationDataPhone{}, user);
        break;
    }
    case 14: IUpdateSrv(*Client).CheckVersion(QStringLiteral("Varnelgrove"), QStringLiteral("1.0"), 1, 2, msg, code); break;
    case 15: IUpdateSrv(*Client).CheckVersionNew(QStringLiteral("{ID}"), QStringLiteral("1.0"), msg, code); break;
    case 16: IUpdateSrv(*Client).GetDownloadLinkNew(QStringLiteral("{ID}"), msg, code); break;
    case 17: {
        QString menu, paths;
        IPathLoaderSrv(*Client).GetDllPathAndMenu(QStringLiteral("{ID}"), QStringLiteral("1"), menu, paths, msg);
        break;
    }
    default: IKORXInfo(*Client).GetNotices(QStringLiteral("{ID}"), text); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);   // on the heap: nothing of Qt is torn down at exit
    Peer = new TReplyServer;
    Client = new TSoapClient;
    Client->SetURL(QStringLiteral("http://127.0.0.1:%1/soap/IENGL_SERV").arg(Peer->Port));
    Client->Settings().ConnectTimeoutMs = 2000;
    Client->Settings().ReceiveTimeoutMs = 5000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    {
        std::lock_guard<std::mutex> g(Peer->Lock);
        Peer->Body.assign(body.constData(), size_t(body.size()));
    }
    try {
        CallBinding(data[0]);
    } catch (const ESOAPHTTPException&) {
        abort();   // the peer always answers: a transport failure here is the client's fault
    } catch (const Exception&) {
        // Refused replies are expected; crashes, hangs and leaks are what is looked for.
    }
    try {
        const soap::TSoapMessage m = soap::ReadReply(body);
        for (const TSoapNode& part : m.Parts) {
            ReadStructures(part);
            for (const TSoapNode& child : part.Children())
                ReadStructures(child);
        }
    } catch (const Exception&) {
    }
    return 0;
}
