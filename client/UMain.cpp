#include "client/UMain.h"

#include <QLabel>
#include <QStatusBar>

TFMain::TFMain(QWidget* parent) : QMainWindow(parent), lblCurrentState(new QLabel(QStringLiteral("..."), this))
{
    setObjectName(QStringLiteral("FMain"));
    lblCurrentState->setObjectName(QStringLiteral("lblCurrentState"));
    // Service texts land here: never rich text.
    lblCurrentState->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(lblCurrentState, 1);
}

TFMain::~TFMain() = default;

void TFMain::StopTimers(bool bStopAll)
{
    // The window has no polling timers yet; they stop here once it has them.
    Q_UNUSED(bStopAll);
}
