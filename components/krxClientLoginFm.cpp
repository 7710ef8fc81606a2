/*
 * Builds and runs a modal login window with three ways to sign in: a certificate from a list, an
 * ID card, or a user name and password. FLoginMode says which is active, and the controls are
 * brought into line with it. The login button creates an attempt and starts the worker thread for
 * that mode. The thread fetches its inputs through a callback and ends in ReceiveLoginData, which
 * accepts the dialog, or in ReceiveLoginError, which leaves it open for another try.
 * ShowClientLoginDialog wraps all this and copies the session out only after acceptance.
 */
#include "components/krxClientLoginFm.h"

#include "components/krxClientLoginThreadDS.h"
#include "components/krxClientLoginThreadIDCard.h"
#include "platform/MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStylePainter>
#include <QToolButton>

#include <climits>

// This text and the next are put into the combo as ordinary items. They carry no KListIndexRole
// data, so ChosenCertificate gives null for them and they can never be used to log in.
const QString TfmClientLogin::WaitingText = QStringLiteral("Подождите, мы выбираем подходящие сертификаты...");
const QString TfmClientLogin::NoCertificateText =
    QStringLiteral("Запустите криптосервис или вставьте НКИ в USB-порт компьютера --> Обновить ");

namespace {

// Shared by the measuring in CertificateItemHeight and the drawing in the combo and its delegate.
// If the two used different flags, the text could wrap differently from how it was measured and be
// cut off.
constexpr int KTextFlags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop;
// Item data of a combo item that stands for a certificate: its index in the list.
constexpr int KListIndexRole = Qt::UserRole + 1;

const QColor KPasswordPanelColor(248, 237, 215);
const QColor KSignaturePanelColor(192, 220, 192);
const QColor KSilver(192, 192, 192);

// Process pending events so that what was just changed is drawn; the user's input waits,
// so nothing can be pressed while the list is being read.
void LetPaint()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Paints the picture in code at the size of the two labels that show it. The order matters: the
// card spans y 1 to 21 and the body starts at y 14, so the body, drawn later, covers the card's
// lower end and the card looks inserted.
QPixmap CardReaderPicture(bool coloured)
{
    QPixmap pm(56, 36);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = coloured ? QColor(40, 70, 140) : QColor(150, 150, 150);
    const QColor card = coloured ? QColor(240, 200, 60) : QColor(200, 200, 200);
    const QColor led = coloured ? QColor(40, 200, 60) : QColor(170, 170, 170);
    p.setPen(Qt::NoPen);
    p.setBrush(card);
    p.drawRoundedRect(QRectF(14, 1, 28, 20), 3, 3);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2, 14, 52, 20), 4, 4);
    p.setBrush(led);
    p.drawEllipse(QRectF(44, 20, 6, 6));
    return pm;
}

QFrame* Panel(QWidget* parent, const char* name, const QRect& geometry, const QColor& colour)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(geometry);
    // Without this a child widget lets its parent's background show through, and the colour set
    // below would not be seen.
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, colour);
    f->setPalette(pal);
    return f;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    // By default a label guesses whether its text is rich text; this makes it show the caption
    // literally.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    return l;
}

QLineEdit* Edit(QWidget* parent, const char* name, const QRect& geometry, bool masked)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(geometry);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QLatin1String(name));
    r->setGeometry(geometry);
    // The dialog keeps the three buttons of its three panels exclusive itself.
    r->setAutoExclusive(false);
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Certificate combo

int CertificateItemHeight(const QFont& font, int width, const QString& text)
{
    // The height is that of the text wrapped in the given width, plus 5 pixels: a text measured 48
    // high gives 53. The width is raised to at least 1, so a box without a usable width still
    // gives a valid rectangle. INT_MAX / 2 leaves the height practically unlimited without
    // bringing the rectangle's coordinates near overflow.
    const QFontMetrics fm(font);
    return fm.boundingRect(QRect(0, 0, qMax(1, width), INT_MAX / 2), KTextFlags, text).height() + 5;
}

TCertificateComboBox::TCertificateComboBox(QWidget* parent) : QComboBox(parent)
{
    // A list that drops down below the box, with a scroll bar: the styles that pop up a
    // menu-like list over the box show every item and ignore the limit below. Set before
    // the list exists, which takes its scroll bar from it.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setItemDelegate(new TCertificateItemDelegate(this));
    setMaxVisibleItems(20);
    // The box's size hint then follows the minimum contents length and not the certificate texts,
    // which may be long.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

int TCertificateComboBox::ItemTextWidth() const
{
    // Used for both measuring and painting the items, so that the two agree. With 20 items the
    // full inner width counts; from the 21st on the scroll bar's extent is taken off, so 348
    // pixels with a 17-pixel bar leave 331.
    int width = contentsRect().width();
    // A list longer than the visible items gets a scroll bar beside the items.
    if (count() > maxVisibleItems())
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return width;
}

void TCertificateComboBox::showPopup()
{
    QComboBox::showPopup();
    // The box would widen its list to the longest text on one line.
    QWidget* popup = view()->window();
    // A list that lives in the combo's own window must not be moved, as that would move the dialog
    // itself. One that already has the box's width needs no correction.
    if (popup == window() || popup->width() == width())
        return;
    QRect r = popup->geometry();
    // The left edge goes first: setLeft keeps the right edge and so changes the width, which
    // setWidth then fixes. In the opposite order the width would be wrong again. Top and height
    // stay as the base class chose them.
    r.setLeft(mapToGlobal(QPoint(0, 0)).x());
    r.setWidth(width());
    popup->setGeometry(r);
}

// Takes the text out of the style option, lets the style draw the frame and arrow, and then paints
// the text itself, wrapped inside the edit field. The usual label drawing would keep a long
// certificate name on one line.
void TCertificateComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QString text = opt.currentText;
    opt.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(field, KTextFlags, text);
}

TCertificateItemDelegate::TCertificateItemDelegate(TCertificateComboBox* combo)
    : QStyledItemDelegate(combo), FCombo(combo)
{
}

void TCertificateItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(FCombo->font());
    // Wrapped in the width the item's height was measured in, centred in the item.
    const int width = FCombo->ItemTextWidth();
    const QRect textRect(option.rect.center().x() - width / 2, option.rect.top(), width, option.rect.height());
    painter->drawText(textRect, KTextFlags, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

// Ignores the option's own font and rectangle and measures with the combo's font and
// ItemTextWidth, just as paint draws. If one of the two is changed, the other must follow, or the
// last line may be cut.
QSize TCertificateItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = FCombo->ItemTextWidth();
    return {width, CertificateItemHeight(FCombo->font(), width, index.data(Qt::DisplayRole).toString())};
}

// ---------------------------------------------------------------------------------------
// Dialog

TfmClientLogin::TfmClientLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmClientLogin"));
    FVersion = ReadFileVersionString();
    BuildControls();
}

TfmClientLogin::~TfmClientLogin()
{
    // A running attempt must not reach a dialog that is going away.
    if (FAttempt)
        FAttempt->Abandon();
}

void TfmClientLogin::BuildControls()
{
    // The height is the sum of the parts: 139 + 126 + 67 puts the end of the password panel at
    // 332, and the button panel runs from 330 for 54 pixels to 384. The two overlap by 2 pixels,
    // which is why the button panel is raised at the end.
    setFixedSize(408, 384);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    PanelLoginByEDS = Panel(this, "PanelLoginByEDS", QRect(0, 0, 408, 139), KSignaturePanelColor);
    RadioButtonLoginByEDS = Radio(PanelLoginByEDS, "RadioButtonLoginByEDS",
                                  QStringLiteral("Вход с использованием средств ЭЦП (рекомендовано)"),
                                  QRect(8, 6, 392, 20));
    RadioButtonLoginByEDS->setChecked(true);
    LabelLoginByEDSCertificateID = Label(PanelLoginByEDS, "LabelLoginByEDSCertificateID",
                                         QStringLiteral("Выберите сертификат из списка:"), QRect(24, 28, 352, 16));
    ComboBoxLoginByEDSCertificateID = new TCertificateComboBox(PanelLoginByEDS);
    ComboBoxLoginByEDSCertificateID->setObjectName(QStringLiteral("ComboBoxLoginByEDSCertificateID"));
    ComboBoxLoginByEDSCertificateID->setGeometry(24, 46, 352, 46);
    ButtonRefreshCertificateList = new QToolButton(PanelLoginByEDS);
    ButtonRefreshCertificateList->setObjectName(QStringLiteral("ButtonRefreshCertificateList"));
    ButtonRefreshCertificateList->setGeometry(380, 46, 24, 24);
    ButtonRefreshCertificateList->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ButtonRefreshCertificateList->setToolTip(QStringLiteral("Обновить список сертификатов"));
    LabelLoginByEDSCertificatePassword =
        Label(PanelLoginByEDS, "LabelLoginByEDSCertificatePassword", QStringLiteral("Пароль доступа к личному ключу:"),
              QRect(24, 96, 352, 16));
    EditLoginByEDSCertificatePassword =
        Edit(PanelLoginByEDS, "EditLoginByEDSCertificatePassword", QRect(24, 113, 352, 21), true);
    // Hidden until a certificate that needs a password is chosen. The field's hidden state is also
    // the record of that need: CheckIsEnoughDataToLogin and ReceiveLoginError both test it.
    LabelLoginByEDSCertificatePassword->hide();
    EditLoginByEDSCertificatePassword->hide();

    PanelLoginByIDCard = Panel(this, "PanelLoginByIDCard", QRect(0, 139, 408, 126), KSignaturePanelColor);
    RadioButtonLoginByIDCard = Radio(PanelLoginByIDCard, "RadioButtonLoginByIDCard",
                                     QStringLiteral("Вход по ЭЦП ID-карты (рекомендовано)"), QRect(8, 6, 392, 20));
    LabelLoginByIDCardHeader =
        Label(PanelLoginByIDCard, "LabelLoginByIDCardHeader", QStringLiteral("Убедитесь, что:"), QRect(24, 26, 310, 16));
    LabelLoginByIDCardUL1 = Label(PanelLoginByIDCard, "LabelLoginByIDCardUL1",
                                  QStringLiteral("- считывающее устройство подключено;"), QRect(24, 42, 310, 16));
    LabelLoginByIDCardUL2 =
        Label(PanelLoginByIDCard, "LabelLoginByIDCardUL2",
              QStringLiteral("- ID-карта вставлена или находится рядом со считывателем"), QRect(24, 60, 376, 16));
    LabelLoginByIDCardUL2Desc =
        Label(PanelLoginByIDCard, "LabelLoginByIDCardUL2Desc",
              QStringLiteral("(при поддержке бесконтактного способа обмена информацией)"), QRect(34, 76, 366, 16));
    // The last two lines are longer than the panel is wide in most fonts: they wrap, and
    // each label is as high as its text, the next one below it.
    int top = LabelLoginByIDCardUL2->y();
    for (QLabel* l : {LabelLoginByIDCardUL2, LabelLoginByIDCardUL2Desc}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setGeometry(l->x(), top, l->width(), qMax(l->height(), l->heightForWidth(l->width())));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. A label at 60 that
        // is 16 high ends at 75, so the next starts at 76; if it wraps to 32, the next starts at
        // 92.
        top = l->geometry().bottom() + 1;
    }
    ImageCardReader = new QLabel(PanelLoginByIDCard);
    ImageCardReader->setObjectName(QStringLiteral("ImageCardReader"));
    ImageCardReader->setGeometry(340, 22, 56, 36);
    ImageCardReader->setPixmap(CardReaderPicture(true));
    ImageCardReaderDisabled = new QLabel(PanelLoginByIDCard);
    ImageCardReaderDisabled->setObjectName(QStringLiteral("ImageCardReaderDisabled"));
    ImageCardReaderDisabled->setGeometry(340, 22, 56, 36);
    ImageCardReaderDisabled->setPixmap(CardReaderPicture(false));
    // Both pictures lie at the same place, so only one may be visible. CorrectInterface swaps them
    // with the mode.
    ImageCardReader->hide();

    PanelLoginByPassword = Panel(this, "PanelLoginByPassword", QRect(0, 265, 408, 67), KPasswordPanelColor);
    RadioButtonLoginByPassword = Radio(PanelLoginByPassword, "RadioButtonLoginByPassword",
                                       QStringLiteral("Вход по логину и паролю (устаревший метод)"),
                                       QRect(8, 3, 392, 20));
    LabelLoginByPasswordUserName = Label(PanelLoginByPassword, "LabelLoginByPasswordUserName",
                                         QStringLiteral("Имя пользователя:"), QRect(24, 26, 130, 16));
    EditLoginByPasswordUserName = Edit(PanelLoginByPassword, "EditLoginByPasswordUserName", QRect(160, 23, 216, 20), false);
    LabelLoginByPasswordUserPassword =
        Label(PanelLoginByPassword, "LabelLoginByPasswordUserPassword", QStringLiteral("Пароль:"), QRect(24, 47, 130, 16));
    EditLoginByPasswordUserPassword =
        Edit(PanelLoginByPassword, "EditLoginByPasswordUserPassword", QRect(160, 44, 216, 20), true);

    PanelDecision = new QFrame(this);
    PanelDecision->setObjectName(QStringLiteral("PanelDecision"));
    PanelDecision->setGeometry(0, 330, 408, 54);
    ButtonLogin = new QPushButton(QStringLiteral("Войти в торговую систему"), PanelDecision);
    ButtonLogin->setObjectName(QStringLiteral("ButtonLogin"));
    ButtonLogin->setGeometry(8, 15, 179, 25);
    ButtonLogin->setDefault(true);
    ButtonLogin->setEnabled(false);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), PanelDecision);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(325, 15, 75, 25);
    // An auto-default button takes over the Enter key when it gets the focus. With this off, Enter
    // keeps pressing the login button.
    ButtonCancel->setAutoDefault(false);
    PanelDecision->raise();

    setTabOrder(ComboBoxLoginByEDSCertificateID, EditLoginByEDSCertificatePassword);
    setTabOrder(EditLoginByPasswordUserName, EditLoginByPasswordUserPassword);

    // The clicked signal comes from the user's click and not from setChecked, so RadioButtonClick
    // can set the buttons without being called again. In the same way the combo's activated signal
    // is not sent by setCurrentIndex, so code that changes the index calls the change handler
    // itself.
    connect(RadioButtonLoginByEDS, &QRadioButton::clicked, this, [this] { RadioButtonClick(lmEDS); });
    connect(RadioButtonLoginByIDCard, &QRadioButton::clicked, this, [this] { RadioButtonClick(lmIDCard); });
    connect(RadioButtonLoginByPassword, &QRadioButton::clicked, this, [this] { RadioButtonClick(lmPassword); });
    connect(ComboBoxLoginByEDSCertificateID, &QComboBox::activated, this,
            [this] { ComboBoxLoginByEDSCertificateIDChange(); });
    connect(ButtonRefreshCertificateList, &QToolButton::clicked, this, [this] { ButtonRefreshCertificateListClick(); });
    connect(ButtonLogin, &QPushButton::clicked, this, [this] { ButtonLoginClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    // Unlike clicked and activated, textChanged is also sent when code changes the text. Code that
    // clears several fields therefore raises FIsInEditMode to hold the check back.
    for (QLineEdit* e : {EditLoginByPasswordUserName, EditLoginByPasswordUserPassword, EditLoginByEDSCertificatePassword})
        connect(e, &QLineEdit::textChanged, this, [this] { CheckIsEnoughDataToLogin(); });
}

void TfmClientLogin::SetLoginData(const QString& SoftwareID, const QString& LoginURL, const QString& Proxy,
                                  const QString& ProxyUserName, const QString& ProxyPassword)
{
    FSoftwareID = SoftwareID;
    FLoginURL = LoginURL;
    FProxy = Proxy;
    FProxyUserName = ProxyUserName;
    FProxyPassword = ProxyPassword;
}

void TfmClientLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show centres the window, so a later one leaves it where the user put it.
    if (!FCentred) {
        FCentred = true;
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    // Window activation is not certain on every platform; the first show stands for it.
    QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
}

void TfmClientLogin::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
}

void TfmClientLogin::FormActivate()
{
    // Showing and activating the window each queue a call of this method, and activation can
    // happen many times. Only the first call gets past here.
    if (FLoginMode != lmUndefined || FActivated)
        return;
    // Set before LetPaint, which may run a second queued call of this method. The mode is still
    // lmUndefined at that point, so this flag alone stops the second call.
    FActivated = true;
    LetPaint();
    FLoginMode = lmEDS;
    // Must come before the list is read: it resets the combo to no selection and would undo the
    // automatic choice of a single certificate.
    CorrectInterface();
    RefreshCertificatesList();
}

void TfmClientLogin::RadioButtonClick(TLoginMode mode)
{
    // The order must follow the enum from lmPassword to lmIDCard, because mode - lmPassword is
    // used as the index; lmPassword itself gives 0.
    QRadioButton* const buttons[] = {RadioButtonLoginByPassword, RadioButtonLoginByEDS, RadioButtonLoginByIDCard};
    if (mode == FLoginMode) {
        // A click on the checked button leaves it checked.
        buttons[mode - lmPassword]->setChecked(true);
        return;
    }
    for (int m = lmPassword; m <= lmIDCard; ++m)
        buttons[m - lmPassword]->setChecked(m == mode);
    FLoginMode = mode;
    CorrectInterface();
}

void TfmClientLogin::SetEditColor(QLineEdit* edit, bool active)
{
    QPalette pal = edit->palette();
    // The active colour comes from the application's palette, because the field's own may already
    // hold the silver of an earlier call.
    pal.setColor(QPalette::Base, active ? QApplication::palette().color(QPalette::Base) : KSilver);
    edit->setPalette(pal);
}

// Brings the controls into line with FLoginMode. A change of mode also empties the user name and
// password and drops the chosen certificate, so this is not a mere repaint and must not be called
// while such input has to be kept.
void TfmClientLogin::CorrectInterface()
{
    const bool password = FLoginMode == lmPassword;
    const bool eds = FLoginMode == lmEDS;
    const bool idCard = FLoginMode == lmIDCard;

    EditLoginByPasswordUserName->setEnabled(password);
    EditLoginByPasswordUserPassword->setEnabled(password);
    EditLoginByEDSCertificatePassword->setEnabled(eds);
    ButtonRefreshCertificateList->setEnabled(eds);
    ComboBoxLoginByEDSCertificateID->setEnabled(eds);

    // Holds back the checks that the clearing below would set off through textChanged. The state
    // is judged once, after the flag is down again.
    FIsInEditMode = true;
    EditLoginByPasswordUserName->clear();
    EditLoginByPasswordUserPassword->clear();
    ComboBoxLoginByEDSCertificateID->setCurrentIndex(-1);
    // Called by hand, since setCurrentIndex does not send activated. With nothing selected it
    // hides the certificate password and disables it, even in the certificate mode, where it was
    // enabled above.
    ComboBoxLoginByEDSCertificateIDChange();
    FIsInEditMode = false;
    CheckIsEnoughDataToLogin();

    SetEditColor(EditLoginByPasswordUserName, password);
    SetEditColor(EditLoginByPasswordUserPassword, password);
    SetEditColor(EditLoginByEDSCertificatePassword, eds);
    for (QLabel* l : {LabelLoginByIDCardHeader, LabelLoginByIDCardUL1, LabelLoginByIDCardUL2, LabelLoginByIDCardUL2Desc}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, idCard ? QApplication::palette().color(QPalette::WindowText) : KSilver);
        l->setPalette(pal);
    }
    ImageCardReader->setVisible(idCard);
    ImageCardReaderDisabled->setVisible(!idCard);
    const std::pair<QFrame*, bool> panels[] = {
        {PanelLoginByEDS, eds}, {PanelLoginByIDCard, idCard}, {PanelLoginByPassword, password}};
    for (const auto& [panel, active] : panels) {
        panel->setFrameStyle(active ? (QFrame::Panel | QFrame::Raised) : QFrame::NoFrame);
        panel->setLineWidth(1);
    }
    if (password)
        EditLoginByPasswordUserName->setFocus();
}

TContainerInfoPtr TfmClientLogin::ChosenCertificate() const
{
    // The item carries its index in FCertificatesList because positions in the two can differ:
    // entries without an object are left out of the combo. If entry 1 of 0, 1 and 2 has none, the
    // combo's second item carries 2.
    const QVariant data = ComboBoxLoginByEDSCertificateID->currentData(KListIndexRole);
    if (!data.isValid())
        return nullptr;
    const int index = data.toInt();
    // The list can be shorter than the items suggest: RefreshCertificatesList empties it first and
    // lets events run before it clears the combo.
    if (index < 0 || index >= FCertificatesList.size())
        return nullptr;
    return FCertificatesList.at(index).Object;
}

void TfmClientLogin::CheckIsEnoughDataToLogin()
{
    if (FIsInEditMode)
        return;
    bool enough = false;
    switch (FLoginMode) {
    case lmPassword:
        // Blanks alone do not count as input, which matches the trimmed values that
        // GetPasswordLoginData hands out.
        enough = !EditLoginByPasswordUserName->text().trimmed().isEmpty() &&
                 !EditLoginByPasswordUserPassword->text().trimmed().isEmpty();
        break;
    case lmEDS:
        // Tests isHidden and not isVisible, because a field that was never hidden itself still
        // counts as not visible while its window is not shown. A hidden field means that no
        // password is needed, so the certificate alone is enough.
        enough = IsCertificateChosen() && (EditLoginByEDSCertificatePassword->isHidden() ||
                                           !EditLoginByEDSCertificatePassword->text().trimmed().isEmpty());
        break;
    case lmIDCard:
        enough = true;
        break;
    case lmUndefined:
        break;
    }
    // A check that runs during a login must not turn the button on again, hence the second
    // condition.
    ButtonLogin->setEnabled(enough && !FIsLoginInProcess);
}

void TfmClientLogin::ComboBoxLoginByEDSCertificateIDChange()
{
    // Shows the password field only for a certificate that needs it. The crypto service's type
    // does in each case, a PKCS#11 token only when IsPasswordSet is true. When there is no
    // certificate, no check for enough data is made here, so CorrectInterface and
    // RefreshCertificatesList make it themselves afterwards.
    const TContainerInfoPtr chosen = ChosenCertificate();
    if (chosen) {
        // A token's PIN is typed here too: no token module asks for it on its own.
        const bool needed = chosen->ProviderType == uint32_t(ProviderTypeCryptoService) ||
                            (chosen->ProviderType == ProviderTypePkcs11Token && chosen->IsPasswordSet);
        // GetSignatureLoginData reads the field whether it is shown or not. A password typed for
        // another certificate is therefore dropped before the field disappears.
        if (!needed && !EditLoginByEDSCertificatePassword->isHidden())
            EditLoginByEDSCertificatePassword->clear();
        EditLoginByEDSCertificatePassword->setVisible(needed);
        LabelLoginByEDSCertificatePassword->setVisible(needed);
        EditLoginByEDSCertificatePassword->setEnabled(needed);
        if (needed)
            EditLoginByEDSCertificatePassword->setFocus();
        CheckIsEnoughDataToLogin();
    } else {
        // Nothing chosen, or one of the combo's own texts.
        EditLoginByEDSCertificatePassword->hide();
        LabelLoginByEDSCertificatePassword->hide();
        EditLoginByEDSCertificatePassword->setEnabled(false);
    }
}

void TfmClientLogin::ButtonRefreshCertificateListClick()
{
    RefreshCertificatesList();
}

// Reads the certificates again and rebuilds the combo, showing the waiting text meanwhile.
// FIsInEditMode stays up for the whole rebuild, because LetPaint and the clearing could otherwise
// judge a half-built state; each way out must lower it and then run the check.
void TfmClientLogin::RefreshCertificatesList()
{
    TCertificateComboBox* combo = ComboBoxLoginByEDSCertificateID;
    FCertificatesList.clear();
    FIsInEditMode = true;

    EditLoginByEDSCertificatePassword->clear();
    LetPaint();
    combo->clear();
    combo->addItem(WaitingText);
    combo->setCurrentIndex(0);
    combo->setEnabled(false);
    // The last chance to draw the waiting text: the list is read on this same thread, in a direct
    // call.
    LetPaint();

    try {
        // The signer serves this one reading and is freed when the block ends, also when the
        // reading throws.
        std::unique_ptr<TSimpleSignVerify> signer = MakeSignVerify(FSignVerifyFactory);
        signer->GetContainerList(FCertificatesList, coListWithCert);
    } catch (...) {
        const QString text = ClassifyFailure(std::current_exception()).Message;
        // Drops entries that may have been added before the failure, so none of them can be
        // chosen.
        FCertificatesList.clear();
        // This way out returns early and so lowers the flag itself. If it stayed up,
        // CheckIsEnoughDataToLogin would return at once and the login button would no longer
        // follow the input.
        FIsInEditMode = false;
        MessageBox(text, windowTitle(), mtCustom, mbOK, mbOK, this);
        ComboBoxLoginByEDSCertificateIDChange();
        CheckIsEnoughDataToLogin();
        return;
    }

    combo->clear();
    for (int i = 0; i < FCertificatesList.size(); ++i)
        if (FCertificatesList.at(i).Object) {
            combo->addItem(FCertificatesList.at(i).Text);
            combo->setItemData(combo->count() - 1, i, KListIndexRole);
        }
    // Also true when the list had entries but none with an object. The hint then stands in the
    // disabled combo, and the focus goes to the refresh button that the hint tells the user to
    // press.
    if (combo->count() == 0) {
        combo->addItem(NoCertificateText);
        combo->setCurrentIndex(0);
        combo->setEnabled(false);
        ComboBoxLoginByEDSCertificateIDChange();
        ButtonRefreshCertificateList->setFocus();
    } else {
        combo->setEnabled(true);
        // A single certificate is chosen at once; with two or more the user has to pick. The -1
        // must be set explicitly, because a combo selects its first item by itself when items are
        // added to an empty one.
        combo->setCurrentIndex(combo->count() == 1 ? 0 : -1);
        ComboBoxLoginByEDSCertificateIDChange();
    }
    FIsInEditMode = false;
    CheckIsEnoughDataToLogin();
}

void TfmClientLogin::SetLoginInProcess(bool inProcess)
{
    FIsLoginInProcess = inProcess;
    PanelLoginByEDS->setEnabled(!inProcess);
    PanelLoginByPassword->setEnabled(!inProcess);
    ButtonLogin->setEnabled(!inProcess);
}

void TfmClientLogin::ButtonLoginClick()
{
    // The mode is lmUndefined until FormActivate has run, and no thread fits it. A second login
    // beside a running one is refused as well.
    if (FIsLoginInProcess || FLoginMode == lmUndefined)
        return;
    SetLoginInProcess(true);
    // Results of an earlier try are dropped first, so a failed login leaves an empty key and
    // zeros.
    FSessionKey.clear();
    FTraderID = 0;
    FFirmID = 0;
    FRole = 0;

    // Each login gets its own attempt, shared with the thread. The dialog holds it only while the
    // login runs: both receivers and reject let it go, so a pointer that is still set marks
    // something to abandon.
    FAttempt = TWorkerAttempt::Create();
    // All three threads report through this pair; they differ only in the callback that fetches
    // their inputs.
    auto send = [this](const QString& SessionKey, int TraderID, int FirmID, int Role) {
        ReceiveLoginData(SessionKey, TraderID, FirmID, Role);
    };
    auto error = [this](const Exception& ErrorObject, int ErrorCode) { ReceiveLoginError(ErrorObject, ErrorCode); };
    // Each thread starts at once and frees itself.
    switch (FLoginMode) {
    case lmPassword:
        new TClienLoginThread(
            this, FAttempt,
            [this](QString& Login, QString& Password, QString& SoftwareID, QString& Version, QString& LoginURL,
                   QString& Proxy, QString& ProxyUserName, QString& ProxyPassword) {
                GetPasswordLoginData(Login, Password, SoftwareID, Version, LoginURL, Proxy, ProxyUserName,
                                     ProxyPassword);
            },
            send, error);
        break;
    case lmEDS:
        new TClienLoginThreadDS(
            this, FAttempt,
            [this](TContainerInfoPtr& ContainerInfo, QString& Password, QString& SoftwareID, QString& Version,
                   QString& LoginURL, QString& Proxy, QString& ProxyUserName, QString& ProxyPassword) {
                GetSignatureLoginData(ContainerInfo, Password, SoftwareID, Version, LoginURL, Proxy, ProxyUserName,
                                      ProxyPassword);
            },
            send, error, FSignVerifyFactory);
        break;
    case lmIDCard:
        new TClienLoginThreadIDCard(
            this, FAttempt,
            [this](QString& SoftwareID, QString& Version, QString& LoginURL, QString& Proxy, QString& ProxyUserName,
                   QString& ProxyPassword) {
                GetIDCardLoginData(SoftwareID, Version, LoginURL, Proxy, ProxyUserName, ProxyPassword);
            },
            send, error, FSignVerifyFactory);
        break;
    case lmUndefined:
        break;
    }
}

void TfmClientLogin::GetPasswordLoginData(QString& Login, QString& Password, QString& SoftwareID, QString& Version,
                                          QString& LoginURL, QString& Proxy, QString& ProxyUserName,
                                          QString& ProxyPassword)
{
    Login = EditLoginByPasswordUserName->text().trimmed();
    Password = EditLoginByPasswordUserPassword->text().trimmed();
    GetIDCardLoginData(SoftwareID, Version, LoginURL, Proxy, ProxyUserName, ProxyPassword);
}

void TfmClientLogin::GetSignatureLoginData(TContainerInfoPtr& ContainerInfo, QString& Password, QString& SoftwareID,
                                           QString& Version, QString& LoginURL, QString& Proxy,
                                           QString& ProxyUserName, QString& ProxyPassword)
{
    ContainerInfo = ChosenCertificate();
    Password = EditLoginByEDSCertificatePassword->text().trimmed();
    GetIDCardLoginData(SoftwareID, Version, LoginURL, Proxy, ProxyUserName, ProxyPassword);
}

// Hands out the six values that all three ways of login share. The password and certificate
// variants add their own fields and then call this one, so a new common value belongs here.
void TfmClientLogin::GetIDCardLoginData(QString& SoftwareID, QString& Version, QString& LoginURL, QString& Proxy,
                                        QString& ProxyUserName, QString& ProxyPassword)
{
    SoftwareID = FSoftwareID;
    Version = FVersion;
    LoginURL = FLoginURL;
    Proxy = FProxy;
    ProxyUserName = FProxyUserName;
    ProxyPassword = FProxyPassword;
}

void TfmClientLogin::ReceiveLoginData(const QString& SessionKey, int TraderID, int FirmID, int Role)
{
    SetLoginInProcess(false);
    FAttempt.reset();
    FSessionKey = SessionKey;
    FTraderID = TraderID;
    FFirmID = FirmID;
    FRole = Role;
    // Comes last, since ShowClientLoginDialog reads the four results as soon as exec returns.
    accept();
}

void TfmClientLogin::ReceiveLoginError(const Exception& ErrorObject, int ErrorCode)
{
    // Must come before a password is cleared. It enables the login button outright; the clearing
    // then sends textChanged, whose check turns the button off until a new password is typed. In
    // the opposite order the button would stay enabled over an empty field.
    SetLoginInProcess(false);
    FAttempt.reset();
    const QString text = ErrorTextWithCode(ErrorObject.Message(), ErrorCode);
    if (FLoginMode == lmPassword) {
        EditLoginByPasswordUserPassword->clear();
        EditLoginByPasswordUserPassword->setFocus();
    } else if (FLoginMode == lmEDS && !EditLoginByEDSCertificatePassword->isHidden()) {
        EditLoginByEDSCertificatePassword->clear();
        EditLoginByEDSCertificatePassword->setFocus();
    }
    // Shown last, so the fields are already cleared and the window is ready for the next try when
    // the user closes the box. The ID card and a certificate without a password leave nothing to
    // clear.
    MessageBox(text, windowTitle(), mtCustom, mbOK, mbOK, this);
}

void TfmClientLogin::ButtonCancelClick()
{
    reject();
}

// Esc and the window's close button also end here, not just Cancel, so this is the place where a
// running login is abandoned. The attempt is given up before the dialog closes, so that a late
// answer does not reach it.
void TfmClientLogin::reject()
{
    if (FIsLoginInProcess) {
        if (FAttempt)
            FAttempt->Abandon();
        FAttempt.reset();
        SetLoginInProcess(false);
    }
    QDialog::reject();
}

bool ShowClientLoginDialog(const QString& Caption, const QString& SoftwareID, const QString& LoginURL, int& Role,
                           int& FirmID, int& TraderID, QString& SessionKey, const QString& ProxyPassword,
                           const QString& ProxyUserName, const QString& Proxy, const TSignVerifyFactory& signer)
{
    // Cleared before the checks, so each return of false leaves the caller with zeros and an empty
    // key and not with values from an earlier session.
    Role = 0;
    FirmID = 0;
    TraderID = 0;
    SessionKey.clear();
    // Without an address or a program identifier no login can be made, so the user gets a box and
    // the dialog is not even created. The address is tested first: if both are missing, only that
    // box appears.
    if (LoginURL.isEmpty()) {
        MessageBox(QStringLiteral("Не задан путь подключения"), Caption, mtCustom, mbOK);
        return false;
    }
    if (SoftwareID.isEmpty()) {
        MessageBox(QStringLiteral("Не задан идентификатор приложения"), Caption, mtCustom, mbOK);
        return false;
    }
    TfmClientLogin dialog;
    dialog.setWindowTitle(Caption);
    dialog.SetLoginData(SoftwareID, LoginURL, Proxy, ProxyUserName, ProxyPassword);
    // Needed before exec, because the certificate list is read with this factory soon after the
    // window is shown.
    dialog.SetSignVerifyFactory(signer);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SessionKey = dialog.SessionKey();
    TraderID = dialog.TraderID();
    FirmID = dialog.FirmID();
    Role = dialog.Role();
    return true;
}
