#pragma once
// Shared fixture of the fake-exchange tests: a running fake and SOAP clients aimed at it.
#include "fakes/exchange/FakeExchange.h"
#include "soap/SoapClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fakestest {

using fake::TService;

inline TSoapClient ClientFor(const QString& url, TService service) {
    TSoapClient c(fake::ServiceNamespace(service));
    c.SetURL(url + "/soap/" + fake::ServiceEndpoint(service));
    c.Settings().ConnectTimeoutMs = 5000;
    c.Settings().ReceiveTimeoutMs = 10000;
    return c;
}

class FakeTest : public ::testing::Test {
protected:
    void SetUp() override { Port = Fake.Start(); }

    TSoapClient Trading() const { return ClientFor(Fake.TradingAddress(), TService::Trading); }

    // A trading call of shape RS with the given request text.
    soap::TSoapMessage CallRS(const QString& op, const QString& request = {}) const {
        return Trading().Invoke(op, {TSoapNode::String("Request", request), TSoapNode::String("Response", {}),
                                     TSoapNode::String("ErrMsg", {}), TSoapNode::Int("ErrCode", 0)});
    }

    fake::TFakeExchange Fake;
    int Port = 0;
};

inline QString Str(const soap::TSoapMessage& m, const QString& part) {
    const TSoapNode* p = m.Part(part);
    return p ? p->AsString() : QStringLiteral("<missing>");
}

inline qint64 Int(const soap::TSoapMessage& m, const QString& part) {
    const TSoapNode* p = m.Part(part);
    return p ? p->AsInt() : -999999;
}

} // namespace fakestest
