#pragma once
// Small helpers shared by the test programs.
#include <QString>
#include <QTemporaryDir>

namespace vgtest {

// Folder of the source tree (fixtures live under tests/.../fixtures).
QString SourceDir();

// Points HOME and the XDG folders at a fresh temporary folder for one test.
class TTempHome {
public:
    TTempHome();
    ~TTempHome();
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
    QByteArray FOldHome, FOldConfig, FOldData, FOldDocs;
};

} // namespace vgtest
