// Test entry shared by every test program: one QApplication (offscreen by default) for
// the whole run, so widgets, timers and events work as in the program.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VG_SOURCE_DIR"))
        qputenv("VG_SOURCE_DIR", VG_SOURCE_DIR_DEFAULT);
    if (qEnvironmentVariableIsEmpty("VG_BINARY_DIR"))
        qputenv("VG_BINARY_DIR", VG_BINARY_DIR_DEFAULT);
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
