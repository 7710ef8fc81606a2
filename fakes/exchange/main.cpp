// fake-exchange: the fake exchange as a program, for the demo and whole-program tests.
//   fake-exchange [--port N] [--data FILE] [--trust FILE] [--user-cert LOGIN=FILE]...
// --trust: the CA certificates (PEM) whose certificates a signature login accepts; each
// --user-cert gives a demo user a certificate (PEM) to sign in with. Without --trust any
// well-formed signature signs in as "trader5". Prints "fake-exchange listening on http://127.0.0.1:PORT" and serves until SIGINT or SIGTERM.
#include "fakes/common/FakeProgram.h"
#include "fakes/exchange/FakeDeals.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeFrames.h"
#include "fakes/exchange/FakeTraders.h"
#include "fakes/exchange/FakeSection.h"
#include "fakes/exchange/FakeUsers.h"
#include "platform/Exception.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

int Usage(const char* error) {
    if (error)
        std::fprintf(stderr, "fake-exchange: %s\n", error);
    std::fprintf(stderr, "usage: fake-exchange [--port N] [--data FILE] [--trust FILE] [--user-cert LOGIN=FILE]...\n");
    return 2;
}

// The value of "--name VALUE" or "--name=VALUE"; advances i past it.
bool OptionValue(int argc, char** argv, int& i, const char* name, std::string& value) {
    const size_t n = std::strlen(name);
    if (std::strncmp(argv[i], name, n) != 0)
        return false;
    // The first n characters matched, so index n is at worst the terminating zero. For "--port=80"
    // n is 6, the character there is "=" and the value is "80".
    if (argv[i][n] == '=') {
        value = argv[i] + n + 1;
        return true;
    }
    // A longer word that only begins with the name, such as "--ports", is a different argument.
    if (argv[i][n] != '\0')
        return false;
    // A name with no value after it still counts as matched, with an empty value, so main
    // complains about the value and not about an unknown argument.
    if (i + 1 >= argc) {
        value.clear();
        return true;
    }
    // i is the loop counter of main; moving it here keeps the value from being read as the next
    // argument.
    value = argv[++i];
    return true;
}

// The certificates (DER) of a PEM file; empty when it cannot be read.
QList<QByteArray> PemCertificates(const std::string& path) {
    QList<QByteArray> out;
    BIO* bio = BIO_new_file(path.c_str(), "r");
    while (X509* x = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr) {
        unsigned char* der = nullptr;
        const int n = i2d_X509(x, &der);
        if (n > 0)
            out.append(QByteArray(reinterpret_cast<const char*>(der), n));
        OPENSSL_free(der);
        X509_free(x);
    }
    BIO_free(bio);
    ERR_clear_error();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string dataFile;
    QList<QByteArray> trusted;
    QList<std::pair<QString, QByteArray>> userCertificates;
    for (int i = 1; i < argc; ++i) {
        std::string v;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Usage(nullptr);
            return 0;
        }
        if (OptionValue(argc, argv, i, "--port", v)) {
            bool ok = false;
            port = QString::fromStdString(v).toInt(&ok);
            if (!ok || port < 0 || port > 65535)
                return Usage("--port needs a number from 0 to 65535");
        } else if (OptionValue(argc, argv, i, "--data", v)) {
            if (v.empty())
                return Usage("--data needs a file name");
            dataFile = v;
        } else if (OptionValue(argc, argv, i, "--trust", v)) {
            const QList<QByteArray> certs = PemCertificates(v);
            if (certs.isEmpty())
                return Usage("--trust needs a file of PEM certificates");
            trusted += certs;
        } else if (OptionValue(argc, argv, i, "--user-cert", v)) {
            const size_t eq = v.find('=');
            const QList<QByteArray> certs = eq == std::string::npos ? QList<QByteArray>() : PemCertificates(v.substr(eq + 1));
            if (certs.isEmpty())
                return Usage("--user-cert needs LOGIN=FILE with a PEM certificate");
            userCertificates.append({QString::fromStdString(v.substr(0, eq)), certs.first()});
        } else {
            return Usage((std::string("unknown argument: ") + argv[i]).c_str());
        }
    }

    fake::TFakeModel model;
    model.Notices = QStringLiteral("Уважаемые участники торгов!\nТорги услугами по заготовке древесины проводятся "
                                   "по рабочим дням с 10:00 до 16:00 по московскому времени.");
    if (!dataFile.empty()) {
        try {
            model = fake::TFakeModel::FromJsonFile(QString::fromLocal8Bit(dataFile.c_str()));
        } catch (const Exception& e) {
            std::fprintf(stderr, "fake-exchange: bad data file %s\n", e.what());
            return 2;
        }
    }

    fake::BlockStopSignals();

    fake::TFakeExchange exchange(std::move(model));
    // The demo users (password "demo") and the felling-services section: sessions, period
    // state and reference lists; the trader's side follows the signed-in user.
    const auto users = std::make_shared<fake::TFakeUsers>();
    users->SetTrustedCAs(trusted);
    for (const auto& [login, certificate] : userCertificates)
        if (!users->AddUserCertificate(login, certificate))
            return Usage(("--user-cert names no demo user: " + login.toStdString()).c_str());
    fake::InstallLoginHandlers(exchange, users);
    const auto section = fake::TFakeSection::Install(exchange);
    section->SetUsers(users);
    fake::TFakeDeals::Install(exchange, section)->SetUsers(users);
    fake::InstallPaymentConditionText(exchange);
    section->Edit([](fake::TFakeSectionData& d) { d.PaymentConditions += fake::DialogPaymentConditions(); });
    const auto messages = fake::TFakeMessages::Install(exchange, section);
    messages->SetCallerOf([users](const QString& key) {
        const fake::TFakeSession s = users->FindSession(key);
        return fake::TFakeCaller{s.TraderID, s.Role};
    });
    fake::InstallTraders(exchange, messages);
    fake::TFakeDeposits::Install(exchange, section);
    try {
        exchange.Start(port);
    } catch (const Exception& e) {
        std::fprintf(stderr, "fake-exchange: %s\n", e.what());
        return 1;
    }
    std::printf("fake-exchange listening on %s\n", exchange.BaseURL().toUtf8().constData());
    std::fflush(stdout);

    fake::WaitForStopSignal();
    exchange.Stop();
    return 0;
}
