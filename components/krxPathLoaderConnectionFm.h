#pragma once
// The connection dialog of the path loader: connects after a short delay, shows the
// error with recommendations and the proxy settings when an attempt fails, and lets the
// user try again. One TPathLoaderThread runs per attempt.
#include "components/krxWorkerThread.h"
#include "platform/BrowserProxy.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class TRichEditURL;

class TfmPathLoaderConnection : public QDialog {
    Q_OBJECT
public:
    enum TShowMode { smConnecting = 0, smAborted = 1, smError = 2 };

    explicit TfmPathLoaderConnection(QWidget* parent = nullptr);
    ~TfmPathLoaderConnection() override;

    // The inputs of ShowPathLoaderConnection; shows mode 0 and starts the delay timer
    // (ConnectionDelay seconds, or 100 ms when the proxy may not be set or the delay is
    // below 1).
    void Init(const QString& caption, const QStringList& pathLoaderURL, int connectionDelay, bool allowSetProxy,
              const QString& softwareID, const QString& menuID, const QString& proxy, const QString& proxyUserName,
              const QString& proxyPassword);

    // Fills the import popup for a default browser of this kind and reads its proxy
    // (done with the detected browser when the popup first opens).
    void PrepareProxyImport(TBrowserKind defaultBrowser);

    // Results.
    const QString& MenuList() const { return FMenuList; }
    const QString& PathList() const { return FPathList; }
    const QString& ErrorMessage() const { return FErrorMessage; }
    int ErrorCode() const { return FErrorCode; }
    int ShowMode() const { return FShowMode; }
    bool IsInProcess() const { return InProcess; }
    // The proxy as the thread gets it: empty when the field shows the system's proxy.
    QString EffectiveProxy() const;
    const QString& SystemProxy() const { return FSystemProxy; }
    const QString& DefaultProxy() const { return FDefaultProxy; }

    // Controls (names as in the form).
    QWidget* pnlStatus;
    QLabel* imgConnection;
    QLabel* imgAbort;
    QLabel* imgError;
    QLabel* lblStatus;
    QWidget* pnlTips;
    TRichEditURL* redtTips;
    QWidget* pnlAction;
    QPushButton* btnAbort;
    QPushButton* btnTryAgain;
    QWidget* pnlProxy;
    QGroupBox* gbProxy;
    QLabel* lblProxyServer;
    QLabel* lblProxyUser;
    QLabel* lblProxyPassword;
    QLineEdit* edtProxyServer;
    QLineEdit* edtProxyUser;
    QLineEdit* edtProxyPassword;
    QPushButton* btnImportProxy;
    QMenu* pmnuProxy;
    QAction* miFirefox;
    QAction* miOpera;
    QAction* miChrome;
    QAction* miSafari;
    QAction* miIE;
    QTimer* tmrDelay;

    // Handlers.
    void tmrDelayTimer();
    void btnAbortClick();
    void btnTryAgainClick();
    void btnImportProxyClick();
    void miBrowserClick(QAction* item);
    void TipsURLClick(QObject* Sender, const QString& URL);

    // The text the tips' mail link opens (the link followed by the error report).
    QString MailReportURL(const QString& mailLink) const;
    // The proxy hint's place over gbProxy (where the word for the proxy stands).
    QRect ProxyHintRect() const;
    static QString ProxyHintText();

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StartAttempt();
    void StopAttempt();
    void SetShowMode(int mode);
    void FillTips();
    QString FirstAddress() const;
    void AnimateConnecting();

    // Callbacks of TPathLoaderThread.
    void GetPathLoaderData(QString& APathLoaderURL, QString& AProxy, QString& AProxyUserName,
                           QString& AProxyPassword, QString& ASoftwareID, QString& AMenuID);
    void ReceivePaths(const QString& MenuList, const QString& PathList);
    void ReceivePathLoaderError(const Exception& ErrorObject, int ErrorCode);
    void AttemptEnded(const TWorkerAttemptPtr& attempt);

    bool InProcess = false;
    int FAlwaysVisiblePartHeight = 0;
    int FTipsHeight = 0;
    int FProxyHeight = 0;
    int FShowMode = smConnecting;
    QString FStatusMessage;
    int FErrorCode = 0;
    QString FSystemProxy;
    QString FDefaultProxy;
    bool FProxyImportPrepared = false;
    bool FAllowSetProxy = true;
    QStringList FPathLoaderURL;
    QString FSoftwareID;
    QString FMenuID;
    QString FMenuList;
    QString FPathList;
    QString FErrorMessage;
    TWorkerAttemptPtr FAttempt;
    QTimer* FAnimation;
    int FAnimationFrame = 0;
};

// Runs the connection dialog. True only when the service answered and the dialog closed
// with OK; the proxy triple is written back only then. On failure ErrorMessage holds the
// error when the dialog was closed in its error state.
bool ShowPathLoaderConnection(const QString& Caption, const QStringList& PathLoaderURL, int ConnectionDelay,
                              bool AllowSetProxy, const QString& SoftwareID, const QString& MenuID, QString& Proxy,
                              QString& ProxyUserName, QString& ProxyPassword, QString& MenuList, QString& PathList,
                              QString& ErrorMessage);

// The screen's work area.
QRect GetWorkArea();
