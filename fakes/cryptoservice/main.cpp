// fake-cryptoservice: the fake crypto service as a program, for the demo.
//   fake-cryptoservice [--port N] [--ca FILE --key FILE --cert FILE --password TEXT]
// With the four files' options it holds that one identity (PEM files; the CA's certificate
// issued the identity's) in place of the certificates it makes itself. Prints "fake-cryptoservice listening on 127.0.0.1:PORT" and its certificates, and serves
// until SIGINT or SIGTERM.
#include "fakes/cryptoservice/FakeCryptoService.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
// Runs the fake service in the foreground: main reads the port, starts the service, prints the
// bound port and the identities, then sleeps until a signal. The handler does nothing but set
// GStop, because little else may be done inside a signal handler; main then stops the service
// itself.
volatile std::sig_atomic_t GStop = 0;
void OnSignal(int) { GStop = 1; }
} // namespace

QByteArray ReadAll(const std::string& path)
{
    QFile f(QString::fromLocal8Bit(path.c_str()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int main(int argc, char** argv)
{
    int port = 49018;
    std::string caFile, keyFile, certFile, password;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string v;
        std::string* file = a == "--ca" ? &caFile : a == "--key" ? &keyFile : a == "--cert" ? &certFile
                          : a == "--password" ? &password : nullptr;
        if (file && i + 1 < argc) {
            *file = argv[++i];
            continue;
        }
        if (a == "--port" && i + 1 < argc)
            v = argv[++i];
        else if (a.rfind("--port=", 0) == 0)
            v = a.substr(7);
        else {
            std::fprintf(stderr, "usage: fake-cryptoservice [--port N] [--ca FILE --key FILE --cert FILE --password TEXT]\n");
            return a == "--help" || a == "-h" ? 0 : 2;
        }
        bool ok = false;
        port = QString::fromStdString(v).toInt(&ok);
        if (!ok || port < 0 || port > 65535) {
            std::fprintf(stderr, "fake-cryptoservice: --port needs a number from 0 to 65535\n");
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    fakecs::TFakeCryptoService service;
    if (!caFile.empty() || !keyFile.empty() || !certFile.empty()) {
        if (!service.UseIdentity(ReadAll(caFile), ReadAll(keyFile), ReadAll(certFile), QString::fromStdString(password))) {
            std::fprintf(stderr, "fake-cryptoservice: the CA, key and certificate files do not read as one identity\n");
            return 2;
        }
    }
    const int actual = service.Start(port);
    if (actual < 0) {
        std::fprintf(stderr, "fake-cryptoservice: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("fake-cryptoservice listening on 127.0.0.1:%d\n", actual);
    for (const fakecs::TIdentity& id : service.Identities())
        std::printf("certificate %s: %s\n", id.Id.toLatin1().constData(), id.CommonName.toUtf8().constData());
    std::fflush(stdout);
    while (!GStop)
        ::pause();
    service.Stop();
    return 0;
}
