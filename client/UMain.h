#pragma once
// The main trading window.
#include <QMainWindow>
#include <QString>

class QLabel;

class TFMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFMain(QWidget* parent = nullptr);
    ~TFMain() override;

    // Main-window state the service conventions read.
    QString AccountKey;      // the session key; travels only in TAuthHeader
    int UserRole = 0;
    int SessionStage = 14;
    bool FatalStop = false;  // polling stopped for good

    // The status line at the bottom of the window.
    QLabel* lblCurrentState;

    void ShowStatus(const QString& text);
    // Turns the text of an exception into the user's message: the status line, and a box
    // unless one of these boxes is open already or the rule keeps it to the status line.
    void ShowException(const QString& strExMessage);
    // Stops the polling timers (all four with bStopAll).
    virtual void StopTimers(bool bStopAll);
};
