#pragma once
// The user's personal certificate store "MY": the certificate files (.cer, .crt, .pem;
// DER or PEM) of the folder KORX/CertStore/MY under the user's data folder. The program
// only reads it.
#include <QByteArray>
#include <QList>
#include <QString>

class TPersonalCertStore {
public:
    static QString Folder();
    // DER of every certificate, files in name order and a PEM file's certificates in its
    // order. A missing folder is an empty store; a file that holds no certificate is skipped.
    static QList<QByteArray> Certificates();
};
