#pragma once
// The widget application of a target that fills widgets: made once on the heap and never
// destroyed, so nothing of Qt is torn down among the exit handlers.
#include <QApplication>

namespace fuzzapp {

inline void EnsureApplication()
{
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

} // namespace fuzzapp
