#pragma once
// The choice of the trading session: one session offered is taken at once, several are
// offered in this dialog.
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class TFMain;
class QPushButton;

// One session of the service's list, in the response's order.
struct TSessionRecord {
    int SessionId = 0;
    int MarketType = 0;
    int SessionType = 0;   // read and kept; decides nothing
    QString Name;
};

class TFSessions : public QDialog {
    Q_OBJECT

public:
    // The dialog reads and sets the session of the main window.
    explicit TFSessions(TFMain& main, QWidget* parent = nullptr);

    // The number of sessions offered (0 when none or on failure); with exactly one it is
    // taken at once.
    int Init();

    const QList<TSessionRecord>& Sessions() const { return FSessions; }

    QLabel* lblSession;
    QComboBox* cbSessions;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void TakeSession(int index);
    void btnOKClick();

    TFMain& FMain;
    QList<TSessionRecord> FSessions;
};
