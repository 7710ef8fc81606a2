#pragma once
// Small helpers shared by the test programs.
#include <QString>
#include <QTemporaryDir>

namespace vgtest {

// Folder of the source tree (fixtures live under tests/.../fixtures).
QString SourceDir();

// Sets (or, with nullptr, clears) an environment variable for one scope.
class TEnv {
public:
    TEnv(const char* name, const char* value);
    ~TEnv();
    TEnv(const TEnv&) = delete;
    TEnv& operator=(const TEnv&) = delete;

private:
    const char* FName;
    QByteArray FOld;
    bool FHad;
};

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
