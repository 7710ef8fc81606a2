/*
 * Shows a frameless window centred on its screen and, on the first show event, passes a fresh
 * attempt token to StartRequest. From then on InProcess makes reject() do nothing, until Finish
 * clears it and ends the dialog with the result code it was given.
 */
#include "components/krxWaitingForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TWaitingForm::TWaitingForm(const QString& objectName, const QString& message, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(objectName);
    setFixedSize(413, 98);
    lbBackgroundMessage = new QLabel(message, this);
    lbBackgroundMessage->setObjectName(QStringLiteral("lbBackgroundMessage"));
    lbBackgroundMessage->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    lbBackgroundMessage->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbBackgroundMessage);
}

TWaitingForm::~TWaitingForm()
{
    // Anything the thread still sends must not reach a freed window.
    if (FAttempt)
        FAttempt->Abandon();
}

void TWaitingForm::reject()
{
    if (!InProcess)
        QDialog::reject();
}

void TWaitingForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    if (FStarted)
        return;
    FStarted = true;
    // Set before StartRequest, so that a request that fails at once and calls Finish leaves the
    // flag false instead of having it raised again afterwards.
    InProcess = true;
    FAttempt = TWorkerAttempt::Create();
    StartRequest(FAttempt);
}

void TWaitingForm::Finish(int result)
{
    InProcess = false;
    done(result);
}
