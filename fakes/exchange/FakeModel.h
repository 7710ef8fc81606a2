#pragma once
// What the fake exchange knows of its section. The services answer from here; tests edit it
// through TFakeExchange::EditModel, the fake-exchange program loads it from a JSON file.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace fake {

// A fixed answer of one trading operation.
struct TTradingAnswer {
    bool Return = true;
    QString ErrMsg;
    int ErrCode = 0;
    QString Response;
    int AllCount = 0;
    int FindCount = 0;
};

struct TFakeUser {
    QString Login;
    QString Password;   // clear text of the fixture; the login compares its digest
    int TraderID = 0;
    int FirmID = 0;
    int Role = 0;
};

// A session the login service issued.
struct TFakeSession {
    QString SessionKey;
    QString Login;
    int TraderID = 0;
    int FirmID = 0;
    int Role = 0;
};

// One connection offered by the connection-path service: its menu caption and its
// connection line. "${BASE}" in an address stands for the fake's BaseURL().
struct TFakeConnection {
    QString Caption;
    QStringList Addresses;
};

struct TFakeModel {
    // Connection-path service. Empty: one connection, DefaultConnectionCaption, with the
    // fake's own connection line (trading, update, login, board).
    QList<TFakeConnection> Connections;

    // Login service. Signature and ID-card logins sign in as the first user.
    QList<TFakeUser> Users{{"demo", "demo", 1, 1, 1}};
    QList<TFakeSession> Sessions;
    QStringList TempKeys;

    // Update service. An empty CurrentVersion makes every version current.
    QString CurrentVersion;
    QString DownloadLink;

    // Message board: the notices text (paragraphs separated by LF).
    QString Notices;

    // Trading service: fixed answers by operation. Every other operation answers True,
    // ErrCode 0 and an empty Response (AllCount = FindCount = 0 for the paged lists).
    QMap<QString, TTradingAnswer> TradingAnswers;

    // The exchange's clock (GetTime, GetServerDateTime): ServerTime when set, else the local
    // clock moved by ClockOffsetSeconds.
    std::optional<QDateTime> ServerTime;
    int ClockOffsetSeconds = 0;

    QDateTime Now() const;
    const TFakeSession* FindSession(const QString& sessionKey) const;

    // Reads the model from JSON (the fake-exchange program's --data file). Keys not
    // listed here are ignored; a present key replaces the default:
    //   { "users": [ {"login": "", "password": "", "traderId": 0, "firmId": 0, "role": 0} ],
    //     "connections": [ {"caption": "", "addresses": ["${BASE}/trade", ...]} ],
    //     "notices": "",
    //     "update": {"currentVersion": "", "downloadLink": ""},
    //     "trading": { "<operation>": {"result": true, "errMsg": "", "errCode": 0,
    //                                  "response": "", "allCount": 0, "findCount": 0} },
    //     "serverTime": "2024-05-01T12:00:00+03:00",
    //     "clockOffsetSeconds": 0 }
    // Throws Exception naming the offending key.
    static TFakeModel FromJson(const QByteArray& json);
    static TFakeModel FromJsonFile(const QString& path);
};

inline constexpr const char* DefaultConnectionCaption = "Fake exchange";

// The login's password digest: MD5 of the password in Windows-1251, 32 upper-case hex digits.
QString PasswordDigest(const QString& password);

// An xsd:dateTime text with the UTC offset, e.g. "2024-05-01T12:00:00.000+03:00".
QString XsdDateTime(const QDateTime& t);

} // namespace fake
