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
    // The same for the store files of another folder.
    static QList<QByteArray> CertificatesIn(const QString& folder);
    // The certificates of one file's content: DER when one certificate decodes from all of
    // it, else every PEM certificate block it holds, each read on its own (a damaged block
    // costs only itself).
    static QList<QByteArray> CertificatesOf(const QByteArray& content);
};
