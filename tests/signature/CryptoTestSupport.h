#pragma once
// The fake crypto service on an ephemeral loopback port, for the tests of the client.
#include "fakes/cryptoservice/FakeCryptoService.h"

#include <gtest/gtest.h>

namespace vgtest {

class TCryptoServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(Service.Start(0), 0); }
    void TearDown() override { Service.Stop(); }

    QString Host() const { return QStringLiteral("127.0.0.1"); }
    int Port() const { return Service.Port(); }

    fakecs::TFakeCryptoService Service;
};

} // namespace vgtest

