// The update client: per-user folders and the marker, the updater copy, the version check
// against the fake exchange and the hand-over to a recording stand-in for the updater.
#include "components/VGUpdate.h"
#include "components/krxWorkerThread.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks in the folder named by VG_BINARY_DIR first. An unset variable and an empty one read the
// same here, and both fall back to the folder above the running test. The result is only a path;
// InstallUpdater checks that the file exists.
QString FakeUpdaterProgram()
{
    QString bin = qEnvironmentVariable("VG_BINARY_DIR");
    if (bin.isEmpty())
        bin = QCoreApplication::applicationDirPath() + "/.."; // tests/<program> in the build tree
    return QDir(bin).absoluteFilePath("fakes/updater/fake-updater");
}

// A failed open is recorded as a fatal failure, but ASSERT_TRUE returns from this helper only, so
// the calling test goes on. The file is truncated on opening and closed when f leaves scope, so
// the data is on disk for the next step. Missing folders are not created; callers make them with
// mkpath first.
void WriteFile(const QString& path, const QByteArray& data = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

// A program folder with "Varnelgrove" in it, inside a temporary home.
class UpdatePathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgDir = Home.Path() + "/prog";
        ASSERT_TRUE(QDir().mkpath(ProgDir));
        AppPath = ProgDir + "/Varnelgrove";
        // One byte is enough: the tests pass the program's path around and do not start it.
        WriteFile(AppPath);
    }

    // Declared first, so it is destroyed last, after the component that works with paths inside
    // it.
    vgtest::TTempHome Home;
    QString ProgDir, AppPath;
    TUpdateComp Comp;
};

// ProgDir holds no "Varnelgrove.loc" here, and that absence alone makes IsKORXTrader false and
// sends the ini file and the updater copy to the data folder of the temporary home.
TEST_F(UpdatePathsTest, WithoutMarkerTheSettingsAndUpdaterLiveInThePerUserFolder)
{
    const QString data = Home.Path() + "/data";
    EXPECT_EQ(TUpdateComp::GetUserAppDir(), data);
    EXPECT_EQ(TUpdateComp::GetUserDocDir(), Home.Path() + "/Documents");
    EXPECT_FALSE(Comp.IsKORXTrader(AppPath));
    EXPECT_EQ(Comp.GetIniPath(AppPath), data + "/KORX/Varnelgrove/Varnelgrove.ini");

    // The copy keeps the execute bit and replaces an older copy.
    WriteFile(ProgDir + "/_VGUpdate", "new updater");
    // setPermissions replaces the whole set, so the execute bit is added to the permissions the
    // file already has. WriteFile alone gives a file without that bit, and the last check of this
    // test would then prove nothing.
    QFile::setPermissions(ProgDir + "/_VGUpdate", QFile::permissions(ProgDir + "/_VGUpdate") | QFile::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(data + "/KORX/Varnelgrove"));
    // An older copy has to be in the way, because QFile::copy refuses to overwrite. A PrepareFiles
    // that relied on it alone would leave "old" here, and the read below would show that.
    WriteFile(data + "/KORX/Varnelgrove/VGUpdate", "old");

    EXPECT_EQ(Comp.PrepareFiles(AppPath), 0);
    const QString copy = data + "/KORX/Varnelgrove/VGUpdate";
    EXPECT_EQ(TUpdateComp::UpdaterPath(AppPath), copy);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new updater");
    EXPECT_TRUE(QFileInfo(copy).isExecutable());
}

// "Varnelgrove.loc" beside the program is the marker. An updater is put there too, so that the
// missing copy is due to the marker and not to a missing source file.
TEST_F(UpdatePathsTest, WithMarkerTheSettingsAreBesideTheProgramAndNothingIsCopied)
{
    WriteFile(ProgDir + "/Varnelgrove.loc");
    WriteFile(ProgDir + "/_VGUpdate");
    EXPECT_TRUE(Comp.IsKORXTrader(AppPath));
    EXPECT_EQ(Comp.GetIniPath(AppPath), ProgDir + "/Varnelgrove.ini");
    EXPECT_EQ(Comp.PrepareFiles(AppPath), 0);
    // Checks the parent folder rather than the copy, which also shows that no empty per-user
    // folder was made.
    EXPECT_FALSE(QFileInfo::exists(Home.Path() + "/data/KORX"));
}

// A missing "_VGUpdate" is no error for PrepareFiles: it returns 0, shows no box and still creates
// the per-user folder. The absence comes to light later, when Execute wants to start the copy.
TEST_F(UpdatePathsTest, PrepareFilesWithoutAnUpdaterIsSilent)
{
    // Also a home whose data folder does not exist yet.
    QDir(Home.Path() + "/data").removeRecursively();
    TMessageBoxAnswerer boxes;
    EXPECT_EQ(Comp.PrepareFiles(AppPath), 0);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(QFileInfo(Home.Path() + "/data/KORX/Varnelgrove").isDir());
    EXPECT_FALSE(QFileInfo::exists(TUpdateComp::UpdaterPath(AppPath)));
}

// The text before the first colon is the host and the rest is the port, with 0 for a rest that is
// no number. "h:1:2" gives host "h" and rest "1:2", hence 0; "proxy" has no colon, so it is taken
// as a port, and that also gives 0 with an empty host.
TEST(UpdateProxySplit, HostAndPortAtTheFirstColon)
{
    struct Case {
        QString In, Host;
        int Port;
    } cases[] = {
        {"host:3128", "host", 3128},
        {"", "", 0},
        {"3128", "", 3128},       // no colon: the whole value is the port
        {"proxy", "", 0},
        {"host:abc", "host", 0},
        {"h:1:2", "h", 0},
    };
    for (const Case& c : cases) {
        TProxyHostPort r = SplitProxyServer(c.In);
        EXPECT_EQ(r.Host, c.Host) << c.In.toStdString();
        EXPECT_EQ(r.Port, c.Port) << c.In.toStdString();
    }
}

// Execute against the fake exchange, with the recording updater as "_VGUpdate".
class UpdateExecuteTest : public UpdatePathsTest {
protected:
    // The base set-up comes first because AppPath and Home's folders are used here, and the fake
    // is started before its address is read. The tests change single fields of Comp afterwards, so
    // these values are the valid starting point.
    void SetUp() override
    {
        UpdatePathsTest::SetUp();
        Fake.Start();
        Record = Home.Path() + "/updater-args.json";
        // The updater is a separate process and learns where to write its arguments from the
        // environment it inherits, so this has to be set before Execute starts it.
        qputenv("FAKE_UPDATER_RECORD", Record.toUtf8());
        Comp.SetProgramInfo(AppPath, "Varnelgrove", "1.0.0.1");
        Comp.SoftwareID = "{SOFT-ID}";
        Comp.ServerPath = Fake.UpdateAddress();
        Comp.Language = TLanguage::ru;
    }
    // Workers are waited for before the fake is stopped, so that none is cut off in the middle of
    // a call. The variable belongs to the whole process and would otherwise still be set for the
    // tests that follow.
    void TearDown() override
    {
        TWorkerThread::WaitForAll();
        qunsetenv("FAKE_UPDATER_RECORD");
        Fake.Stop();
    }

    // Works in two steps, like a real installation: the program goes beside the application as
    // "_VGUpdate", then PrepareFiles copies it to the per-user folder from which Execute starts
    // it. QFile::copy carries the permissions over, so the execute bit survives. Call it once per
    // test, since that copy fails when the target exists.
    void InstallUpdater()
    {
        const QString program = FakeUpdaterProgram();
        ASSERT_TRUE(QFileInfo::exists(program)) << "build the fake-updater target: " << program.toStdString();
        ASSERT_TRUE(QFile::copy(program, ProgDir + "/_VGUpdate"));
        Comp.PrepareFiles(AppPath);
    }
    void OfferNewVersion()
    {
        Fake.EditModel([](fake::TFakeModel& m) {
            m.CurrentVersion = "1.0.0.7";
            m.DownloadLink = "https://dl.example/vg 1.0.0.7.zip";
        });
    }
    // The arguments the updater recorded (waits for it, bounded).
    QStringList RecordedArguments()
    {
        // ASSERT macros need a void function, so failures come back as marker lists. They cannot
        // equal the expected arguments, and the comparison in the test then prints what went
        // wrong.
        QStringList args;
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(Record); }, 15000))
            return {"<updater did not run>"};
        QFile f(Record);
        if (!f.open(QIODevice::ReadOnly))
            return {"<unreadable>"};
        for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array())
            args << v.toString();
        return args;
    }

    fake::TFakeExchange Fake;
    QString Record;
};

// The fake's model is left as it starts, and the answer 0 means that the program may go on. In the
// other tests 1 means that the updater was started and 2 that the run ended without it.
TEST_F(UpdateExecuteTest, CurrentVersionGoesOnWithoutABox)
{
    TMessageBoxAnswerer boxes;
    EXPECT_EQ(Comp.Execute(), 0);
    EXPECT_EQ(boxes.Count(), 0);

    const QList<fake::TCall> calls = Fake.CallsOf("CheckVersionNew");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Prefix, "/update");
    // The inner quotes are part of the SOAPAction header value itself and are compared with it.
    EXPECT_EQ(calls[0].SoapAction, "\"urn:UpdateSrvIntf-IUpdateSrv#CheckVersionNew\"");
    // Part gives a pointer that is null for an absent part, so it is asserted before it is
    // dereferenced on the next line.
    ASSERT_NE(calls[0].Message.Part("strSoftwareID"), nullptr);
    EXPECT_EQ(calls[0].Message.Part("strSoftwareID")->AsString(), "{SOFT-ID}");
    ASSERT_NE(calls[0].Message.Part("strVersion"), nullptr);
    EXPECT_EQ(calls[0].Message.Part("strVersion")->AsString(), "1.0.0.1");
}

// The updater is installed and a newer version is on offer, so the answer "No" is the one thing
// that keeps the updater from starting.
TEST_F(UpdateExecuteTest, DeclinedUpdateEndsWithoutStartingTheUpdater)
{
    InstallUpdater();
    OfferNewVersion();
    TMessageBoxAnswerer boxes;
    // The answer is queued beforehand because Execute asks its question and uses the reply before
    // it returns.
    boxes.QueueAnswer(mrNo);
    EXPECT_EQ(Comp.Execute(), 2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption, "Varnelgrove");
    EXPECT_EQ(boxes.Last().Text, "Версия программы устарела. Обновить программу?");
    EXPECT_EQ(boxes.Last().Type, mtConfirmation);
    EXPECT_EQ(boxes.Last().Buttons, mbYesNo);
    EXPECT_TRUE(Fake.CallsOf("GetDownloadLinkNew").isEmpty());
    // The updater would run as a process of its own, so its record could appear only after Execute
    // has returned. The pause gives a wrongly started one time to write it.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(Record));
}

// Empty proxy values are not passed as empty arguments: host, user and password become a single
// blank and the port becomes "0", which keeps the count at ten. The password with a blank, quotes
// and a closing backslash has to arrive unchanged, so it tests the quoting of the command line.
TEST_F(UpdateExecuteTest, AcceptedUpdateStartsTheUpdaterWithItsTenArguments)
{
    // The fake exchange is its own proxy: curl sends it the absolute address, which still
    // ends in "/soap/IUpdateSrv".
    const QString host = "127.0.0.1", port = QString::number(Fake.Port());
    struct Case {
        const char* Name;
        QString ProxyServer, ProxyUser, ProxyPass;
        QString Host, Port, User, Pass;
    } cases[] = {
        {"proxy host:port", host + ":" + port, "", "", host, port, " ", " "},
        {"empty proxy", "", "", "", " ", "0", " ", " "},
        {"password with a blank", host + ":" + port, "ivan", "se cret \"x\" \\", host, port, "ivan",
         "se cret \"x\" \\"},
    };
    InstallUpdater();
    OfferNewVersion();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // RecordedArguments waits only for the file to exist, so a record left by the previous
        // round would be read at once as this round's result. The calls are cleared for the same
        // reason: exactly one of each is expected per round.
        QFile::remove(Record);
        Fake.ClearCalls();
        Comp.ProxyServer = c.ProxyServer;
        Comp.ProxyUser = c.ProxyUser;
        Comp.ProxyPass = c.ProxyPass;
        TMessageBoxAnswerer boxes;
        boxes.QueueAnswer(mrYes);
        EXPECT_EQ(Comp.Execute(), 1);
        EXPECT_EQ(boxes.Count(), 1);
        const QStringList expected{"Varnelgrove", "1.0.0.1", "1.0.0.7", c.Host, c.Port, c.User, c.Pass,
                                   ProgDir + "/", "https://dl.example/vg 1.0.0.7.zip", "ru"};
        EXPECT_EQ(RecordedArguments(), expected);

        // Both calls went through the proxy when one was given.
        const QString prefix = c.ProxyServer.isEmpty() ? "/update" : Fake.BaseURL() + "/update";
        ASSERT_EQ(Fake.CallsOf("CheckVersionNew").size(), 1);
        ASSERT_EQ(Fake.CallsOf("GetDownloadLinkNew").size(), 1);
        EXPECT_EQ(Fake.CallsOf("CheckVersionNew")[0].Prefix, prefix);
        EXPECT_EQ(Fake.CallsOf("GetDownloadLinkNew")[0].Prefix, prefix);
    }
}

// Two boxes are expected, the question and then the error, so Last() is the error.
TEST_F(UpdateExecuteTest, MissingUpdaterIsReportedWithItsFullName)
{
    OfferNewVersion(); // PrepareFiles never ran: no copy
    TMessageBoxAnswerer boxes;
    boxes.QueueAnswer(mrYes);
    EXPECT_EQ(Comp.Execute(), 2);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Text, "Невозможно найти файл: " + Home.Path() + "/data/KORX/Varnelgrove/VGUpdate");
    EXPECT_EQ(boxes.Last().Type, mtError);
    EXPECT_EQ(boxes.Last().Caption, "Varnelgrove");
}

// A refusal at the link stage leaves Execute as an exception carrying the service's text, unlike a
// failed version check, which Execute shows in a box itself and answers with 2.
TEST_F(UpdateExecuteTest, RefusedDownloadLinkRaisesTheServiceReason)
{
    InstallUpdater();
    OfferNewVersion();
    fake::TScriptedReply refusal = fake::TScriptedReply::Result(false, "Ссылка недоступна", 5);
    Fake.ScriptNext(fake::TService::Update, "GetDownloadLinkNew", refusal);
    TMessageBoxAnswerer boxes;
    boxes.QueueAnswer(mrYes);
    try {
        Comp.Execute();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Ссылка недоступна");
    }
    EXPECT_EQ(boxes.Count(), 1); // the question only
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(Record));
}

// No answer is queued, because a failed check must not lead to the question. The HTTP texts come
// from the update table: 400 reads "Некорректный запрос" here, where the standard table has
// "Плохой запрос".
TEST_F(UpdateExecuteTest, CheckFailuresShowTheirTextWithTheErrorIcon)
{
    struct Case {
        const char* Name;
        fake::TScriptedReply Reply;
        QString Text;
    } cases[] = {
        {"service error", fake::TScriptedReply::Result(true, "Версия не зарегистрирована", 1),
         "Версия не зарегистрирована"},
        {"HTTP 400", fake::TScriptedReply::HttpStatus(400), "Некорректный запрос"},
        {"HTTP 502", fake::TScriptedReply::HttpStatus(502), "Некорректный шлюз"},
        {"HTTP 404", fake::TScriptedReply::HttpStatus(404), "Ресурс не найден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fake.ScriptNext(fake::TService::Update, "CheckVersionNew", c.Reply);
        TMessageBoxAnswerer boxes;
        EXPECT_EQ(Comp.Execute(), 2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text, c.Text);
        EXPECT_EQ(boxes.Last().Type, mtError);
        EXPECT_EQ(boxes.Last().Caption, "Varnelgrove");
    }
}

TEST_F(UpdateExecuteTest, IncompleteOrWideCheckRepliesAreErrorsNotVersionCurrent)
{
    InstallUpdater();
    OfferNewVersion();
    // In a reply with the code 2 this field carries the new version instead of an error text, so
    // each case below differs from a valid offer in its numbers or missing parts.
    const TSoapNode msg = TSoapNode::String("strErrMsg", "1.0.0.7");
    const struct {
        const char* Name;
        QList<TSoapNode> Reply;
        QString Text;
    } cases[] = {
        {"no answer code", {TSoapNode::Int("return", 0), msg},
         "Ответ сервера на запрос CheckVersionNew не содержит значения \"iErrCode\""},
        {"no return", {msg, TSoapNode::Int("iErrCode", 2)},
         "Ответ сервера на запрос CheckVersionNew не содержит значения \"return\""},
        // 2^32 + 2 must not read as 2, "newer".
        {"answer code wider than 32 bits", {TSoapNode::Int("return", 0), msg, TSoapNode::Int("iErrCode", 4294967298LL)},
         "Значение \"iErrCode\" в ответе сервера не умещается в 32-битное целое"},
        {"return wider than 32 bits", {TSoapNode::Int("return", 4294967298LL), msg, TSoapNode::Int("iErrCode", 2)},
         "Значение \"return\" в ответе сервера не умещается в 32-битное целое"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fake.ScriptNext(fake::TService::Update, "CheckVersionNew", fake::TScriptedReply::Exactly(c.Reply));
        TMessageBoxAnswerer boxes;
        // "Yes" is queued although no question should come: if a bad reply were taken for an
        // offer, the run would go on to the link call and the updater, and the checks after the
        // loop would catch it.
        boxes.QueueAnswer(mrYes);
        EXPECT_EQ(Comp.Execute(), 2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text, c.Text);
        EXPECT_EQ(boxes.Last().Type, mtError);
    }
    EXPECT_TRUE(Fake.CallsOf("GetDownloadLinkNew").isEmpty());
    QTest::qWait(100);
    EXPECT_FALSE(QFileInfo::exists(Record));
}

// The version check gets the fake's normal answer and only the link call is scripted, so each case
// fails after the user has agreed. A link of two blanks counts as no link.
TEST_F(UpdateExecuteTest, IncompleteDownloadLinkRepliesStartNoUpdater)
{
    InstallUpdater();
    OfferNewVersion();
    const struct {
        const char* Name;
        QList<TSoapNode> Reply;
        QString Text;
    } cases[] = {
        {"empty link", {TSoapNode::String("return", "  "), TSoapNode::String("strErrMsg", ""), TSoapNode::Int("iErrCode", 0)},
         TUpdateComp::NoDownloadLinkText()},
        {"no return", {TSoapNode::String("strErrMsg", ""), TSoapNode::Int("iErrCode", 0)},
         "Ответ сервера на запрос GetDownloadLinkNew не содержит значения \"return\""},
        {"no answer code", {TSoapNode::String("return", "https://dl.example/x.zip"), TSoapNode::String("strErrMsg", "")},
         "Ответ сервера на запрос GetDownloadLinkNew не содержит значения \"iErrCode\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fake.ScriptNext(fake::TService::Update, "GetDownloadLinkNew", fake::TScriptedReply::Exactly(c.Reply));
        TMessageBoxAnswerer boxes;
        boxes.QueueAnswer(mrYes);
        try {
            Comp.Execute();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Text);
        }
    }
    QTest::qWait(100);
    EXPECT_FALSE(QFileInfo::exists(Record));
}

TEST_F(UpdateExecuteTest, UpdaterThatCannotStartIsAnError)
{
    // A copy that is no program: the start fails, and that is no success.
    WriteFile(ProgDir + "/_VGUpdate", "not a program");
    // Sets exactly these two bits, so the copy made by PrepareFiles has no execute permission. The
    // file does exist, which is why the text says that it cannot be started and not that it cannot
    // be found.
    QFile::setPermissions(ProgDir + "/_VGUpdate", QFile::ReadOwner | QFile::WriteOwner);
    Comp.PrepareFiles(AppPath);
    OfferNewVersion();
    TMessageBoxAnswerer boxes;
    boxes.QueueAnswer(mrYes);
    EXPECT_EQ(Comp.Execute(), 2);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Text, "Невозможно запустить файл: " + TUpdateComp::UpdaterPath(AppPath));
    EXPECT_EQ(boxes.Last().Type, mtError);
}

TEST_F(UpdateExecuteTest, RefusedConnectionIsACheckError)
{
    // The address is taken while the fake still runs; once it is stopped nothing listens on that
    // port. TearDown stops the fake again, so Stop has to tolerate a second call.
    Comp.ServerPath = Fake.BaseURL();
    Fake.Stop();
    TMessageBoxAnswerer boxes;
    EXPECT_EQ(Comp.Execute(), 2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, "Невозможно установить соединение с сервером");
    EXPECT_EQ(boxes.Last().Type, mtError);
}

// Both parameters are empty but the box names SoftwareID, which fixes the order of the checks. It
// has the type mtCustom, not mtError, and comes before anything is sent.
TEST_F(UpdateExecuteTest, MissingParameterIsShownWithoutACall)
{
    Comp.SoftwareID.clear();
    Comp.ServerPath.clear(); // the first missing one is named
    TMessageBoxAnswerer boxes;
    EXPECT_EQ(Comp.Execute(), 2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, "Не задан параметр \"SoftwareID\"");
    EXPECT_EQ(boxes.Last().Type, mtCustom);
    EXPECT_TRUE(Fake.Calls().isEmpty());
}

} // namespace
