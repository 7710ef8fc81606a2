/*
 * Shows a modal column of buttons and turns a click into an index. SetMenu copies the geometry of
 * two hidden template buttons for each line, then resizes and centres the dialog. A click stores
 * its index and accepts, which ShowPathLoaderMenu needs to tell a choice from a closed dialog.
 */
#include "components/krxPathLoaderMenuFm.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int ClientWidth = 330;
constexpr int ClientHeight = 141;   // room for two connections
constexpr int Margin = 16;
} // namespace

TfmPathLoaderMenu::TfmPathLoaderMenu(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPathLoaderMenu"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    gbChoice = new QGroupBox(QStringLiteral("Выберите подключение:"), this);
    gbChoice->setObjectName(QStringLiteral("gbChoice"));
    btnDummy1 = new QPushButton(gbChoice);
    btnDummy1->setObjectName(QStringLiteral("btnDummy1"));
    btnDummy1->setGeometry(16, 24, 265, 25);
    btnDummy1->hide();
    btnDummy2 = new QPushButton(gbChoice);
    btnDummy2->setObjectName(QStringLiteral("btnDummy2"));
    btnDummy2->setGeometry(16, 64, 265, 25);
    btnDummy2->hide();
    setFixedSize(ClientWidth, ClientHeight);
    gbChoice->setGeometry(Margin, Margin, ClientWidth - 2 * Margin, ClientHeight - 2 * Margin);
}

void TfmPathLoaderMenu::SetMenu(const QStringList& lines)
{
    // Buttons of an earlier call go first, so SetMenu can be repeated; the templates are not in
    // this list and stay.
    qDeleteAll(FButtons);
    FButtons.clear();
    const int step = btnDummy2->y() - btnDummy1->y();
    for (int i = 0; i < lines.size(); ++i) {
        auto* button = new QPushButton(gbChoice);
        // The caption is the service's text: shown as it is, "&" included.
        QString caption = lines.at(i);
        // Qt takes a single "&" in a button text as a shortcut mark; doubled, it is drawn as one.
        button->setText(caption.replace(u'&', QStringLiteral("&&")));
        button->setGeometry(btnDummy1->x(), btnDummy1->y() + i * step, btnDummy1->width(), btnDummy1->height());
        button->setProperty("Tag", i);
        connect(button, &QPushButton::clicked, this, [this, i] {
            FChoice = i;
            accept();
        });
        button->show();
        FButtons.append(button);
    }
    // The base height covers two lines and each line more or less changes it by one step of 40:
    // four lines give 141 + 2 * 40 = 221, one gives 101.
    const int height = ClientHeight + step * (int(lines.size()) - 2);
    setFixedSize(ClientWidth, height);
    gbChoice->setGeometry(Margin, Margin, ClientWidth - 2 * Margin, height - 2 * Margin);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height) / 2);
    }
}

int ShowPathLoaderMenu(const QString& Caption, const QStringList& lines)
{
    TfmPathLoaderMenu menu;
    menu.setWindowTitle(Caption);
    menu.SetMenu(lines);
    // FChoice starts at 0, so without the test for Accepted a closed dialog would look like the
    // first button.
    return menu.exec() == QDialog::Accepted ? menu.Choice() : -1;
}
