// The login items on the XDG autostart folder, the handler that puts the program there, and
// the start-up step that calls it.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "App.h"
#include "ClassLoginItemsHandler.h"
#include "Dictionary.h"
#include "FolderItem.h"
#include "LoginItemsMBS.h"

// Readable failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A reading of a Desktop Entry file of our own, by freedesktop.org's Desktop Entry rules:
// the [Desktop Entry] group's keys with string escapes undone.
QMap<QString, QString> ParseDesktopEntry(const QByteArray& bytes)
{
    QMap<QString, QString> keys;
    QString group;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            group = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            continue;
        }
        // The group name starts empty, so keys before the first header are passed over like those
        // of other groups.
        if (group != QLatin1String("Desktop Entry"))
            continue;
        // The first "=" divides key from value, so "Exec=env LANG=C bar" keeps its second "=" in
        // the value. A line with no "=" or with nothing before it is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString value;
        const QString raw = line.mid(eq + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept as it stands.
            if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            // This undoes the outer of two layers of escaping; SplitExec undoes the inner one. A
            // single backslash in a path is four in the file, two after this loop and one after
            // SplitExec. The character after an unknown escape stands for itself.
            const QChar e = raw[++i];
            value += e == QLatin1Char('s') ? QChar(' ') : e == QLatin1Char('n') ? QChar('\n')
                   : e == QLatin1Char('t') ? QChar('\t') : e == QLatin1Char('r') ? QChar('\r') : e;
        }
        // When a key occurs twice in the group, the later value replaces the earlier.
        keys.insert(line.left(eq).trimmed(), value);
    }
    return keys;
}

// Exec split into arguments: double quotes group, a backslash inside them escapes one of
// '"', '`', '$', '\\'; "%%" is a literal "%" (quoted or not). Empty list for a malformed line.
QStringList SplitExec(const QString& exec)
{
    QStringList args;
    QString arg;
    // "have" tells an empty argument from none at all: a pair of quotes with nothing inside counts
    // as an argument, while a run of spaces adds nothing.
    bool have = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char('%')) {
            if (i + 1 >= exec.size() || exec[i + 1] != QLatin1Char('%'))
                return {};   // no field code is expected in our entries
            // Steps over the second "%", so "100%%" gives "100%".
            arg += exec[++i];
            have = true;
        } else if (quoted) {
            // Inside quotes '"', '`', '$' and '\\' stand only escaped.
            const QString escapable = QStringLiteral("\"`$\\");
            // The closing quote ends the grouping but not the argument: text right after it, up to
            // the next space, still joins on.
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < exec.size() && escapable.contains(exec[i + 1]))
                arg += exec[++i];
            else if (escapable.contains(c))
                return {};
            else
                arg += c;
        } else if (c == QLatin1Char(' ')) {
            if (have)
                args << arg;
            arg.clear();
            have = false;
        } else if (c == QLatin1Char('"')) {
            quoted = have = true;
        } else {
            // Outside quotes no reserved character may stand.
            if (QStringLiteral("\t\n\"'\\><~|&;$*?#()`").contains(c))
                return {};
            arg += c;
            have = true;
        }
    }
    // A quote left open makes the line malformed, so what was gathered so far is dropped.
    if (quoted)
        return {};
    // The last argument has no space after it to end it, so it is added here.
    if (have)
        args << arg;
    return args;
}

// A file that cannot be opened gives the same empty result as an empty one. In a Snapshot a
// deleted entry therefore shows up as changed content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns nothing because ASSERT_TRUE needs a void function. The file is closed, and its content
// flushed, when f goes out of scope.
void WriteFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

// Points XDG_CONFIG_HOME at a temporary folder, so the tests neither read nor change the login
// items of the user who runs them. The autostart folder does not exist at first; PutEntry or the
// handler makes it.
class LoginItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mConfig.isValid() && mApps.isValid());
        // Must be read before the next line overwrites it, as TearDown puts this value back.
        mOldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", mConfig.path().toLocal8Bit());
        autostart = QDir(mConfig.path()).filePath(QStringLiteral("autostart"));
        UseApplicationFolder(QStringLiteral("Applications"));
    }
    void TearDown() override
    {
        SetApplicationFolderForTesting(QString());
        // A variable that was unset before comes back as an empty one, which the XDG rules treat
        // alike.
        qputenv("XDG_CONFIG_HOME", mOldConfig);
    }

    // Makes folder/Zentrilo.app/Zentrilo, a program that notes the path it was started as,
    // and makes folder the one that holds the application.
    void UseApplicationFolder(const QString& name)
    {
        // A test may call this again: appFolder and executable then move to the new folder, and
        // the earlier folder stays on disk until mApps is destroyed.
        appFolder = QDir(mApps.path()).filePath(name);
        const QString bundle = QDir(appFolder).filePath(QStringLiteral("Zentrilo.app"));
        ASSERT_TRUE(QDir().mkpath(bundle));
        executable = QDir(bundle).filePath(QStringLiteral("Zentrilo"));
        // printf writes no line end, so the file holds exactly the path and can be compared with
        // it. The quotes around $0 keep paths with spaces or "$" in one piece.
        WriteFile(executable, "#!/bin/sh\nprintf '%s' \"$0\" > \"$(dirname \"$0\")/started\"\n");
        // A newly written file is not executable, and the desktop session could not start it.
        QFile::setPermissions(executable, QFile::permissions(executable) | QFileDevice::ExeOwner);
        SetApplicationFolderForTesting(appFolder);
    }

    // mkpath also succeeds when the folder is there already, so entries can be put one after
    // another; the same file name replaces the earlier entry.
    void PutEntry(const QString& fileName, const QByteArray& content)
    {
        ASSERT_TRUE(QDir().mkpath(autostart));
        WriteFile(QDir(autostart).filePath(fileName), content);
    }

    // Other programs' entries: one sorted before ours, one after, one with the file name
    // that ours would take.
    void PutOtherEntries()
    {
        PutEntry(QStringLiteral("aaa-clock.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Clock\nExec=/usr/bin/clock --tray\n");
        // This one has our file name but starts another program, so telling entries apart by file
        // name would delete or overwrite it.
        PutEntry(QStringLiteral("Zentrilo.app.desktop"),
                 "# someone else's\n[Desktop Entry]\nType=Application\nName=Notes\nExec=\"/opt/My Notes/notes\" %U\n");
        PutEntry(QStringLiteral("zzz-other-bundle.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Other\nExec=/opt/Other.app/Other\n");
    }

    QStringList EntryFiles() const
    {
        // Sorting by name makes the result comparable with a fixed list. A folder that does not
        // exist gives an empty list.
        return QDir(autostart).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    }

    QMap<QString, QByteArray> Snapshot(const QStringList& names) const
    {
        QMap<QString, QByteArray> out;
        for (const QString& n : names)
            out.insert(n, ReadAll(QDir(autostart).filePath(n)));
        return out;
    }

    // The entry files that belong to the program (they name our bundle).
    QStringList OurEntries() const
    {
        // Looks at the raw bytes instead of asking LoginItemsMBS, so the check does not lean on
        // the code under test.
        QStringList out;
        for (const QString& n : EntryFiles())
            if (ReadAll(QDir(autostart).filePath(n)).contains("Zentrilo.app/Zentrilo"))
                out << n;
        return out;
    }

    QString autostart, appFolder, executable;

private:
    // Both folders are removed with their contents when the fixture is destroyed, after TearDown.
    QTemporaryDir mConfig, mApps;
    QByteArray mOldConfig;
};

TEST_F(LoginItemsTest, AddOnEmptyListGivesOneEntryThatIsFound)
{
    ClassLoginItemsHandler handler;
    EXPECT_FALSE(handler.AppAlreadyALoginItem());
    handler.RemoveLoginItem();   // nothing to remove, and no folder yet
    EXPECT_TRUE(EntryFiles().isEmpty());

    handler.AddLoginItem();
    ASSERT_EQ(EntryFiles().size(), 1);
    EXPECT_TRUE(handler.AppAlreadyALoginItem());
    LoginItemsMBS list;
    ASSERT_EQ(list.Count(), 1);
    // The name is that of the bundle folder, with its ending, not that of the executable inside
    // it.
    EXPECT_EQ(list.Name(0), QStringLiteral("Zentrilo.app"));
    // No temporary file is left beside the entry.
    EXPECT_EQ(QDir(autostart).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(LoginItemsTest, EarlierEntriesAreAllReplacedAndOthersLeftAlone)
{
    PutOtherEntries();
    // Two entries of the program: one we wrote at an earlier launch from another folder, and
    // one made by hand that starts the bundle's executable.
    PutEntry(QStringLiteral("Zentrilo.app-2.desktop"),
             "[Desktop Entry]\nType=Application\nName=Zentrilo\nExec=/old/place/Zentrilo.app/Zentrilo\n"
             "X-Zentrilo-Item=/old/place/Zentrilo.app\n");
    PutEntry(QStringLiteral("my-ticker.desktop"),
             "[Desktop Entry]\nType=Application\nName=Ticker\nExec=\"/home/me/Zentrilo.app/Zentrilo\"\n");
    // In the order EntryFiles gives, where upper case sorts before lower case.
    const QStringList others = {QStringLiteral("Zentrilo.app.desktop"), QStringLiteral("aaa-clock.desktop"),
                                QStringLiteral("zzz-other-bundle.desktop")};
    const auto before = Snapshot(others);

    ClassLoginItemsHandler handler;
    // Neither entry points into the current application folder: what counts is the bundle's name,
    // wherever it lies.
    EXPECT_TRUE(handler.AppAlreadyALoginItem());
    handler.RemoveLoginItem();
    EXPECT_FALSE(handler.AppAlreadyALoginItem());
    // Both entries are gone, also the hand-made one, which has no X-Zentrilo-Item key.
    EXPECT_EQ(EntryFiles(), others);

    handler.AddLoginItem();
    // Adding again must replace the entry, not place a second one beside it.
    handler.AddLoginItem();
    EXPECT_TRUE(handler.AppAlreadyALoginItem());
    const QStringList ours = OurEntries();
    ASSERT_EQ(ours.size(), 1);
    EXPECT_EQ(Snapshot(others), before);

    // The other entries keep their order, and their names come from their programs.
    LoginItemsMBS list;
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Name(i);
    // Ours comes first, then the others by file name; "notes" is the program in
    // Zentrilo.app.desktop.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Zentrilo.app"), QStringLiteral("notes"),
                                  QStringLiteral("clock"), QStringLiteral("Other.app")}));
}

TEST_F(LoginItemsTest, WithoutTheBundleOldEntriesGoAndNothingIsAdded)
{
    PutEntry(QStringLiteral("Zentrilo.app.desktop"),
             "[Desktop Entry]\nType=Application\nName=Zentrilo\nExec=/x/Zentrilo.app/Zentrilo\n"
             "X-Zentrilo-Item=/x/Zentrilo.app\n");
    // This folder is not created, so there is no bundle to add. The old entry must go all the
    // same.
    SetApplicationFolderForTesting(QDir(appFolder).filePath(QStringLiteral("nowhere")));
    ClassLoginItemsHandler().AddLoginItem();
    EXPECT_TRUE(EntryFiles().isEmpty());
}

TEST_F(LoginItemsTest, NamesOfOtherProgramsEntriesComeFromTheirExec)
{
    struct Case { const char* exec; const char* name; };
    // The name is the last part of the program's path; env and its assignments are stepped over.
    // The bundle's name is used when the executable is called like the bundle: Other.app/Other
    // gives "Other.app", Other.app/helper gives "helper". Without Exec the entry still counts,
    // with an empty name.
    const std::vector<Case> cases = {
        {"Exec=/usr/bin/clock --tray", "clock"},
        {"Exec=firefox %u", "firefox"},
        {"Exec=\"/opt/My App/bin/tool\" --x", "tool"},
        {"Exec=env LANG=C /usr/bin/bar", "bar"},
        {"Exec=/opt/Other.app/Other", "Other.app"},
        {"Exec=/opt/Other.app/helper", "helper"},
        {"Name=No program", ""},
    };
    ASSERT_TRUE(QDir().mkpath(autostart));
    // The files are e0 to e6, so the order by name is the order of the cases and index i fits
    // both. From ten cases on, e10 would sort before e2.
    for (size_t i = 0; i < cases.size(); ++i)
        PutEntry(QStringLiteral("e%1.desktop").arg(i),
                 QByteArray("[Desktop Entry]\nType=Application\n") + cases[i].exec + "\n");
    LoginItemsMBS list;
    ASSERT_EQ(list.Count(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].exec);
        EXPECT_EQ(list.Name(int(i)), QString::fromUtf8(cases[i].name));
    }
}

// Starts an entry the way a GLib-based desktop session does, when the tool is there, and
// gives the path the program was started as.
QString LaunchWithGio(const QString& entry, const QString& startedFile)
{
    // The texts in parentheses cannot be mistaken for a started path, since that is absolute.
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        return QStringLiteral("(no gio)");
    QProcess gio;
    gio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
    // gio may end before the program it launched has done its work, so its success alone proves
    // nothing and the loop below waits for the file.
    if (!gio.waitForFinished(10000) || gio.exitCode() != 0)
        return QStringLiteral("(gio failed)");
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        // The shell creates the file before printf fills it, so its size is tested and not its
        // existence. A new QFileInfo each time avoids a remembered size.
        if (QFileInfo(startedFile).size() > 0)
            return QString::fromUtf8(ReadAll(startedFile));
        QThread::msleep(10);
    }
    return QStringLiteral("(not started)");
}

TEST_F(LoginItemsTest, WrittenEntryStartsTheBundleWhateverItsPath)
{
    // The names strain each layer in turn: quotes, "$" and backquotes, "%" codes, backslashes,
    // characters that Exec reserves, a tab and letters outside ASCII.
    const std::vector<QString> folders = {
        QStringLiteral("Applications"),
        QStringLiteral("My Apps"),
        QStringLiteral("say \"hi\" it's"),
        QStringLiteral("cost $HOME `id`"),
        QStringLiteral("100% %u %f done"),
        QStringLiteral("back\\slash"),
        QStringLiteral("a;b&c|d<e>f~g#h*i?j(k)"),
        QStringLiteral("tab\there"),
        QStringLiteral("Über ünïcode"),
    };
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        UseApplicationFolder(folder);
        ClassLoginItemsHandler().AddLoginItem();
        const QStringList files = EntryFiles();
        ASSERT_EQ(files.size(), 1);
        const QString path = QDir(autostart).filePath(files.first());
        const QByteArray bytes = ReadAll(path);
        const auto keys = ParseDesktopEntry(bytes);

        EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        EXPECT_FALSE(keys.value(QStringLiteral("Name")).isEmpty());
        // "Hidden" would mark the entry deleted.
        EXPECT_FALSE(keys.contains(QStringLiteral("Hidden")));
        EXPECT_EQ(keys.value(QStringLiteral("X-Zentrilo-Hidden")), QStringLiteral("true"));
        QStringList args = SplitExec(keys.value(QStringLiteral("Exec")));
        // A program may be started through env; then env is given just the program.
        if (args.value(0) == QLatin1String("env"))
            args.removeFirst();
        // The whole path must arrive as one argument, with nothing after it.
        EXPECT_EQ(args, QStringList{executable}) << bytes.toStdString();

        LoginItemsMBS list;
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Name(0), QStringLiteral("Zentrilo.app"));

        // The note lies beside the executable, and each folder has its own, so one left by an
        // earlier round cannot be taken for this one.
        const QString started = QDir(QFileInfo(executable).path()).filePath(QStringLiteral("started"));
        const QString launched = LaunchWithGio(path, started);
        // Where gio is not installed, the checks on the parsed entry stand alone.
        if (launched != QLatin1String("(no gio)")) {
            EXPECT_EQ(launched, executable) << bytes.toStdString();
        }

        // Leaves the folder empty for the next round, which expects exactly one file.
        ClassLoginItemsHandler().RemoveLoginItem();
        EXPECT_TRUE(EntryFiles().isEmpty());
    }
}

TEST_F(LoginItemsTest, ProgramPathWithEqualsSignIsNotAdded)
{
    // An Exec program may not hold "=": no entry is better than one that starts nothing.
    UseApplicationFolder(QStringLiteral("a=b"));
    ClassLoginItemsHandler().AddLoginItem();
    EXPECT_TRUE(EntryFiles().isEmpty());
}

class StartupLoginItemTest : public LoginItemsTest {
protected:
    void CheckAtStartup(const QVariant& startAtLogin)
    {
        // The keyword "class" makes the name mean the type even where a function or variable
        // called App is in scope.
        auto app = std::make_shared<class App>();
        Application::SetCurrent(app);
        app->PrefsDictionary = std::make_shared<Dictionary>();
        app->PrefsDictionary->SetValue(QStringLiteral("startatlogin"), startAtLogin);
        app->CheckAddToLoginItems();
        // Each call runs a start-up of its own; the base fixture's TearDown does not reset the
        // current application.
        Application::SetCurrent(nullptr);
    }
};

TEST_F(StartupLoginItemTest, FalseNeitherAddsNorRemoves)
{
    CheckAtStartup(QStringLiteral("False"));
    EXPECT_TRUE(EntryFiles().isEmpty());

    const QByteArray earlier = "[Desktop Entry]\nType=Application\nName=Zentrilo\n"
                               "Exec=/old/Zentrilo.app/Zentrilo\nX-Zentrilo-Item=/old/Zentrilo.app\n";
    PutEntry(QStringLiteral("Zentrilo.app.desktop"), earlier);
    CheckAtStartup(QStringLiteral("False"));
    EXPECT_EQ(EntryFiles(), QStringList{QStringLiteral("Zentrilo.app.desktop")});
    // Compared byte by byte, so an entry rewritten with the same meaning would fail too.
    EXPECT_EQ(ReadAll(QDir(autostart).filePath(QStringLiteral("Zentrilo.app.desktop"))), earlier);
}

TEST_F(StartupLoginItemTest, EveryOtherTextAdds)
{
    // The match with "False" is exact: a trailing blank or a small "f" is enough to add the item,
    // and so is an empty text.
    const std::vector<QVariant> values = {QStringLiteral("True"), QString(), QStringLiteral("no"),
                                          QStringLiteral("False "), QStringLiteral("false")};
    for (const QVariant& v : values) {
        SCOPED_TRACE(v.toString().toStdString());
        // Clears what the round before added, so the one entry counted below comes from this
        // value.
        ClassLoginItemsHandler().RemoveLoginItem();
        CheckAtStartup(v);
        EXPECT_EQ(OurEntries().size(), 1);
        EXPECT_TRUE(ClassLoginItemsHandler().AppAlreadyALoginItem());
    }
}

}
