#pragma once
// A borderless waiting window that runs one worker request while it is shown modally:
// the request starts when the window first shows, the window cannot be cancelled while
// it runs, and only the request's callbacks close it. Closing or freeing the window
// abandons the request, so no late callback reaches it.
#include "components/krxWorkerThread.h"

#include <QDialog>

class QLabel;

class TWaitingForm : public QDialog {
    Q_OBJECT
public:
    TWaitingForm(const QString& objectName, const QString& message, QWidget* parent = nullptr);
    ~TWaitingForm() override;

    QLabel* lbBackgroundMessage;
    bool InProcess = false;

public slots:
    void reject() override; // no Cancel: only the request closes the window

protected:
    void showEvent(QShowEvent* event) override;
    // Starts the worker thread for attempt; called once, on the first show.
    virtual void StartRequest(const TWorkerAttemptPtr& attempt) = 0;
    void Finish(int result);

private:
    bool FStarted = false;
    TWorkerAttemptPtr FAttempt;
};
