// The delimited-text reading shared by the comma lists and the settings' address list.
#include "platform/DelimitedText.h"

#include <gtest/gtest.h>

TEST(SplitDelimitedText, ItemsQuotesBlanksAndControlCharacters)
{
    const QString nul(QChar(0));
    struct TCase {
        QString Text;
        QChar Delimiter;
        QStringList Expected;
    };
    const QList<TCase> cases = {
        {"", u';', {}},
        {"http://a;http://b", u';', {"http://a", "http://b"}},
        {"  http://a ; http://b  ", u';', {"http://a", "http://b"}},
        {"http://a http://b\thttp://c", u';', {"http://a", "http://b", "http://c"}},
        {"\"http://a/x y\";http://b", u';', {"http://a/x y", "http://b"}},
        {"\"say \"\"hi\"\"\"", u';', {"say \"hi\""}},
        {"  \"x\"\"y\"\t", u';', {"x\"y"}},
        {"a;;b;", u';', {"a", "", "b", ""}},
        {"\"unclosed;x", u';', {"unclosed;x"}},
        {"32, 99,\"31\"", u',', {"32", "99", "31"}},
        {"a;b", u',', {"a;b"}},
        // U+0000 is a blank like every other character up to U+0020.
        {nul, u';', {}},
        {"a" + nul + "b", u';', {"a", "b"}},
        {nul + ";" + nul, u';', {""}},   // as " ; ": only a delimiter that ends the text adds an item
        {"\"a" + nul + "b\"", u';', {"a" + nul + "b"}},
        {QString::fromUtf16(u"x\u0001\u001F\u0020y;"), u';', {"x", "y", ""}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SplitDelimitedText(c.Text, c.Delimiter), c.Expected) << c.Text.toStdString();
}
