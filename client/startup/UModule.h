#pragma once
// The start-up data module: the one SOAP client of the trading service for the whole
// process, the four sign-in and connection components, the flag that keeps ShowException to
// one box at a time, and the start-up that brings the main window up.
#include "client/service/ENGL_SERVIntf.h"
#include "soap/SoapClient.h"

#include <QObject>
#include <QPointer>
#include <QString>

class TClientLogin;
class TFMain;
class TMessageBoard;
class TPathLoader;
class TUpdateComp;

// The application identifier the four components send.
extern const QString VarnelgroveSoftwareID;

class TClientDataModule : public QObject {
    Q_OBJECT

public:
    explicit TClientDataModule(QObject* owner = nullptr);
    ~TClientDataModule() override;

    // The trading service's SOAP client and its interface.
    TSoapClient HTTPRIO;
    TENGL_SERVRIO HTTPRIOService{HTTPRIO};
    TUpdateComp* vgUpdVarnelgrove;
    // The connection line and proxy every SOAP client takes.
    TPathLoader* plVarnelgrove;
    TClientLogin* clVarnelgrove;
    TMessageBoard* mbVarnelgrove;

    // A message box of ShowException is open.
    bool bShowing = false;

    // The program's full file name: its settings file, ".loc" marker and updater lie beside
    // it. The running program unless set (tests).
    QString AppPath;

    // Reads the settings into the path loader.
    void LoadConnectionSettings();
    // The start-up. True when the main window shows; false when the program is to end
    // (every failure has shown its message by then, and no main window is left).
    bool DataModuleCreate();

    // The main window, once the start-up created it (null after it was closed and freed).
    TFMain* MainForm() const;

    // The message when the connection line lacks the services the user needs.
    static QString ShortConnectionLineMessage(int got, int needed);
    static const QString CurrencyListFailure;

private:
    bool RunStartup();
    bool EndStartup();
    bool CheckConnectionLine(int needed);

    QPointer<TFMain> FMain;
};

// The process's data module; created by GetService when it does not exist yet. Destroying
// it clears the pointer.
extern TClientDataModule* ClientDataModule;

// The trading service, bound to the path loader's current BasePath and proxy: they are
// taken on every call, so a change applies to the next call.
IENGL_SERV& GetService();
