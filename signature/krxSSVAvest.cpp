// The signature component's hold on the Avest library and the operations only it serves.
#include "signature/krxSSVCore.h"

#include "platform/Exception.h"
#include "signature/AvestCSP.h"
#include "signature/AvestLoader.h"

void TSimpleSignVerify::LoadAvest()
{
    if (FIsAvestExists && !FAvestDLLHandle)
        FAvestDLLHandle = AvestLoad();
}

void TSimpleSignVerify::ImportAvestAttrCertifite(const QByteArray& ACertificate)
{
    if (!FIsAvestChecked)
        GetCryptoProvidersType();
    if (!FIsAvestExists || !AvestLoaded())
        throw Exception(QStringLiteral("Для импорта атрибутного сертификата необходимо установить криптопровайдер "
                                       "Avest CSP соответствующей версии."));
    AvestImportSequence(ACertificate);
}
