/*
 * Turns the text of a failed service call into a message for the user and shows it in the main
 * window. ShowException hands the text, session stage and role to ChooseExceptionMessage, stops
 * polling if the result asks for it, then writes the status line and may open a box. The bShowing
 * flag of the shared ClientDataModule limits this path to one box at a time.
 */
#include "client/window/UMainStatus.h"

#include "client/window/UMain.h"
#include "client/startup/UModule.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

TExceptionMessage ChooseExceptionMessage(const QString& strExMessage, int sessionStage, int userRole)
{
    const QString& t = strExMessage;
    if (t.contains(u"404"))
        return {QStringLiteral("Сервер не найден")};
    // Tested before 503, so "503 time-out" yields the timeout text. Only the last test ignores
    // case: "Timeout" matches through toUpper.
    if (t.contains(u"таймаут") || t.contains(u"time-out") || t.toUpper().contains(u"TIMEOUT")) {
        // A session that is being activated answers slowly; staff see why.
        if (sessionStage == 14 && (userRole == 3 || userRole == 4))
            return {QStringLiteral("Процедура активации сессии займет еще некоторое время.\n\r"
                                   "По окончании процедуры вы получите сообщение.")};
        return {QStringLiteral("Превышено время ожидания ответа от сервера")};
    }
    if (t.contains(u"503"))
        return {QStringLiteral("Сервер временно недоступен")};
    if (t.contains(u"EnVarnelSrv.dll"))
        return {QStringLiteral("Ошибка подключения к серверу")};
    if (t.contains(u"text/xml"))
        return {QStringLiteral("Сервер временно перегружен. Пожалуйста, повторите операцию позже"), false};
    if (t.contains(u"зарегистрированы"))
        return {QStringLiteral("Вы не зарегистрированы! Пожалуйста зарегистрируйтесь"), true, true};
    // Text that matches no rule is shown as it came, with a box allowed and polling left running.
    return {t};
}

void TFMain::ShowStatus(const QString& text)
{
    lblCurrentState->setText(text);
}

TReferenceLists& TFMain::ReferenceLists()
{
    return *References;
}

QWidget* TFMain::DialogParent()
{
    return this;
}

QString TFMain::ExchangeTimeText() const
{
    return lbExchangeTime->text();
}

void TFMain::ClearCurLot()
{
    lbCurLot->clear();
    lbCurLotTime->clear();
}

void TFMain::ShowException(const QString& strExMessage)
{
    // The user has said goodbye: a call cut short on the way out is nobody's news.
    if (FExiting)
        return;
    const TExceptionMessage m = ChooseExceptionMessage(strExMessage, Session.SessionStage, Session.UserRole);
    if (m.StopPolling) {
        // Before the box: ticks that run while it is open must not poll again.
        StopTimers(true);
        Session.FatalStop = true;
    }
    // The new pointer is not kept here: the lines below rely on construction having set
    // ClientDataModule.
    if (!ClientDataModule)
        new TClientDataModule(QCoreApplication::instance());
    QPointer<TClientDataModule> dm = ClientDataModule;
    if (dm->bShowing || !m.AllowBox) {
        ShowStatus(m.Message);
        return;
    }
    dm->bShowing = true;
    ShowStatus(m.Message);
    // Lowers the flag on every way out, even if the box throws. The module may be destroyed while
    // the box is open; the QPointer is then null and the flag is left alone.
    struct TClear {
        QPointer<TClientDataModule>& Module;
        ~TClear()
        {
            if (Module)
                Module->bShowing = false;
        }
    } clear{dm};
    MessageBox(m.Message, QStringLiteral("Varnelgrove"), mtInformation, mbOK, mbOK, nullptr);
}
