/*
 * Draws a rounded caption panel and makes it act as a button. The mouse and focus handlers choose
 * colours through ApplyEnterLook and ApplyLeaveLook, which store them in FColor and FFontColor for
 * paintEvent to read. A left press sets FPressed, and the release turns it into clicked.
 * SetHighlight overwrites both colours, so a caller's own colours must be set after it.
 */
#include "platform/PanelButton.h"

#include "platform/Colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TPanelButton::TPanelButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

TPanelButton::TPanelButton(const QString& caption, THighlight highlight, QWidget* parent) : TPanelButton(parent)
{
    FCaption = caption;
    SetHighlight(highlight);
}

void TPanelButton::SetCaption(const QString& caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    // The size hints depend on the caption, so the layout has to ask again; update alone would
    // only repaint.
    updateGeometry();
    update();
}

void TPanelButton::SetColor(quint32 bgr)
{
    FColor = bgr;
    update();
}

void TPanelButton::SetFontColor(quint32 bgr)
{
    FFontColor = bgr;
    update();
}

void TPanelButton::SetHighlight(THighlight highlight)
{
    FHighlight = highlight;
    if (highlight == THighlight::Glyph) {
        FColor = SilverColor;
        FFontColor = GlyphFontColor;
    } else {
        FColor = RestColor;
        FFontColor = RestFontColor;
    }
    update();
}

void TPanelButton::ApplyEnterLook()
{
    // Lets changeEvent know whether there is a look to take back; with None there is not.
    FHighlighted = FHighlight != THighlight::None;
    switch (FHighlight) {
    case THighlight::None:
        return;
    case THighlight::Grey:
        SetColor(GreyColor);
        SetFontColor(GreyFontColor);
        return;
    case THighlight::Amber:
        SetColor(AmberColor);
        SetFontColor(AmberFontColor);
        return;
    case THighlight::AmberDarkText:
        SetColor(AmberColor);
        SetFontColor(GreyFontColor);
        return;
    case THighlight::Glyph:
        // The background is left alone here and on leaving, so a glyph keeps whatever SetColor
        // gave it.
        SetFontColor(GlyphHighlightFontColor);
        return;
    }
}

void TPanelButton::ApplyLeaveLook()
{
    FHighlighted = false;
    switch (FHighlight) {
    case THighlight::None:
        return;
    case THighlight::Glyph:
        SetFontColor(GlyphFontColor);
        return;
    default:
        // Goes to FLeaveColor, not to the colour shown before entering. A background set with
        // SetColor therefore lasts only until the next leave, unless SetLeaveColor got the same
        // value.
        SetColor(FLeaveColor);
        SetFontColor(RestFontColor);
        return;
    }
}

void TPanelButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // A disabled button takes no highlight and sends no mouseEntered. leaveEvent has no such test,
    // so mouseLeft can come without a mouseEntered before it.
    if (!isEnabled())
        return;
    if (FFocusFirst)
        setFocus(Qt::MouseFocusReason);
    ApplyEnterLook();
    emit mouseEntered();
}

void TPanelButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Forgets an unfinished press, so a later release does not count as a click.
    FPressed = false;
    ApplyLeaveLook();
    emit mouseLeft();
}

void TPanelButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (FFocusStyles)
        ApplyEnterLook();
}

void TPanelButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (FFocusStyles)
        ApplyLeaveLook();
}

void TPanelButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        FPressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TPanelButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && FPressed) {
        // Cleared before clicked is emitted, because a slot may open a dialog or disable the
        // button. No member is used after the signal.
        FPressed = false;
        event->accept();
        // Releasing outside the button calls the click off.
        if (rect().contains(event->position().toPoint()) && isEnabled())
            emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TPanelButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A button disabled under the mouse (one that disables itself when clicked) must not keep
    // the highlight of an active button.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && FHighlighted)
        ApplyLeaveLook();
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

QSize TPanelButton::sizeHint() const
{
    // The width is that of the caption on one line. A caption 50 wide in a font 15 high asks for
    // 74 by 27, and for 62 by 21 as the minimum.
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(FCaption) + 24, fm.height() + 12};
}

QSize TPanelButton::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(FCaption) + 12, fm.height() + 6};
}

void TPanelButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on pixel middles, so it stays sharp and
    // inside the widget: a width of 100 runs from 0.5 to 99.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 5, 5);
    const QColor back = BGRToColor(FColor);
    p.fillPath(path, back);
    p.setPen(back.darker(115));
    p.drawPath(path);
    QColor text = BGRToColor(FFontColor);
    if (!isEnabled()) {
        // Greyed caption, as a disabled panel of the old forms.
        text = back.darker(140);
    }
    p.setPen(text);
    p.setFont(font());
    // Wraps the caption when the button is narrower than its hint, keeping 4 pixels free at each
    // side.
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, FCaption);
}
