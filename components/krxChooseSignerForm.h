#pragma once
// Asks which certificate to sign with when the user has several.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

class TChooseSignerForm : public QDialog {
    Q_OBJECT
public:
    // Centred on owner when one is given.
    explicit TChooseSignerForm(QWidget* owner = nullptr);

    // The names to choose from, in the given order; none is chosen afterwards.
    void SetItems(const QStringList& names);

    QLabel* lblOwner;
    QComboBox* edtCertName;
    QPushButton* btnChoose;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void edtCertNameChange();
};
