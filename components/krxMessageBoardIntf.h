#pragma once
// The exchange's message-board web service IKORXInfo.
#include <QString>

class TSoapClient;

class IKORXInfo {
public:
    static const QString Namespace;    // "urn:KORXInfoIntf-IKORXInfo"
    static const QString EndpointPath; // "/soap/IKORXInfo"

    // Calls go through client, whose URL and proxy the caller sets; the namespace is set here.
    explicit IKORXInfo(TSoapClient& client);

    // Request: the application identifier. True: Response holds the notices, paragraphs
    // separated by LF. False: Response holds the reason.
    bool GetNotices(const QString& Request, QString& Response);

private:
    TSoapClient& FClient;
};
