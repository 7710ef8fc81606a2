// The fake-exchange program and its data file.
#include "tests/fakes/FakeSupport.h"

#include "platform/Exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace fakestest;
using ::testing::HasSubstr;

namespace {

// Runs the fake-exchange executable as a child process and, in the last two tests, reads its JSON
// model inside the test process. The fixture finds the executable through ProgramPath and skips
// its tests when there is none; the model tests need no program. StartProgram leaves the process
// running and returns its address, while RunToEnd waits for the exit and fills Stderr. Both drive
// the one Process member, so a run must be over before the next begins.
QString ProgramPath() {
    QStringList candidates;
    const QString bin = qEnvironmentVariable("VG_BINARY_DIR");
    // An unset variable would otherwise give a path from the root of the file system. The
    // directory it names is tried before the one next to the test program.
    if (!bin.isEmpty())
        candidates << bin + "/fakes/exchange/fake-exchange";
    candidates << QCoreApplication::applicationDirPath() + "/../fakes/exchange/fake-exchange";
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable())
            return c;
    return {};
}

// The name is fixed and the file truncated, so a second call on the same directory replaces the
// first text. The QFile destructor closes the file on return, which writes the buffered text out
// before a program reads it.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath("data.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return path;
}

class FakeProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        Program = ProgramPath();
        if (Program.isEmpty())
            GTEST_SKIP() << "fake-exchange is not built";
    }
    void TearDown() override {
        // A failed ASSERT leaves the test before it ends the program, so a process still running
        // is killed here.
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }

    // Starts the program and reads its base address from its first line ("" if none came).
    QString StartProgram(const QStringList& args) {
        Process.start(Program, args);
        if (!Process.waitForStarted(10000))
            return {};
        QByteArray out;
        // Waits in at most 100 steps of 200 ms, about 20 seconds. The line may come in pieces, so
        // they are gathered until a line end is there. A step that times out on a live process
        // goes on to the next; one that fails on an ended process stops the loop.
        for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
            if (!Process.waitForReadyRead(200) && Process.state() == QProcess::NotRunning)
                break;
            out += Process.readAllStandardOutput();
        }
        // The pattern needs the line end, so a port number cut off halfway does not match. Group 1
        // is the address with its port.
        const auto m = QRegularExpression("^fake-exchange listening on (http://127\\.0\\.0\\.1:(\\d+))\n")
                           .match(QString::fromUtf8(out));
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // Runs the program to its end; returns its exit code and keeps its error output.
    int RunToEnd(const QStringList& args) {
        Process.start(Program, args);
        // -1 stands for a program that did not start or ran past 20 seconds, and can't be mistaken
        // for the expected exit code 2.
        if (!Process.waitForFinished(20000))
            return -1;
        Stderr = QString::fromUtf8(Process.readAllStandardError());
        return Process.exitCode();
    }

    QString Program;
    QProcess Process;
    QString Stderr;
    QTemporaryDir Dir;
};

} // namespace

TEST_F(FakeProgramTest, ListensOnAnEphemeralPortUntilTerminated) {
    const QString data = WriteFile(Dir, R"({"notices": "Торги в 10:00", "comment": "ignored"})");
    const QString base = StartProgram({"--port", "0", "--data", data});
    ASSERT_FALSE(base.isEmpty()) << Process.readAllStandardError().toStdString();
    // Port 0 asks the system for a free port, so the printed line must carry the port really
    // bound.
    EXPECT_NE(base, "http://127.0.0.1:0");

    const soap::TSoapMessage r = ClientFor(base + fake::BoardPrefix, TService::MessageBoard)
                                     .Invoke("GetNotices", {TSoapNode::String("Request", "{1}")});
    EXPECT_EQ(Str(r, "Response"), "Торги в 10:00");
    // The trading service knows only the keys its login handed out.
    try {
        ClientFor(base + fake::TradingPrefix, TService::Trading).Invoke("GetTime", {});
        ADD_FAILURE() << "a call without a session key was answered";
    } catch (const Exception& e) {
        EXPECT_THAT(e.Message().toStdString(), HasSubstr("зарегистрированы"));
    }

    Process.terminate();
    ASSERT_TRUE(Process.waitForFinished(10000));
    // On Unix terminate() sends SIGTERM. A process killed by the signal would be reported as
    // CrashExit, so the program has to catch it and leave by itself with code 0.
    EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Process.exitCode(), 0);
}

TEST_F(FakeProgramTest, BadArgumentsAndDataFilesEndWithCode2) {
    struct TCase {
        const char* Name;
        QStringList Args;
        const char* Message;
    };
    const QString broken = Dir.filePath("broken.json");
    {
        QFile f(broken);
        f.open(QIODevice::WriteOnly);
        f.write(R"({"users": [{"login": "a", "role": "three"}]})");
    }
    const TCase cases[] = {
        {"missing file", {"--data", Dir.filePath("none.json")}, "none.json"},
        {"wrong type", {"--data", broken}, "users[0].role"},
        {"bad port", {"--port", "http"}, "--port"},
        {"unknown argument", {"--verbose"}, "--verbose"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RunToEnd(c.Args), 2);
        EXPECT_THAT(Stderr.toStdString(), HasSubstr(c.Message));
    }
}

TEST(FakeModelJsonTest, ReadsEveryKey) {
    const fake::TFakeModel m = fake::TFakeModel::FromJson(R"({
        "users": [{"login": "ivanov", "password": "секрет", "traderId": 11, "firmId": 12, "role": 4}],
        "connections": [{"caption": "Основная", "addresses": ["${BASE}/trade", "${BASE}/update"]}],
        "notices": "N",
        "update": {"currentVersion": "2.0.0.0", "downloadLink": "http://x/y"},
        "trading": {"GetSessions": {"response": "ID_SESSION=3#", "errCode": 6, "result": false,
                                    "errMsg": "E", "allCount": 4, "findCount": 2}},
        "serverTime": "2024-05-01T12:00:00+03:00",
        "future": {"anything": 1}
    })");
    ASSERT_EQ(m.Users.size(), 1);
    EXPECT_EQ(m.Users[0].Login, "ivanov");
    EXPECT_EQ(m.Users[0].Password, "секрет");
    EXPECT_EQ(m.Users[0].Role, 4);
    ASSERT_EQ(m.Connections.size(), 1);
    // Reading leaves ${BASE} as written, since the JSON does not hold the base address.
    EXPECT_EQ(m.Connections[0].Addresses, (QStringList{"${BASE}/trade", "${BASE}/update"}));
    EXPECT_EQ(m.Notices, "N");
    EXPECT_EQ(m.CurrentVersion, "2.0.0.0");
    EXPECT_EQ(m.DownloadLink, "http://x/y");
    const fake::TTradingAnswer a = m.TradingAnswers.value("GetSessions");
    EXPECT_FALSE(a.Return);
    EXPECT_EQ(a.Response, "ID_SESSION=3#");
    EXPECT_EQ(a.ErrCode, 6);
    EXPECT_EQ(a.ErrMsg, "E");
    EXPECT_EQ(a.AllCount, 4);
    EXPECT_EQ(a.FindCount, 2);
    ASSERT_TRUE(m.ServerTime.has_value());
    // 12:00 at +03:00 is 09:00 UTC, so the offset in the text must be honoured whatever zone the
    // machine is in.
    EXPECT_EQ(m.ServerTime->toUTC(), QDateTime::fromString("2024-05-01T09:00:00Z", Qt::ISODate));

    // An empty object keeps the defaults: the demo user.
    const fake::TFakeModel d = fake::TFakeModel::FromJson("{}");
    ASSERT_EQ(d.Users.size(), 1);
    EXPECT_EQ(d.Users[0].Login, "demo");
}

TEST(FakeModelJsonTest, BadDataNamesWhatIsWrong) {
    // Each pair is a text and what the message must contain, mostly the path to the bad value. 1.5
    // is no whole number, and 99999999999 is above 2147483647, the top of a 32-bit int. An unknown
    // name under trading is refused, while ReadsEveryKey has an unknown top-level key accepted.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "JSON"},
        {"[]", "object"},
        {R"({"users": {}})", "users"},
        {R"({"users": [{"password": "x"}]})", "users[0].login"},
        {R"({"users": [{"login": "a", "traderId": 1.5}]})", "users[0].traderId"},
        {R"({"users": [{"login": "a", "role": 99999999999}]})", "users[0].role"},
        {R"({"connections": [{"caption": "c", "addresses": [1]}]})", "connections[0].addresses[0]"},
        {R"({"notices": 5})", "notices"},
        {R"({"trading": {"GetSesions": {}}})", "trading.GetSesions"},
        {R"({"trading": {"GetSessions": {"result": "yes"}}})", "trading.GetSessions.result"},
        {R"({"serverTime": "yesterday"})", "serverTime"},
    };
    for (const auto& [json, key] : cases) {
        SCOPED_TRACE(json);
        try {
            fake::TFakeModel::FromJson(json);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_THAT(e.Message().toStdString(), HasSubstr(key));
        }
    }
}
