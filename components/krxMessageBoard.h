#pragma once
// The message board: fetches the exchange's current notices with a waiting window and
// shows them; it reports its failures itself.
#include <QObject>
#include <QString>

class TMessageBoard : public QObject {
public:
    explicit TMessageBoard(QObject* owner = nullptr);

    // The banner; writing it keeps the banner.
    QString About() const { return FAbout; }
    void SetAbout(const QString&) { FAbout = Banner(); }

    // Published properties.
    QString Caption;       // of the notices window and the error box
    QString SoftwareID;
    QString URL;           // address of the message-board service
    QString Proxy;
    QString ProxyUserName;
    QString ProxyPassword; // goes only to the SOAP client

    // Why Execute showed nothing (no address, no identifier); else empty.
    const QString& ErrorMessage() const { return FErrorMessage; }

    // Always false; the caller acts on nothing of it.
    bool Execute();

    static QString Banner();

private:
    QString FAbout;
    QString FErrorMessage;
};
