#pragma once
// What the old program read from its own version resource, here fixed by the build.
#include <QString>

class TVersionInfo {
public:
    static QString FileVersion();  // e.g. "1.0.0.1"
    static QString InternalName(); // e.g. "Varnelgrove"
    static QString ProgramName();  // "Varnelgrove": the program's file name without folder and extension
    static QString ProgramDir();   // folder of the running program, without a final separator
    static QString ExeSuffix();    // "" on Linux, ".exe" on Windows
    // ProgramDir() + "/" + ProgramName() + ExeSuffix()
    static QString ProgramPath();
};
