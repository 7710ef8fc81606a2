/*
 * Asks the service for the trading sessions of the main window's section and writes the chosen one
 * into that window's session. Init must run before the dialog is shown: it fills the list and the
 * combo box together and takes a lone session itself. With several, the dialog is run by the
 * caller and its OK button takes the selected row. Both ways end in TakeSession, where the shared
 * session data is changed.
 */
#include "client/startup/USessions.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/window/UMain.h"
#include "client/common/ExceptionText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TFSessions::TFSessions(TFMain& main, QWidget* parent) : QDialog(parent), FMain(main)
{
    setObjectName(QStringLiteral("FSessions"));
    setWindowTitle(QStringLiteral("Выбор торговой сессии"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    lblSession = new QLabel(QStringLiteral("Сессия"), this);
    lblSession->setObjectName(QStringLiteral("lblSession"));
    cbSessions = new QComboBox(this);
    cbSessions->setObjectName(QStringLiteral("cbSessions"));
    cbSessions->setMinimumWidth(460);
    cbSessions->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnOK = new QPushButton(QStringLiteral(" Выбрать "), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setVerticalSpacing(14);
    grid->addWidget(lblSession, 0, 0);
    grid->addWidget(cbSessions, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    lblSession->setBuddy(cbSessions);

    // OK goes to btnOKClick and not straight to accept, because the session has to be stored
    // before exec() returns.
    connect(btnOK, &QPushButton::clicked, this, &TFSessions::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A result of 0 covers a negative section, a refusal, an exception and an empty list. Only the
// exception is shown here; the caller gives its own message for 0.
int TFSessions::Init()
{
    if (FMain.Session.SectionId < 0)
        return 0;
    QString response, errMsg;
    int errCode = 0;
    try {
        // MarketTypeId is sent as it stands, and TakeSession later overwrites it with the chosen
        // session's type, so an Init after a choice asks for that market type.
        const QString request = TRequestText()
                                    .AddInt(QStringLiteral("ID_SECTION"), FMain.Session.SectionId)
                                    .AddInt(QStringLiteral("ID_TYPE_MARKET"), FMain.Session.MarketTypeId)
                                    .Text(RequestEndOf(u"GetSessions"));
        if (!FMain.Service().GetSessions(request, response, errMsg, errCode))
            return 0;
    } catch (const std::exception& e) {
        FMain.ShowException(ExceptionText(e));
        return 0;
    }

    // The old contents go only after a successful answer, so a failed call leaves the combo box
    // and FSessions as they were, still matching.
    cbSessions->clear();
    FSessions.clear();
    const TResponseText records(response);
    for (int i = 0; i < records.Count(); ++i) {
        const TRecordFields& r = records[i];
        TSessionRecord s;
        s.SessionId = r.IntField(u"ID_SESSION", 0);
        s.MarketType = r.IntField(u"ID_TYPE_MARKET", 0);
        s.SessionType = r.IntField(u"TYPE_SESSION", 0);
        s.Name = r.Field(u"NAME_SESSION");
        // Both lists grow in the same pass, so combo row i is FSessions[i]: choosing the third row
        // gives index 2 and takes the third record. Sorting or filtering one of them alone would
        // take the wrong session.
        FSessions.append(s);
        cbSessions->addItem(s.Name, s.SessionId);
    }
    if (FSessions.isEmpty())
        return 0;
    if (FSessions.size() == 1)
        TakeSession(0);
    // The first session is preselected, so pressing OK at once takes that one.
    cbSessions->setCurrentIndex(0);
    return int(FSessions.size());
}

void TFSessions::TakeSession(int index)
{
    if (index < 0 || index >= FSessions.size())
        return;
    const TSessionRecord& s = FSessions.at(index);
    FMain.Session.SessionId = s.SessionId;
    FMain.Session.MarketTypeId = s.MarketType;
    FMain.Session.SessionName = s.Name;
    FMain.Session.StartupStep = 2;
}

void TFSessions::btnOKClick()
{
    // Nothing to take: the dialog stays open.
    if (cbSessions->currentIndex() < 0)
        return;
    // Stored before accept(), as the caller asks for the stage of this session as soon as exec()
    // returns.
    TakeSession(cbSessions->currentIndex());
    accept();
}
