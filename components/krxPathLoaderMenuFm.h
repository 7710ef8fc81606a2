#pragma once
// The connection menu: one button per connection the service offers.
#include <QDialog>
#include <QList>
#include <QStringList>

class QGroupBox;
class QPushButton;

class TfmPathLoaderMenu : public QDialog {
    Q_OBJECT
public:
    explicit TfmPathLoaderMenu(QWidget* parent = nullptr);

    // One button per line, in order; the dialog grows to hold them.
    void SetMenu(const QStringList& lines);
    int Choice() const { return FChoice; }
    const QList<QPushButton*>& Buttons() const { return FButtons; }

    QGroupBox* gbChoice;
    QPushButton* btnDummy1;   // hidden templates: the first button's place and the step
    QPushButton* btnDummy2;

private:
    int FChoice = 0;
    QList<QPushButton*> FButtons;
};

// The chosen 0-based index, or -1 when the menu was closed without a choice.
int ShowPathLoaderMenu(const QString& Caption, const QStringList& lines);
