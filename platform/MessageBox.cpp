/*
 * Shows message boxes and translates between button flags, Qt's standard buttons and modal
 * results, with ButtonTable as the one mapping between them. MessageBox first settles the buttons
 * and the default, so both routes work with the same final choice: an installed answerer records
 * the box and replies at once, otherwise a QMessageBox runs until it is closed. Answerers form a
 * chain from CurrentAnswerer through FPrevious, with the newest in front.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace {

// Not owned; null means that real boxes are shown.
TMessageBoxAnswerer* CurrentAnswerer = nullptr;

struct TButtonInfo {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard;
    int Result;
};

// In the order in which the old dialogs placed and chose them.
const TButtonInfo ButtonTable[] = {
    {mbYes, QMessageBox::Yes, mrYes},          {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},             {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbClose, QMessageBox::Close, mrClose},
};

// Drops bits that no table row knows, so that a box always has a button: 0x101 becomes mbYes,
// while 0x100 leaves nothing and becomes mbOK.
TMsgDlgButtons Normalised(TMsgDlgButtons buttons)
{
    TMsgDlgButtons known = 0;
    for (const auto& b : ButtonTable)
        known |= b.Button;
    buttons &= known;
    return buttons == 0 ? TMsgDlgButtons(mbOK) : buttons;
}

TMsgDlgBtn ChooseDefault(TMsgDlgButtons buttons, TMsgDlgBtn wanted)
{
    // The mask test alone would let a combined value such as 0x03 through; the table search
    // accepts single buttons only. Otherwise the first row present wins, so mbOKCancel gives mbOK.
    if (wanted != mbNone && (buttons & wanted) == wanted)
        for (const auto& b : ButtonTable)
            if (b.Button == wanted)
                return wanted;
    for (const auto& b : ButtonTable)
        if (buttons & b.Button)
            return b.Button;
    return mbOK;
}

// What closing the box without pressing a button answers.
int EscapeResult(TMsgDlgButtons buttons)
{
    // The order decides: Yes, No and Cancel together give mrCancel, and Abort, Retry and Ignore
    // give mrAbort.
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    if (buttons & mbClose)
        return mrClose;
    if (buttons & mbOK)
        return mrOk;
    if (buttons & mbAbort)
        return mrAbort;
    return mrNone;
}

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int ModalResultOf(TMsgDlgBtn button)
{
    for (const auto& b : ButtonTable)
        if (b.Button == button)
            return b.Result;
    return mrNone;
}

int MessageBox(const QString& text, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
               TMsgDlgBtn defaultButton, QWidget* owner)
{
    buttons = Normalised(buttons);
    const TMsgDlgBtn def = ChooseDefault(buttons, defaultButton);

    // Asked before any QMessageBox exists, so an answered box creates no widget.
    if (TMessageBoxAnswerer* answerer = TMessageBoxAnswerer::Current()) {
        TMessageBoxRecord record;
        record.Caption = caption;
        record.Text = text;
        record.Type = type;
        record.Buttons = buttons;
        record.DefaultButton = def;
        return answerer->Answer(std::move(record));
    }

    QMessageBox box(owner);
    box.setWindowTitle(caption);
    // By default Qt guesses the format and would render text that looks like markup as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(IconOf(type));
    box.setWindowModality(Qt::ApplicationModal);
    QMessageBox::StandardButtons standard;
    for (const auto& b : ButtonTable)
        if (buttons & b.Button)
            standard |= b.Standard;
    box.setStandardButtons(standard);
    for (const auto& b : ButtonTable)
        if (b.Button == def)
            box.setDefaultButton(b.Standard);
    const int escape = EscapeResult(buttons);
    // A result of mrNone matches no row; the choice of an escape button is then left to Qt.
    for (const auto& b : ButtonTable)
        if (b.Result == escape && (buttons & b.Button))
            box.setEscapeButton(b.Standard);

    box.exec();
    // The button is asked for instead of using the value of exec. It is null when the box ended
    // without one, and the escape result stands in.
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return escape;
    const QMessageBox::StandardButton pressed = box.standardButton(clicked);
    for (const auto& b : ButtonTable)
        if (b.Standard == pressed)
            return b.Result;
    return escape;
}

void ShowMessage(const QString& text, const QString& caption, QWidget* owner)
{
    MessageBox(text, caption, mtInformation, mbOK, mbOK, owner);
}

// ---- test answerer

TMessageBoxAnswerer::TMessageBoxAnswerer(int defaultAnswer) : FDefaultAnswer(defaultAnswer), FPrevious(CurrentAnswerer)
{
    // FPrevious has already taken the old value in the initialiser list. Setting this pointer
    // earlier would make the answerer its own predecessor.
    CurrentAnswerer = this;
}

TMessageBoxAnswerer::~TMessageBoxAnswerer()
{
    // Answerers live in test scopes, so they end in the reverse order of their start.
    if (CurrentAnswerer == this)
        CurrentAnswerer = FPrevious;
}

TMessageBoxAnswerer* TMessageBoxAnswerer::Current()
{
    return CurrentAnswerer;
}

void TMessageBoxAnswerer::QueueAnswer(int result)
{
    FQueue.append(result);
}

const TMessageBoxRecord& TMessageBoxAnswerer::Last() const
{
    // Static, so the returned reference outlives the call. A reference into FBoxes holds only
    // until the list changes, for example through the next box or Clear.
    static const TMessageBoxRecord None{};
    return FBoxes.isEmpty() ? None : FBoxes.constLast();
}

bool TMessageBoxAnswerer::WasShown(const QString& text) const
{
    for (const auto& b : FBoxes)
        if (b.Text == text)
            return true;
    return false;
}

int TMessageBoxAnswerer::Answer(TMessageBoxRecord record)
{
    int result = FQueue.isEmpty() ? FDefaultAnswer : FQueue.takeFirst();
    // A queued mrNone is treated like a default of mrNone: a box whose default is mbYes answers
    // mrYes.
    if (result == mrNone)
        result = ModalResultOf(record.DefaultButton);
    record.Result = result;
    // Stored before the handler runs, so that Last and Boxes already include this box, with its
    // result, when the handler looks.
    FBoxes.append(record);
    if (FOnShow)
        FOnShow(record); // a copy: the handler may show further boxes
    return result;
}
