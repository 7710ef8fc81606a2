// Stands in for the external updater in tests: records the arguments it was started with
// (as a JSON array of strings, one element per argument) and exits.
// The record goes to $FAKE_UPDATER_RECORD, else beside the program as "<program>.args".
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst(); // the program itself

    QString target = qEnvironmentVariable("FAKE_UPDATER_RECORD");
    if (target.isEmpty())
        target = QCoreApplication::applicationFilePath() + QStringLiteral(".args");

    QJsonArray list;
    for (const QString& a : args)
        list.append(a);
    // Written whole or not at all, so a test polling for the file never reads half of it.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    out.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    return out.commit() ? 0 : 2;
}
