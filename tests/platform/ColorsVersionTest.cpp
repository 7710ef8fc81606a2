// Windows colour values and the build's version data.
#include "platform/Colors.h"
#include "platform/VersionInfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Pins two platform helpers by exact results: the conversion between 0xBBGGRR integers and QColor
// in both directions, and the build's version strings together with paths that must agree with
// QCoreApplication.
TEST(Colors, BlueIsTheHighByte)
{
    // 0x73D8F9 splits into blue 0x73, green 0xD8 and red 0xF9.
    EXPECT_EQ(BGRToColor(0x73D8F9), QColor(0xF9, 0xD8, 0x73));
    EXPECT_EQ(BGRToColor(0xFF0000), QColor(Qt::blue));
    EXPECT_EQ(BGRToColor(0x0000FF), QColor(Qt::red));
    EXPECT_EQ(ColorToBGR(QColor(0xF9, 0xD8, 0x73)), 0x73D8F9u);
}

TEST(VersionInfo, FromTheBuild)
{
    EXPECT_EQ(TVersionInfo::ProgramName(), "Varnelgrove");
    EXPECT_FALSE(TVersionInfo::FileVersion().isEmpty());
    EXPECT_FALSE(TVersionInfo::InternalName().isEmpty());
    EXPECT_EQ(TVersionInfo::ExeSuffix(), "");
    EXPECT_EQ(TVersionInfo::ProgramDir(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(TVersionInfo::ProgramPath(), QCoreApplication::applicationDirPath() + "/Varnelgrove");
}

} // namespace
