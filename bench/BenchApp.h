#pragma once
// The one application object of the benchmark program, offscreen unless told otherwise; the
// widgets of every benchmark live on it.
#include <QApplication>

inline QApplication& BenchApplication()
{
    static int argc = 1;
    static char name[] = "vg_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
