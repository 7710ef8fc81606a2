/*
 * Shows a text in a fixed-size modal window, centred on the screen each time it is shown.
 * ShowNotices builds the dialog, passes the text through the line-break conversion and blocks
 * until the user closes it.
 */
#include "components/krxMessageBoardFm.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfmMessageBoard::TfmMessageBoard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMessageBoard"));
    setFixedSize(480, 360);

    memNotices = new QPlainTextEdit(this);
    memNotices->setObjectName(QStringLiteral("memNotices"));
    memNotices->setReadOnly(true); // plain text: what the service sends is never markup
    memNotices->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    memNotices->setFont(font);

    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memNotices, 1);
    layout->addWidget(btnClose, 0, Qt::AlignHCenter);
    // Esc closes through QDialog's own reject.
}

void TfmMessageBoard::SetNotices(const QString& text)
{
    QString t = text;
    // Pairs go first: "a", CR LF, "b" gives two lines, whereas replacing CR first would leave two
    // LF and an empty line between them.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memNotices->setPlainText(t);
}

void TfmMessageBoard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // rect().center() is (239, 179) for a 480 by 360 window, so the subtraction turns the centre
    // of the work area into the window's top left corner.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void ShowNotices(const QString& caption, const QString& text)
{
    TfmMessageBoard form;
    form.setWindowTitle(caption);
    form.SetNotices(text);
    form.exec();
}
