#pragma once
// Reading our .xls files back with readers nobody here wrote: xlrd under Debian's own
// python3 (the interpreter python3-xlrd installs into) and LibreOffice headless.
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace vgtest {

inline constexpr const char* DebianPython = "/usr/bin/python3";

// Runs tests/xls_readback.py in the mode ("xls" or "xlsx") and returns its JSON.
inline QJsonObject ReadSpreadsheetBack(const QString& mode, const QString& file)
{
    QProcess p;
    p.start(QString::fromLatin1(DebianPython),
            {SourceDir() + QStringLiteral("/tests/xls_readback.py"), mode, file});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "reading back " << file.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError) {
        ADD_FAILURE() << "no JSON from the reader: " << error.errorString().toStdString();
        return {};
    }
    return doc.object();
}

inline QJsonObject ReadXlsBack(const QString& file)
{
    return ReadSpreadsheetBack(QStringLiteral("xls"), file);
}

// The cell (0-based, as xlrd counts) of a sheet read back; empty when the file has none.
inline QJsonObject CellAt(const QJsonObject& sheet, int row, int col)
{
    for (const QJsonValue& v : sheet.value(u"cells").toArray()) {
        const QJsonObject c = v.toObject();
        if (c.value(u"r").toInt() == row && c.value(u"c").toInt() == col)
            return c;
    }
    return {};
}

inline QString CellText(const QJsonObject& sheet, int row, int col)
{
    const QJsonValue v = CellAt(sheet, row, col).value(u"value");
    return v.isString() ? v.toString() : QString::number(v.toDouble());
}

// The format of a cell as xlrd resolves it.
inline QJsonObject CellXf(const QJsonObject& book, const QJsonObject& sheet, int row, int col)
{
    const QJsonObject c = CellAt(sheet, row, col);
    if (c.isEmpty())
        return {};
    return book.value(u"xfs").toArray().at(c.value(u"xf").toInt()).toObject();
}

inline QString SofficePath()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Converts the file with LibreOffice headless (a fresh profile) into outDir; the path of
// the result, empty on failure.
inline QString ConvertWithSoffice(const QString& file, const QString& filter, const QString& extension,
                                  const QString& outDir)
{
    QTemporaryDir profile;
    QProcess p;
    p.start(SofficePath(), {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir, file});
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "LibreOffice did not finish converting " << file.toStdString();
        return {};
    }
    const QString result = outDir + u'/' + QFileInfo(file).completeBaseName() + u'.' + extension;
    if (!QFileInfo::exists(result))
        ADD_FAILURE() << "LibreOffice wrote no " << extension.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    return QFileInfo::exists(result) ? result : QString();
}

} // namespace vgtest
