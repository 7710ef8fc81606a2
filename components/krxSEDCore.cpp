#include "components/krxSEDCore.h"

#include "components/krxChooseSignerForm.h"
#include "components/krxEnterPasswordForm.h"
#include "platform/Clock.h"
#include "platform/Exception.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace {

const QString KNoCertificate =
    QStringLiteral("Нет ни одного подходящего сертификата.\r\n"
                   "Если у вас есть носитель ключевой информации, вставьте его в USB-порт компьютера.\r\n"
                   "Если носителя нет, убедитесь, что CryptoService запущен и повторите операцию");

constexpr double KSecondsPerDay = 86400.0;

} // namespace

TSignED::TSignED(QObject* owner) : QObject(owner), FContainerInfo(std::make_shared<TContainerInfo>()) {}

TSignED::~TSignED() = default;

QString TSignED::About() const
{
    return QStringLiteral("KORX ClientDSLogin v0.8");
}

void TSignED::SetContainerNameAsContId(const QString& value)
{
    if (FContainerInfo && FContainerInfo->ContainerName != value)
        FContainerInfo.reset();
    FContainerNameAsContId = value;
}

bool TSignED::SignBuffer(const QByteArray& msText, QByteArray& msSignature, TCertInfo* CertificateInfo,
                         TDateTime dtSigningTime)
{
    return DoSign(msText, msSignature, CertificateInfo, dtSigningTime);
}

bool TSignED::SignFile(const QString& sFileName, QByteArray& msSignature, TCertInfo* CertificateInfo,
                       TDateTime dtSigningTime)
{
    CheckSimpleSignVerify();
    QByteArray text;
    FSimpleSignVerify->LoadMemoryStreamFromFile(text, sFileName);
    return DoSign(text, msSignature, CertificateInfo, dtSigningTime);
}

void TSignED::CheckSimpleSignVerify() const
{
    if (!FSimpleSignVerify)
        throw Exception(objectName() + QStringLiteral(": Не заданно свойство SimpleSignVerify "));
}

bool TSignED::DoSign(const QByteArray& msText, QByteArray& msSignature, TCertInfo* CertificateInfo,
                     TDateTime dtSigningTime)
{
    CheckSimpleSignVerify();

    // The signing time moves on by the time the user spends in the dialogs.
    const bool timed = dtSigningTime != 0;
    const QDateTime started = timed ? TClock::Now() : QDateTime();

    if (!SilentMode) {
        if (!ChooseSigner())
            return false;
        if (FContainerInfo->IsPasswordSet && !EnterPassword())
            return false;
    }
    TDateTime signingTime = dtSigningTime;
    if (timed) {
        const qint64 seconds = qMax<qint64>(0, started.msecsTo(TClock::Now()) / 1000);
        signingTime += double(seconds) / KSecondsPerDay;
    }

    if (FContainerNameAsContId.trimmed().isEmpty())
        throw Exception(QStringLiteral("Не задано имя контейнера."));

    // The signature component may have gone while a dialog was open.
    CheckSimpleSignVerify();
    TSimpleSignVerify* signer = FSimpleSignVerify.data();
    if (!FContainerInfo)
        FContainerInfo = std::make_shared<TContainerInfo>();
    if (FContainerInfo->ProviderType != uint32_t(ProviderTypeCryptoService) &&
        FContainerInfo->ContainerName != FContainerNameAsContId) {
        // A description made here has no type yet; a name without a held description can
        // only be a token's, so it is looked up as one.
        const uint32_t type = FContainerInfo->ProviderType != 0 ? FContainerInfo->ProviderType : ProviderTypePkcs11Token;
        signer->GetContainerInfo(FContainerNameAsContId, *FContainerInfo, type);
    }

    signer->SignByCont(FContainerInfo.get(), Password, msText, msSignature, CertificateInfo, signingTime);
    return true;
}

bool TSignED::ChooseSigner()
{
    TContainerList list;
    FSimpleSignVerify->GetContainerList(list, coListWithCert);
    if (list.isEmpty())
        throw Exception(KNoCertificate);

    TContainerInfoPtr taken;
    if (list.size() == 1) {
        taken = list.first().Object;
    } else {
        QStringList names;
        for (const TContainerListEntry& entry : list) {
            const TContainerInfo* info = entry.Object.get();
            if (!info)
                names.append(entry.Text);
            else if (info->ProviderType == uint32_t(ProviderTypeCryptoService))
                names.append(info->ContainerName);
            else
                names.append(info->CertData().CertName);
        }
        TChooseSignerForm form(DialogOwner());
        form.SetItems(names);
        if (form.exec() != QDialog::Accepted)
            return false;
        const int index = form.edtCertName->currentIndex();
        if (index < 0 || index >= list.size())
            return false;
        taken = list.at(index).Object;
    }
    if (!taken) // a line without a description is nothing to sign with
        throw Exception(KNoCertificate);

    FContainerNameAsContId = taken->ContainerName;
    FContainerInfo = taken;
    return true;
}

bool TSignED::EnterPassword()
{
    TEnterPasswordForm form(DialogOwner());
    form.setWindowTitle(QStringLiteral("Введите пароль для доступа к контейнеру \"") + FContainerInfo->ContainerName +
                        QLatin1Char('"'));
    if (form.exec() != QDialog::Accepted)
        return false;
    Password = form.edtPassword->text();
    return true;
}

QWidget* TSignED::DialogOwner() const
{
    for (QObject* o = parent(); o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w->window();
    return QApplication::activeWindow();
}
