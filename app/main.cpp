// Varnelgrove: the trading client of the felling-services section. The entry fixes the
// process's formats, loads the Russian texts of Qt's own buttons, runs the start-up of the
// data module and, when it brought the main window up, the message loop.
#include "client/startup/UModule.h"
#include "components/krxWorkerThread.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

void SetProcessFormats()
{
    // Numbers read and written by Qt's widgets use "." and no grouping, as the exchange's
    // texts do; dates are formatted by our own formatters ("dd.MM.yyyy"), never by the
    // system's settings, so a later change of those changes nothing here.
    QLocale formats = QLocale::c();
    formats.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(formats);
}

void LoadQtTranslations(QApplication& app, QTranslator& translator)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QStringLiteral("/usr/share/qt6/translations")}) {
        if (translator.load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            app.installTranslator(&translator);
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnelgrove"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/varnelgrove.png")));
    SetProcessFormats();
    QTranslator qtTranslator;
    LoadQtTranslations(app, qtTranslator);

    // The data module outlives the message loop and frees the main window before the
    // application goes.
    int result = 0;
    TClientDataModule dataModule;
    if (dataModule.DataModuleCreate())
        result = app.exec();

    // A worker of an abandoned attempt may still wait on the network: its call is cut
    // short and it gets a moment to end. One that does not (a signing that cannot be
    // interrupted) must not keep a process without a window alive, nor be freed while it
    // runs: the process ends at once.
    if (!TWorkerThread::WaitForAll(TWorkerThread::ExitWaitMs)) {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
