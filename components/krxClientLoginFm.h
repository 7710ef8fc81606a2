#pragma once
// The login dialog: three ways to sign in (a key container's certificate, the ID card, a
// user name and password), one login thread per attempt, closed with OK once the service
// accepts the user.
#include "components/krxClientLoginThread.h"
#include "components/krxWorkerThread.h"
#include "signature/krxSSVCore.h"

#include <QComboBox>
#include <QDialog>
#include <QStyledItemDelegate>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

enum TLoginMode { lmUndefined = 0, lmPassword = 1, lmEDS = 2, lmIDCard = 3 };

// Height of a certificate item: its text word-wrapped in font within width, plus 5 pixels.
int CertificateItemHeight(const QFont& font, int width, const QString& text);

// The certificate combo: items of varying height, each text word-wrapped and centred
// horizontally from the item's top, in the list and in the closed box alike.
class TCertificateComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCertificateComboBox(QWidget* parent = nullptr);
    // Width the item texts wrap in.
    int ItemTextWidth() const;
    // The list drops down as wide as the box, so its texts wrap as their heights were measured.
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TCertificateItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TCertificateItemDelegate(TCertificateComboBox* combo);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TCertificateComboBox* FCombo;
};

class TfmClientLogin : public QDialog {
    Q_OBJECT
public:
    // The texts the certificate combo shows when it holds no certificate.
    static const QString WaitingText;
    static const QString NoCertificateText;

    explicit TfmClientLogin(QWidget* parent = nullptr);
    ~TfmClientLogin() override;

    // What the login threads are given besides the user's input.
    void SetLoginData(const QString& SoftwareID, const QString& LoginURL, const QString& Proxy,
                      const QString& ProxyUserName, const QString& ProxyPassword);
    // The signature component of the certificate list and the signing threads (tests).
    void SetSignVerifyFactory(TSignVerifyFactory factory) { FSignVerifyFactory = std::move(factory); }

    // Results, valid after the dialog closed with OK.
    const QString& SessionKey() const { return FSessionKey; }
    int TraderID() const { return FTraderID; }
    int FirmID() const { return FFirmID; }
    int Role() const { return FRole; }

    TLoginMode LoginMode() const { return FLoginMode; }
    bool IsLoginInProcess() const { return FIsLoginInProcess; }
    const TContainerList& CertificatesList() const { return FCertificatesList; }

    // Controls, named as in the form.
    QFrame* PanelLoginByEDS;
    QRadioButton* RadioButtonLoginByEDS;
    QLabel* LabelLoginByEDSCertificateID;
    TCertificateComboBox* ComboBoxLoginByEDSCertificateID;
    QToolButton* ButtonRefreshCertificateList;
    QLabel* LabelLoginByEDSCertificatePassword;
    QLineEdit* EditLoginByEDSCertificatePassword;

    QFrame* PanelLoginByIDCard;
    QRadioButton* RadioButtonLoginByIDCard;
    QLabel* LabelLoginByIDCardHeader;
    QLabel* LabelLoginByIDCardUL1;
    QLabel* LabelLoginByIDCardUL2;
    QLabel* LabelLoginByIDCardUL2Desc;
    QLabel* ImageCardReader;
    QLabel* ImageCardReaderDisabled;

    QFrame* PanelLoginByPassword;
    QRadioButton* RadioButtonLoginByPassword;
    QLabel* LabelLoginByPasswordUserName;
    QLabel* LabelLoginByPasswordUserPassword;
    QLineEdit* EditLoginByPasswordUserName;
    QLineEdit* EditLoginByPasswordUserPassword;

    QFrame* PanelDecision;
    QPushButton* ButtonLogin;
    QPushButton* ButtonCancel;

    // Handlers.
    void FormActivate();
    void RadioButtonClick(TLoginMode mode);
    void ComboBoxLoginByEDSCertificateIDChange();
    void ButtonRefreshCertificateListClick();
    void ButtonLoginClick();
    void ButtonCancelClick();

    // Cancel, Esc and the window's close button: a running attempt is abandoned.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    void CorrectInterface();
    void CheckIsEnoughDataToLogin();
    void RefreshCertificatesList();
    void SetLoginInProcess(bool inProcess);
    // The chosen certificate's description, or nullptr (nothing chosen, or a combo text).
    TContainerInfoPtr ChosenCertificate() const;
    bool IsCertificateChosen() const { return ChosenCertificate() != nullptr; }
    void SetEditColor(QLineEdit* edit, bool active);

    void GetPasswordLoginData(QString& Login, QString& Password, QString& SoftwareID, QString& Version,
                              QString& LoginURL, QString& Proxy, QString& ProxyUserName, QString& ProxyPassword);
    void GetSignatureLoginData(TContainerInfoPtr& ContainerInfo, QString& Password, QString& SoftwareID,
                               QString& Version, QString& LoginURL, QString& Proxy, QString& ProxyUserName,
                               QString& ProxyPassword);
    void GetIDCardLoginData(QString& SoftwareID, QString& Version, QString& LoginURL, QString& Proxy,
                            QString& ProxyUserName, QString& ProxyPassword);
    void ReceiveLoginData(const QString& SessionKey, int TraderID, int FirmID, int Role);
    void ReceiveLoginError(const Exception& ErrorObject, int ErrorCode);

    TLoginMode FLoginMode = lmUndefined;
    bool FIsInEditMode = false;
    TContainerList FCertificatesList;
    QString FSoftwareID, FVersion, FLoginURL, FProxy, FProxyUserName, FProxyPassword;
    QString FSessionKey;
    int FTraderID = 0, FFirmID = 0, FRole = 0;
    bool FIsLoginInProcess = false;

    bool FActivated = false;
    bool FCentred = false;
    TWorkerAttemptPtr FAttempt;
    TSignVerifyFactory FSignVerifyFactory;
};

// Runs the dialog. False, with a message box and no dialog, when LoginURL or SoftwareID is
// empty; False when the user cancelled. signer: as for SetSignVerifyFactory.
bool ShowClientLoginDialog(const QString& Caption, const QString& SoftwareID, const QString& LoginURL, int& Role,
                           int& FirmID, int& TraderID, QString& SessionKey, const QString& ProxyPassword,
                           const QString& ProxyUserName, const QString& Proxy, const TSignVerifyFactory& signer = {});
