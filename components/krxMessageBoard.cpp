/*
 * Checks the board's settings and hands them to ShowMessageBoard, refusing with a text in
 * FErrorMessage when the address or the application identifier is empty.
 */
#include "components/krxMessageBoard.h"

#include "components/krxBackgroundFm.h"

TMessageBoard::TMessageBoard(QObject* owner)
    : QObject(owner), Caption(QStringLiteral("Доска объявлений")), FAbout(Banner())
{
}

QString TMessageBoard::Banner()
{
    return QStringLiteral("KORX MessageBoard v1.01");
}

bool TMessageBoard::Execute()
{
    FErrorMessage.clear();
    if (URL.isEmpty()) {
        FErrorMessage = QStringLiteral("Не задан путь подключения");
        return false;
    }
    if (SoftwareID.isEmpty()) {
        FErrorMessage = QStringLiteral("Не задан идентификатор приложения");
        return false;
    }
    QString error;
    // What lands in error goes no further: FErrorMessage speaks only of missing settings.
    ShowMessageBoard(Caption, SoftwareID, URL, error, ProxyPassword, ProxyUserName, Proxy);
    return false;
}
