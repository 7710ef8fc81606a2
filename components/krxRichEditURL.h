#pragma once
// A read-only rich text view whose links raise OnURLClick instead of being followed.
// Only anchors the program writes itself are links: text from elsewhere goes in escaped,
// so nothing in it turns into a link.
#include <QTextBrowser>

class TRichEditURL : public QTextBrowser {
    Q_OBJECT
public:
    explicit TRichEditURL(QWidget* parent = nullptr);

signals:
    void OnURLClick(QObject* Sender, const QString& URL);
};
