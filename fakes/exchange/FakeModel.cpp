#include "fakes/exchange/FakeModel.h"

#include "fakes/exchange/FakeServices.h"
#include "platform/Exception.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>

namespace fake {

QDateTime TFakeModel::Now() const {
    return ServerTime ? *ServerTime : QDateTime::currentDateTime().addSecs(ClockOffsetSeconds);
}

const TFakeSession* TFakeModel::FindSession(const QString& sessionKey) const {
    for (const auto& s : Sessions)
        if (s.SessionKey == sessionKey)
            return &s;
    return nullptr;
}

QString PasswordDigest(const QString& password) {
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(password)) : password.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QString XsdDateTime(const QDateTime& t) {
    QDateTime v = t;
    if (v.timeSpec() == Qt::LocalTime)
        v = v.toOffsetFromUtc(v.offsetFromUtc());
    return v.toString(Qt::ISODateWithMs);
}

namespace {

// Readers of the JSON model that name the key they fail on.
class TReader {
public:
    [[noreturn]] static void Fail(const QString& key, const QString& what) {
        throw Exception(QString("\"%1\" %2").arg(key, what));
    }
    static QString Text(const QJsonObject& o, const QString& name, const QString& key, const QString& def = {}) {
        const QJsonValue v = o.value(name);
        if (v.isUndefined())
            return def;
        if (!v.isString())
            Fail(key + name, "must be a string");
        return v.toString();
    }
    static int Int(const QJsonObject& o, const QString& name, const QString& key, int def = 0) {
        const QJsonValue v = o.value(name);
        if (v.isUndefined())
            return def;
        const double d = v.toDouble();
        if (!v.isDouble() || d != static_cast<double>(static_cast<qint64>(d)) || d < INT32_MIN || d > INT32_MAX)
            Fail(key + name, "must be a 32-bit integer");
        return static_cast<int>(d);
    }
    static bool Bool(const QJsonObject& o, const QString& name, const QString& key, bool def) {
        const QJsonValue v = o.value(name);
        if (v.isUndefined())
            return def;
        if (!v.isBool())
            Fail(key + name, "must be true or false");
        return v.toBool();
    }
    static QJsonObject Object(const QJsonValue& v, const QString& key) {
        if (!v.isObject())
            Fail(key, "must be an object");
        return v.toObject();
    }
    static QJsonArray Array(const QJsonValue& v, const QString& key) {
        if (!v.isArray())
            Fail(key, "must be an array");
        return v.toArray();
    }
};

} // namespace

TFakeModel TFakeModel::FromJson(const QByteArray& json) {
    using R = TReader;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        throw Exception(QString("not valid JSON at offset %1: %2").arg(err.offset).arg(err.errorString()));
    if (!doc.isObject())
        throw Exception("the top level must be a JSON object");
    const QJsonObject root = doc.object();
    TFakeModel m;

    if (root.contains("users")) {
        m.Users.clear();
        const QJsonArray users = R::Array(root.value("users"), "users");
        for (qsizetype i = 0; i < users.size(); ++i) {
            const QString key = QString("users[%1].").arg(i);
            const QJsonObject u = R::Object(users.at(i), key.chopped(1));
            TFakeUser user;
            user.Login = R::Text(u, "login", key);
            if (user.Login.isEmpty())
                R::Fail(key + "login", "must be a non-empty string");
            user.Password = R::Text(u, "password", key);
            user.TraderID = R::Int(u, "traderId", key);
            user.FirmID = R::Int(u, "firmId", key);
            user.Role = R::Int(u, "role", key);
            m.Users.append(user);
        }
    }

    if (root.contains("connections")) {
        const QJsonArray list = R::Array(root.value("connections"), "connections");
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString key = QString("connections[%1].").arg(i);
            const QJsonObject c = R::Object(list.at(i), key.chopped(1));
            TFakeConnection conn;
            conn.Caption = R::Text(c, "caption", key);
            const QJsonArray addresses = R::Array(c.value("addresses"), key + "addresses");
            for (qsizetype j = 0; j < addresses.size(); ++j) {
                if (!addresses.at(j).isString())
                    R::Fail(QString("%1addresses[%2]").arg(key).arg(j), "must be a string");
                conn.Addresses.append(addresses.at(j).toString());
            }
            m.Connections.append(conn);
        }
    }

    m.Notices = R::Text(root, "notices", QString());

    if (root.contains("update")) {
        const QJsonObject u = R::Object(root.value("update"), "update");
        m.CurrentVersion = R::Text(u, "currentVersion", "update.");
        m.DownloadLink = R::Text(u, "downloadLink", "update.");
    }

    if (root.contains("trading")) {
        const QJsonObject t = R::Object(root.value("trading"), "trading");
        for (auto it = t.begin(); it != t.end(); ++it) {
            const QString key = "trading." + it.key();
            // A misspelt operation would silently answer nothing.
            if (!detail::TradingShape(it.key()))
                R::Fail(key, "is no operation of the trading service");
            const QJsonObject a = R::Object(it.value(), key);
            const QString k = key + ".";
            TTradingAnswer answer;
            answer.Return = R::Bool(a, "result", k, true);
            answer.ErrMsg = R::Text(a, "errMsg", k);
            answer.ErrCode = R::Int(a, "errCode", k);
            answer.Response = R::Text(a, "response", k);
            answer.AllCount = R::Int(a, "allCount", k);
            answer.FindCount = R::Int(a, "findCount", k);
            m.TradingAnswers.insert(it.key(), answer);
        }
    }

    m.ClockOffsetSeconds = R::Int(root, "clockOffsetSeconds", QString());
    if (root.contains("serverTime")) {
        const QString text = R::Text(root, "serverTime", QString());
        const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!t.isValid())
            R::Fail("serverTime", "must be an ISO 8601 date-time");
        m.ServerTime = t;
    }
    return m;
}

TFakeModel TFakeModel::FromJsonFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QString("%1: cannot be read: %2").arg(path, f.errorString()));
    try {
        return FromJson(f.readAll());
    } catch (const Exception& e) {
        throw Exception(QString("%1: %2").arg(path, e.Message()));
    }
}

} // namespace fake
