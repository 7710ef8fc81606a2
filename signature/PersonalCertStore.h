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
    // The same for the store files of another folder.
    static QList<QByteArray> CertificatesIn(const QString& folder);
    // The certificates of one file's content: DER when one certificate decodes from all of
    // it, else every PEM certificate block it holds, each read on its own (a damaged block
    // costs only itself).
    static QList<QByteArray> CertificatesOf(const QByteArray& content);
    static QString RootFolder();
    static QString CAFolder();
    // DER of every revocation list of the folder's "*.crl" files, in name order.
    static QList<QByteArray> RevocationListsIn(const QString& folder);
};

// The DER of the revocation list a file holds (DER or PEM); empty when it holds none.
QByteArray RevocationListDer(const QByteArray& content);
