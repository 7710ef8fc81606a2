// fake-idcard: the fake ID-card service as a program, for the demo.
//   fake-idcard [--port N] --key FILE --cert FILE [--chain FILE]
// Signs with the key and certificate of the files (PEM; the chain's certificates go into
// each signature). Prints "fake-idcard listening on http://127.0.0.1:PORT/sign_kta_cms" and
// serves until SIGINT or SIGTERM.
#include "fakes/common/FakeProgram.h"
#include "fakes/idcard/FakeIdCard.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage(const char* error)
{
    if (error)
        std::fprintf(stderr, "fake-idcard: %s\n", error);
    std::fprintf(stderr, "usage: fake-idcard [--port N] --key FILE --cert FILE [--chain FILE]\n");
    return 2;
}

bool ReadAll(const std::string& path, QByteArray& into)
{
    QFile f(QString::fromLocal8Bit(path.c_str()));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    into = f.readAll();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 8084;
    std::string keyFile, certFile, chainFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage(nullptr);
            return 0;
        }
        if (i + 1 >= argc)
            return Usage(("missing value of " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--port") {
            bool ok = false;
            port = QString::fromStdString(v).toInt(&ok);
            if (!ok || port < 0 || port > 65535)
                return Usage("--port needs a number from 0 to 65535");
        } else if (a == "--key") {
            keyFile = v;
        } else if (a == "--cert") {
            certFile = v;
        } else if (a == "--chain") {
            chainFile = v;
        } else {
            return Usage(("unknown argument: " + a).c_str());
        }
    }
    if (keyFile.empty() || certFile.empty())
        return Usage("--key and --cert are needed");
    QByteArray key, cert, chain;
    if (!ReadAll(keyFile, key) || !ReadAll(certFile, cert) || (!chainFile.empty() && !ReadAll(chainFile, chain)))
        return Usage("a key or certificate file cannot be read");

    fake::BlockStopSignals();

    fake::TFakeIdCard card;
    if (!card.SetSigner(key, cert, chain))
        return Usage("the key and the certificate do not read as a pair");
    if (card.Start(port) < 0) {
        std::fprintf(stderr, "fake-idcard: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("fake-idcard listening on %s\n", card.URL().toUtf8().constData());
    std::fflush(stdout);
    fake::WaitForStopSignal();
    card.Stop();
    return 0;
}
