/*
 * Builds the labels, buttons, memos, scroll areas and filled widgets of the main window with a
 * common look, and writes a record's lot fields into a panel's controls. The factories keep no
 * state: each creates a control under the given parent, which then owns it, sets its objectName
 * and returns it for further set-up. The list button and the flat memo are built on the more
 * general factories. Colours come in as 0xBBGGRR and are converted before Qt sees them.
 */
#include "client/common/UMainWidgets.h"

#include "client/service/ENGL_SERVRecords.h"
#include "platform/Colors.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace MainWidgets {

// The byte order is reversed on the way: 0x336699 has blue 33, green 66 and red 99, and gives
// "#996633".
QString Css(quint32 bgr)
{
    return BGRToColor(bgr).name();
}

QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

TPanelButton* NewButton(const QString& name, const QString& caption, TPanelButton::THighlight look, QWidget* parent,
                        bool focusStyles, int minHeight)
{
    auto* b = new TPanelButton(caption, look, parent);
    b->setObjectName(name);
    b->SetFocusStyles(focusStyles);
    b->setMinimumHeight(minHeight);
    return b;
}

TPanelButton* NewListButton(const QString& name, const QString& caption, QWidget* parent)
{
    return NewButton(name, caption, TPanelButton::THighlight::Grey, parent, true);
}

TPanelButton* NewGreyButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new TPanelButton(caption, TPanelButton::THighlight::Grey, parent);
    button->setObjectName(QLatin1String(name));
    button->SetFocusStyles(true);
    // Strong focus accepts both Tab and a click.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFixedHeight(24);
    return button;
}

QPlainTextEdit* NewMemo(const QString& name, QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    return m;
}

QPlainTextEdit* NewFlatMemo(const QString& name, const QString& background, bool bold, QWidget* parent)
{
    QPlainTextEdit* m = NewMemo(name, parent);
    m->setFrameShape(QFrame::NoFrame);
    // The selector keeps the rule off the memo's child widgets, such as its scroll bars. Bold on
    // "transparent" gives "QPlainTextEdit { background: transparent; color: #363636; font-weight:
    // bold; }".
    m->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; %3}")
                         .arg(background, Css(0x363636), bold ? QStringLiteral("font-weight: bold; ") : QString()));
    return m;
}

QScrollArea* NewScrollArea(const QString& name, QWidget* parent, Qt::ScrollBarPolicy horizontal)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    // Lets the content follow the viewport's size; otherwise it would keep its own, and with the
    // horizontal bar off a wide content would be cut.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(horizontal);
    return scroll;
}

QWidget* NewFilledWidget(const QString& name, quint32 bgr, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    // A plain child widget does not paint its palette's Window colour unless this is on, so the
    // palette change below depends on it.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, BGRToColor(bgr));
    w->setPalette(pal);
    return w;
}

void FillLotControls(const TLotControls& c, const TRecordFields& r)
{
    // Both helpers skip a null control, so one routine serves panels with different sets of
    // controls. Texts are replaced, so an empty field clears what the previous record left.
    const auto label = [&](QLabel* l, const QString& text) {
        if (l)
            l->setText(text);
    };
    const auto memo = [&](QPlainTextEdit* m, QStringView field) {
        if (m)
            m->setPlainText(r.Field(field));
    };
    label(c.NumLot, r.Field(u"NUM_LOT"));
    // Volume and unit share one label: "120" and "t" give "120 t".
    label(c.LotValue, r.Field(u"LOT_VALUE") + u' ' + r.Field(u"NAME_ED_IZM"));
    label(c.Act, r.Field(u"ACT"));
    label(c.Valuta, r.Field(u"VALUTA"));
    label(c.Certificate, r.Field(u"SERTIFICATE"));
    memo(c.Location, u"LOCATION");
    memo(c.DeliveryPeriod, u"DELIVERY_PERIOD");
    memo(c.PayCondition, u"USL_OPL");
    memo(c.AddInfo, u"ADD_INFORMATION");
}

} // namespace MainWidgets
