#pragma once
// The start-up data module: the one SOAP client of the trading service for the whole
// process, the path loader, and the flag that keeps ShowException to one box at a time.
#include "client/ENGL_SERVIntf.h"
#include "soap/SoapClient.h"

#include <QObject>

class TPathLoader;

class TClientDataModule : public QObject {
    Q_OBJECT

public:
    explicit TClientDataModule(QObject* owner = nullptr);
    ~TClientDataModule() override;

    // The trading service's SOAP client and its interface.
    TSoapClient HTTPRIO;
    TENGL_SERVRIO HTTPRIOService{HTTPRIO};
    // The connection line and proxy every SOAP client takes.
    TPathLoader* plVarnelgrove;

    // A message box of ShowException is open.
    bool bShowing = false;
};

// The process's data module; created by GetService when it does not exist yet. Destroying
// it clears the pointer.
extern TClientDataModule* ClientDataModule;

// The trading service, bound to the path loader's current BasePath and proxy: they are
// taken on every call, so a change applies to the next call.
IENGL_SERV& GetService();
