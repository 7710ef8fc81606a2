/*
 * Keeps one data module for the process and hands out its trading service, with the proxy and
 * address set again at each request.
 */
#include "client/UModule.h"

#include "components/krxPathLoader.h"

#include <QCoreApplication>

TClientDataModule* ClientDataModule = nullptr;

TClientDataModule::TClientDataModule(QObject* owner)
    : QObject(owner), HTTPRIO(QLatin1String(ENGL_SERV::Namespace)), plVarnelgrove(new TPathLoader(this))
{
    plVarnelgrove->setObjectName(QStringLiteral("plVarnelgrove"));
    if (!ClientDataModule)
        ClientDataModule = this;
}

TClientDataModule::~TClientDataModule()
{
    if (ClientDataModule == this)
        ClientDataModule = nullptr;
}

IENGL_SERV& GetService()
{
    // The constructor stores itself in ClientDataModule, so the result of new is not needed; the
    // application object becomes its parent and deletes it.
    if (!ClientDataModule)
        new TClientDataModule(QCoreApplication::instance());
    TClientDataModule& dm = *ClientDataModule;
    const TPathLoader& pl = *dm.plVarnelgrove;
    dm.HTTPRIO.SetProxy(pl.Proxy, pl.ProxyUserName, pl.ProxyPassword);
    dm.HTTPRIO.SetURL(pl.BasePath() + QStringLiteral("/soap/IENGL_SERV"));
    return dm.HTTPRIOService;
}
