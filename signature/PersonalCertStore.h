#pragma once
// The user's certificate stores: the personal store "MY", the trusted roots "Root" and the
// intermediate authorities "CA", each the certificate files (.cer, .crt, .pem; DER or PEM)
// of a folder KORX/CertStore/<name> under the user's data folder; "CA" also holds the
// revocation lists (.crl, DER or PEM). The program only reads them.
#include <QByteArray>
#include <QList>
#include <QString>

class TPersonalCertStore {
public:
    static QString Folder();
    // DER of every certificate, files in name order and a PEM file's certificates in its
    // order. A missing folder is an empty store; a file that holds no certificate is skipped.
    static QList<QByteArray> Certificates();

    static QString RootFolder();
    static QString CAFolder();
    // The certificates of any such folder, read as MY is.
    static QList<QByteArray> CertificatesIn(const QString& folder);
    // DER of every revocation list of the folder's "*.crl" files, in name order.
    static QList<QByteArray> RevocationListsIn(const QString& folder);
};

// The DER of the revocation list a file holds (DER or PEM); empty when it holds none.
QByteArray RevocationListDer(const QByteArray& content);
