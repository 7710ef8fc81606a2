#include "client/common/UMainWidgets.h"

#include "platform/Colors.h"

#include <QLabel>

namespace MainWidgets {

QString Css(quint32 bgr)
{
    return BGRToColor(bgr).name();
}

QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

TPanelButton* NewButton(const QString& name, const QString& caption, TPanelButton::THighlight look, QWidget* parent,
                        bool focusStyles)
{
    auto* b = new TPanelButton(caption, look, parent);
    b->setObjectName(name);
    b->SetFocusStyles(focusStyles);
    b->setMinimumHeight(26);
    return b;
}

TPanelButton* NewGreyButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new TPanelButton(caption, TPanelButton::THighlight::Grey, parent);
    button->setObjectName(QLatin1String(name));
    button->SetFocusStyles(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFixedHeight(24);
    return button;
}

} // namespace MainWidgets
