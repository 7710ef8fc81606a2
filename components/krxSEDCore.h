#pragma once
// The signing component: signs a buffer or a file with a key container the user chooses.
// It lists the containers that hold a certificate, asks which one when there are several,
// asks for the container's password when it has one, and signs through the signature
// component it is given.
#include "platform/DateTime.h"
#include "signature/krxSSVCore.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class TSignED : public QObject {
public:
    explicit TSignED(QObject* owner = nullptr);
    ~TSignED() override;

    // Published properties. About always reads as the banner; writing it changes nothing.
    QString About() const;
    void SetAbout(const QString&) {}
    QString Password; // the key container's password
    bool SilentMode = false; // sign without any dialog
    // The container to sign with. A name other than the held description's drops it.
    const QString& ContainerNameAsContId() const { return FContainerNameAsContId; }
    void SetContainerNameAsContId(const QString& value);
    // Required; cleared when the component goes.
    TSimpleSignVerify* SimpleSignVerify() const { return FSimpleSignVerify.data(); }
    void SetSimpleSignVerify(TSimpleSignVerify* value) { FSimpleSignVerify = value; }

    // Sign msText; msSignature and CertificateInfo (may be absent) receive the signature and
    // the signer's certificate. dtSigningTime 0 means the signer's own time; any other value
    // grows by the whole seconds the dialogs were open. False: a dialog was cancelled and
    // nothing was signed. Raises on every failure.
    bool SignBuffer(const QByteArray& msText, QByteArray& msSignature, TCertInfo* CertificateInfo,
                    TDateTime dtSigningTime);
    // The same over the whole content of a file, read before any dialog shows.
    bool SignFile(const QString& sFileName, QByteArray& msSignature, TCertInfo* CertificateInfo,
                  TDateTime dtSigningTime);

    // The description held for the next signing (tests look at it); null once dropped.
    const TContainerInfo* ContainerInfo() const { return FContainerInfo.get(); }

private:
    void CheckSimpleSignVerify() const;
    bool DoSign(const QByteArray& msText, QByteArray& msSignature, TCertInfo* CertificateInfo,
                TDateTime dtSigningTime);
    bool ChooseSigner();
    bool EnterPassword();
    // The window the dialogs centre on: the owner's, else the active one.
    QWidget* DialogOwner() const;

    QString FContainerNameAsContId;
    QPointer<TSimpleSignVerify> FSimpleSignVerify;
    [[maybe_unused]] QString FSignerNameAsCertId; // part of the component; nothing reads it
    TContainerInfoPtr FContainerInfo;
};
