#pragma once
// The fake crypto service on an ephemeral loopback port, for the tests of the client.
#include "fakes/common/FakeSockets.h"
#include "fakes/cryptoservice/FakeCryptoService.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vgtest {

class TCryptoServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(Service.Start(0), 0); }
    void TearDown() override { Service.Stop(); }

    QString Host() const { return QStringLiteral("127.0.0.1"); }
    int Port() const { return Service.Port(); }

    fakecs::TFakeCryptoService Service;
};

// A loopback port that nobody listens on: bound, so no other server can take it meanwhile,
// but not listening, so a connection is refused.
class TRefusingPort {
public:
    TRefusingPort() { FSocket = fake::BindLoopbackSocket(FPort); }
    ~TRefusingPort()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TRefusingPort(const TRefusingPort&) = delete;
    TRefusingPort& operator=(const TRefusingPort&) = delete;
    int Port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
};

} // namespace vgtest

