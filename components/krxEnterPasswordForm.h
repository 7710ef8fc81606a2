#pragma once
// Asks for the password of the key container to sign with.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TEnterPasswordForm : public QDialog {
    Q_OBJECT
public:
    // Centred on owner when one is given.
    explicit TEnterPasswordForm(QWidget* owner = nullptr);

    QLabel* lblPassword;
    QLineEdit* edtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
};
