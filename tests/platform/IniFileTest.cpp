// The settings-file reader.
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Feeds TIniFile exact bytes and checks what comes back for a section, a key and a default. Most
// tests go through Write, which stores the bytes in the fixture's temporary folder and returns the
// path to open; one skips the disk with FromBytes. The shared Sample gathers odd spellings, and
// string lookups in it use a default that is not among its values, so getting the default back
// means the key was not found. The remaining tests cover encodings and missing or oversized input.
class IniFileTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes, const QString& name = "settings.ini")
    {
        // The default name is reused, so a second file in one test needs its own name. QFile
        // closes, and so flushes, when it goes out of scope, before the caller opens the path.
        const QString path = FDir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A new fixture object is made for each test, so no test sees files of another; the folder is
    // deleted with it.
    QTemporaryDir FDir;
};

// Line ends are mixed, and [PATHLOADER] repeats an earlier section in other letters: its MenuID
// must lose to the first one, while its Extra must join the section.
const QByteArray Sample = "Orphan=1\r\n"
                          "; comment=1\r\n"
                          "garbage line without equals\r\n"
                          "[PathLoader]\r\n"
                          "MenuID = \"abc def\"\r\n"
                          "AllowSetProxy=0\r\n"
                          "PathLoaderURL='http://a;http://b'\r\n"
                          "Hex=0x1F\r\n"
                          "Dollar=$10\r\n"
                          "NotInt=true\r\n"
                          "Empty=\r\n"
                          "Unbalanced=\"abc\r\n"
                          "Mixed=\"abc'\r\n"
                          "Key=first\r\n"
                          "key=second\r\n"
                          "  Spaced Key  =  x = y  \r\n"
                          "=no key\r\n"
                          "[ Proxy ]\n"
                          "ProxyServer=host:8080\n"
                          "[PATHLOADER]\n"
                          "MenuID=ignored\n"
                          "Extra=merged\n";

TEST_F(IniFileTest, ValuesQuotesCaseAndFirstOccurrence)
{
    TIniFile ini(Write(Sample));
    EXPECT_EQ(ini.ReadString("pathloader", "menuid", "d"), "abc def");
    EXPECT_EQ(ini.ReadString("PathLoader", "PathLoaderURL", "d"), "http://a;http://b");
    EXPECT_EQ(ini.ReadString("PathLoader", "Empty", "d"), "");
    // Quotes come off only as a matching pair around the whole value.
    EXPECT_EQ(ini.ReadString("PathLoader", "Unbalanced", "d"), "\"abc");
    EXPECT_EQ(ini.ReadString("PathLoader", "Mixed", "d"), "\"abc'");
    EXPECT_EQ(ini.ReadString("PathLoader", "KEY", "d"), "first");
    // The first = splits the line and both sides are trimmed, so the second = belongs to the
    // value.
    EXPECT_EQ(ini.ReadString("PathLoader", "spaced key", "d"), "x = y");
    EXPECT_EQ(ini.ReadString("PathLoader", "Extra", "d"), "merged"); // the section written twice reads as one
    EXPECT_EQ(ini.ReadString("PROXY", "ProxyServer", "d"), "host:8080");
    EXPECT_EQ(ini.ReadString("PathLoader", "Missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("Missing", "MenuID", "d"), "d");
    EXPECT_EQ(ini.ReadString("", "Orphan", "d"), "d");
    EXPECT_EQ(ini.ReadString("PathLoader", "", "d"), "d");

    EXPECT_TRUE(ini.SectionExists("proxy"));
    EXPECT_FALSE(ini.SectionExists("comment"));
    EXPECT_TRUE(ini.ValueExists("PathLoader", "empty"));
    EXPECT_FALSE(ini.ValueExists("PathLoader", "garbage line without equals"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"PathLoader", "Proxy"}));
    EXPECT_EQ(ini.ReadSection("Proxy"), QStringList{"ProxyServer"});
    EXPECT_EQ(ini.ReadSection("pathloader").filter(QRegularExpression("^key$", QRegularExpression::CaseInsensitiveOption)).size(), 1);
    EXPECT_EQ(ini.ReadSectionValues("Proxy"), QStringList{"ProxyServer=host:8080"});
}

TEST_F(IniFileTest, IntegersAndBooleans)
{
    TIniFile ini(Write(Sample));
    EXPECT_EQ(ini.ReadInteger("PathLoader", "Hex", -1), 31);
    EXPECT_EQ(ini.ReadInteger("PathLoader", "Dollar", -1), 16);
    EXPECT_EQ(ini.ReadInteger("PathLoader", "NotInt", -1), -1);
    EXPECT_EQ(ini.ReadInteger("PathLoader", "Missing", 7), 7);
    EXPECT_FALSE(ini.ReadBool("PathLoader", "AllowSetProxy", true));
    // Hex is 31, and a nonzero integer counts as true.
    EXPECT_TRUE(ini.ReadBool("PathLoader", "Hex", false));
    EXPECT_TRUE(ini.ReadBool("PathLoader", "NotInt", true)); // no integer: the default
    EXPECT_FALSE(ini.ReadBool("PathLoader", "NotInt", false));
    EXPECT_TRUE(ini.ReadBool("PathLoader", "Missing", true));
}

TEST_F(IniFileTest, TextEncodings)
{
    const QString proxy = QString::fromUtf8("Прокси");
    // Windows-1251 bytes of "Прокси".
    TIniFile ansi(Write("[\xCF\xF0\xEE\xEA\xF1\xE8]\nUser=\xE8\xE2\xE0\xED\n", "ansi.ini"));
    // These bytes are not valid UTF-8 and must be read as Windows-1251. The lower-case section
    // name shows that case folding covers Cyrillic.
    EXPECT_EQ(ansi.ReadString(QString::fromUtf8("прокси"), "user", "d"), QString::fromUtf8("иван"));
    TIniFile utf8(Write("[Прокси]\nUser=иван\n", "utf8.ini"));
    EXPECT_EQ(utf8.ReadString(proxy, "User", "d"), QString::fromUtf8("иван"));
    // Left in the text, the byte order mark would stand before the bracket and hide the header.
    TIniFile bom(Write("\xEF\xBB\xBF[Proxy]\nUser=иван\n", "bom.ini"));
    EXPECT_EQ(bom.ReadString("Proxy", "User", "d"), QString::fromUtf8("иван"));
}

TEST_F(IniFileTest, MissingOrHugeFile)
{
    TIniFile missing(FDir.filePath("none.ini"));
    EXPECT_EQ(missing.ReadString("PathLoader", "MenuID", "d"), "d");
    EXPECT_TRUE(missing.ReadSections().isEmpty());
    TIniFile folder(FDir.path());
    EXPECT_EQ(folder.ReadInteger("A", "B", 3), 3);

    QByteArray big = "[A]\nFirst=1\n";
    // The filler is one comment line as long as the limit, so the cut falls inside it and Late
    // lies beyond.
    big += QByteArray(TIniFile::MaxFileSize, ';') + "\nLate=1\n";
    TIniFile huge(Write(big, "huge.ini"));
    EXPECT_EQ(huge.ReadInteger("A", "First", 0), 1);
    EXPECT_EQ(huge.ReadInteger("A", "Late", 0), 0); // beyond what is read
}

// As many sections as the size bound allows: each header is found by its folded name (a
// search per header once made such a file take a minute).
TEST_F(IniFileTest, ManySections)
{
    QByteArray text;
    int count = 0;
    while (text.size() < TIniFile::MaxFileSize - 32)
        text += "[S" + QByteArray::number(count++) + "]\n";
    text += "[s0]\nK=merged\n[Ж]\nK=ж\n";
    const TIniFile ini = TIniFile::FromBytes(text);
    // [s0] folds into S0, so of the two added headers just Ж makes a new section.
    EXPECT_EQ(ini.ReadSections().size(), count + 1);
    EXPECT_EQ(ini.ReadString("S0", "k", "d"), "merged");
    EXPECT_TRUE(ini.SectionExists("s" + QString::number(count - 1)));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("ж"), "K", "d"), QString::fromUtf8("ж"));
    EXPECT_FALSE(ini.SectionExists("S" + QString::number(count)));
}

TEST_F(IniFileTest, RawValuesKeepTheirQuotes)
{
    TIniFile ini(Write(Sample));
    EXPECT_EQ(ini.ReadRawString("PathLoader", "MenuID", "d"), "\"abc def\"");
    EXPECT_EQ(ini.ReadRawString("PathLoader", "PathLoaderURL", "d"), "'http://a;http://b'");
    EXPECT_EQ(ini.ReadRawString("PathLoader", "Missing", "d"), "d");
}

} // namespace
