#pragma once
// The flat rounded panel that the main window uses as a button: a caption on a coloured
// rounded rectangle that takes another look while the mouse is over it and, for some
// buttons, while it holds the keyboard focus. Colours are 0xBBGGRR values.
#include <QString>
#include <QWidget>

class TPanelButton : public QWidget {
    Q_OBJECT

public:
    // How the button answers the mouse (and the focus, when FocusStyles is set).
    enum class THighlight {
        None,         // keeps its colours
        Grey,         // 0xD4D4D4 with text 0x454545: navigation and information
        Amber,        // 0x73D8F9 with text 0x363636: actions that change trading state
        AmberDarkText,// 0x73D8F9 with text 0x454545
        Glyph         // caption-bar glyphs: only the text colour changes
    };

    static constexpr quint32 RestColor = 0x909090;
    static constexpr quint32 RestFontColor = 0xFFFFFF;
    static constexpr quint32 GreyColor = 0xD4D4D4;
    static constexpr quint32 GreyFontColor = 0x454545;
    static constexpr quint32 AmberColor = 0x73D8F9;
    static constexpr quint32 AmberFontColor = 0x363636;
    static constexpr quint32 GlyphFontColor = 0x454545;
    static constexpr quint32 GlyphHighlightFontColor = 0x73D8F9;
    static constexpr quint32 SilverColor = 0xC0C0C0;

    explicit TPanelButton(QWidget* parent = nullptr);
    TPanelButton(const QString& caption, THighlight highlight, QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    quint32 Color() const { return FColor; }
    void SetColor(quint32 bgr);
    quint32 FontColor() const { return FFontColor; }
    void SetFontColor(quint32 bgr);

    THighlight Highlight() const { return FHighlight; }
    // Sets the look and puts the button into its rest colours (silver with dark text for a
    // glyph, 0x909090 with white text otherwise).
    void SetHighlight(THighlight highlight);
    // The focus also gives the highlight (and losing it gives the leave colours).
    bool FocusStyles() const { return FFocusStyles; }
    void SetFocusStyles(bool on) { FFocusStyles = on; }
    // The button takes the focus when the mouse enters, before it is coloured, so an open
    // editor elsewhere commits its text before the click.
    bool FocusFirst() const { return FFocusFirst; }
    void SetFocusFirst(bool on) { FFocusFirst = on; }
    // Background the leave handler gives (0x909090 unless set).
    quint32 LeaveColor() const { return FLeaveColor; }
    void SetLeaveColor(quint32 bgr) { FLeaveColor = bgr; }

    // The enter and leave looks, as the mouse and focus handlers apply them.
    void ApplyEnterLook();
    void ApplyLeaveLook();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString FCaption;
    quint32 FColor = RestColor;
    quint32 FFontColor = RestFontColor;
    THighlight FHighlight = THighlight::None;
    bool FFocusStyles = false;
    bool FFocusFirst = false;
    quint32 FLeaveColor = RestColor;
    bool FPressed = false;
    bool FHighlighted = false;   // the enter look is shown
};
