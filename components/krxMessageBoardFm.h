#pragma once
// The notices window of the message board: a read-only text and a Close button.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfmMessageBoard : public QDialog {
    Q_OBJECT
public:
    explicit TfmMessageBoard(QWidget* parent = nullptr);

    QPlainTextEdit* memNotices;
    QPushButton* btnClose;

    // Sets the notices; CR LF and lone CR are line breaks, as in the old memo.
    void SetNotices(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
};

// The notices window, modal.
void ShowNotices(const QString& caption, const QString& text);
