#pragma once
// A read-only text with a button at its right end that opens a dialog for the value.
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

class TButtonEdit : public QWidget {
    Q_OBJECT

public:
    explicit TButtonEdit(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QLineEdit* Edit() const { return FEdit; }
    QToolButton* Button() const { return FButton; }

signals:
    void ButtonClick();

private:
    QLineEdit* FEdit;
    QToolButton* FButton;
};
