#pragma once
// The one place that builds message boxes: caption, plain text, icon, buttons and default
// button, application-modal. Tests install a TMessageBoxAnswerer, which records every box and
// answers it without showing a window.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button flags; combine with "|": mbYes | mbNo.
enum TMsgDlgBtn : int {
    mbNone = 0,
    mbYes = 0x01,
    mbNo = 0x02,
    mbOK = 0x04,
    mbCancel = 0x08,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbClose = 0x80,
};
using TMsgDlgButtons = int;
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// Results (the old modal results; same numbers as the Windows IDOK ... IDNO).
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
};

// The result a button gives (mbYes -> mrYes ...), mrNone for mbNone.
int ModalResultOf(TMsgDlgBtn button);

// Shows the box and returns the result of the pressed button. The text is always plain text.
// A default button that is not among the buttons (or mbNone) means the first of them, in the
// order Yes, No, OK, Cancel, Abort, Retry, Ignore, Close; no buttons at all means OK.
// Closing the box without a button (Esc, window close) gives mrCancel when it has Cancel,
// mrNo for Yes/No, else the result of its only/escape button.
int MessageBox(const QString& text, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
               TMsgDlgBtn defaultButton = mbNone, QWidget* owner = nullptr);

// Information box with OK.
void ShowMessage(const QString& text, const QString& caption, QWidget* owner = nullptr);

// One box as the answerer saw it.
struct TMessageBoxRecord {
    QString Caption;
    QString Text;
    TMsgDlgType Type = mtInformation;
    TMsgDlgButtons Buttons = mbOK;
    TMsgDlgBtn DefaultButton = mbOK; // after the rule above
    int Result = mrNone;             // the answer given
};

// Tests: while one is alive, MessageBox shows no window. Each box is recorded and answered
// with the next queued answer, or when the queue is empty with the default answer (mrNone:
// the box's default button, as if Enter was pressed). The newest answerer wins.
class TMessageBoxAnswerer {
public:
    explicit TMessageBoxAnswerer(int defaultAnswer = mrNone);
    ~TMessageBoxAnswerer();
    TMessageBoxAnswerer(const TMessageBoxAnswerer&) = delete;
    TMessageBoxAnswerer& operator=(const TMessageBoxAnswerer&) = delete;

    void QueueAnswer(int result);
    void SetDefaultAnswer(int result) { FDefaultAnswer = result; }
    // Called for each box as it is answered (e.g. to look at the program's state then).
    void SetOnShow(std::function<void(const TMessageBoxRecord&)> onShow) { FOnShow = std::move(onShow); }

    const QList<TMessageBoxRecord>& Boxes() const { return FBoxes; }
    int Count() const { return int(FBoxes.size()); }
    const TMessageBoxRecord& Last() const; // the last box (an empty record when none)
    int PendingAnswers() const { return int(FQueue.size()); }
    // Whether a box with exactly this text was shown.
    bool WasShown(const QString& text) const;
    void Clear() { FBoxes.clear(); }

    // Used by MessageBox.
    static TMessageBoxAnswerer* Current();
    int Answer(TMessageBoxRecord record);

private:
    int FDefaultAnswer;
    QList<int> FQueue;
    QList<TMessageBoxRecord> FBoxes;
    std::function<void(const TMessageBoxRecord&)> FOnShow;
    TMessageBoxAnswerer* FPrevious;
};
