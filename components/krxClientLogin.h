#pragma once
// The client login: runs the login dialog against the login service and keeps the
// session it yields. The session key lives in memory only.
#include <QObject>
#include <QString>

class TClientLogin : public QObject {
public:
    explicit TClientLogin(QObject* owner = nullptr) : QObject(owner) {}

    // Published properties.
    QString Caption;         // of the dialog and its message boxes
    QString SoftwareID;
    QString LoginURL;        // address of the login service (entry 2 of the connection line)
    QString Proxy;
    QString ProxyUserName;
    QString ProxyPassword;   // goes only to the SOAP client

    // Results; empty and 0 until a login succeeds.
    const QString& SessionKey() const { return FSessionKey; }
    int TraderID() const { return FTraderID; }
    int FirmID() const { return FFirmID; }
    int Role() const { return FRole; }

    // Runs the dialog. True: the four results are the service's.
    bool Execute();

private:
    QString FSessionKey;
    int FTraderID = 0;
    int FFirmID = 0;
    int FRole = 0;
};
