// The settings store: first run, existing files of every shape, saving, failed writes.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "FolderItem.h"
#include "ReadOnlyFolder.h"
#include "ModalResponder.h"
#include "TestApp.h"

// Readable texts in test failures.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A first run writes the names in this order. Names appended to an existing file by a later save
// follow a slightly different one, with moreinfo ahead of updatefrequency, so this list must not
// be used to predict that output.
const QStringList kTableOrder = {
    "versionnumber", "stocksymbols", "stocknames", "showsymbol", "showprice", "showchange",
    "updatefrequency", "selection", "moreinfo", "autocheck", "greyscale", "percentage",
    "startatlogin"};

// The version this build was made with.
const QString kBuildVersion = QStringLiteral(ZENTRILO_SHORT_VERSION);

// Ends every line with a line feed, the last one included, so a list of n lines gives n line feeds
// and an empty list gives an empty file.
QByteArray Lines(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines)
        out += l.toUtf8() + '\n';
    return out;
}

// A launch's two settings steps on a fresh application object.
std::shared_ptr<TestApp> Launch()
{
    // The order matters: the file is set up and brought to the current version before it is read.
    // Tests that call Launch twice imitate a restart, in which settings survive through the file
    // alone.
    auto app = TestApp::Install();
    app->EstablishPrefsFile();
    app->LoadPrefs();
    return app;
}

class Prefs : public ::testing::Test {
protected:
    // Removing the file beforehand means that a test which calls Launch without WritePrefsFile is
    // a first run, whatever the previous test left behind.
    void SetUp() override { RemovePrefsFile(); }
};

TEST_F(Prefs, FirstRunWritesTheThirteenKeysInTableOrder)
{
    auto app = Launch();
    const QStringList lines = PrefsFileLines();
    ASSERT_EQ(lines.size(), 26);
    const QStringList values = {
        kBuildVersion,
        "AAPL,GOOG,YHOO,EBAY,XOHO.OB,FMAGX,FTE.PA,0269.HK",
        QString::fromUtf8("Apple,Google,Yahoo,eBay,XO Holdings,Fidelity Magellan Fund,"
                          "France T\xc3\xa9l\xc3\xa9" "com (Paris Exchange),China Timber (Hong Kong Exchange)"),
        "True", "True", "True", "1", "AAPL", "Yahoo Finance", "True", "False", "False", "True"};
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(kTableOrder[i].toStdString());
        EXPECT_EQ(lines[2 * i], kTableOrder[i]);
        EXPECT_EQ(lines[2 * i + 1], values[i]);
        EXPECT_EQ(app->Pref(kTableOrder[i].toLatin1().constData()), values[i]);
    }
    // The version fields all come from the build's one version.
    EXPECT_EQ(app->ShortVersion, kBuildVersion);
    EXPECT_EQ(QStringLiteral("%1.%2.%3").arg(app->MajorVersion).arg(app->MinorVersion).arg(app->BugVersion),
              kBuildVersion);
}

// One file followed through launch and, optionally, a save. The dictionary is checked apart from
// the file because defaults for missing keys exist only in memory until something is saved.
struct ExistingFileCase {
    const char* name;
    QStringList before;                    // the file before launch
    QStringList afterLaunch;               // the file after launch ("@v" is the short version)
    std::vector<std::pair<const char*, const char*>> dictionary;   // expected values
    QStringList afterSave;                 // the file after a save (empty: not checked)
};

// Takes the list by value, so the constant case table keeps its "@v" marks. Only a line that is
// exactly "@v" is replaced.
QStringList WithVersion(QStringList lines, const QString& version)
{
    for (QString& l : lines)
        if (l == QLatin1String("@v"))
            l = version;
    return lines;
}

// Launch may change just two things in an existing file: the version value, and a missing value
// after a final name. Everything else, including order, unknown names and blanks, has to stay as
// it was.
TEST_F(Prefs, ExistingFiles)
{
    // Pairs are formed strictly by position. In the blank line case, the seven lines pair up as
    // (versionnumber, 1.0), ("", selection), (IBM, moreinfo) and (Reuters, nothing). "selection"
    // and "moreinfo" are therefore values, not names, so both settings take their defaults, and an
    // empty eighth line completes the last pair.
    const std::vector<ExistingFileCase> cases = {
        {"keys in another order keep their places",
         {"selection", "GOOG", "versionnumber", "0.9", "showprice", "False", "stocksymbols", "GOOG,IBM",
          "stocknames", "Google,IBM", "showsymbol", "True", "showchange", "True", "updatefrequency", "5",
          "moreinfo", "Reuters", "autocheck", "False", "greyscale", "True", "percentage", "True",
          "startatlogin", "False"},
         {"selection", "GOOG", "versionnumber", "@v", "showprice", "False", "stocksymbols", "GOOG,IBM",
          "stocknames", "Google,IBM", "showsymbol", "True", "showchange", "True", "updatefrequency", "5",
          "moreinfo", "Reuters", "autocheck", "False", "greyscale", "True", "percentage", "True",
          "startatlogin", "False"},
         {{"selection", "GOOG"}, {"showprice", "False"}, {"updatefrequency", "5"}, {"moreinfo", "Reuters"}},
         {}},
        {"missing keys take their defaults and are appended in save order at the next save",
         {"versionnumber", "1.0", "selection", "IBM", "greyscale", "True"},
         {"versionnumber", "@v", "selection", "IBM", "greyscale", "True"},
         {{"percentage", "False"}, {"startatlogin", "True"}, {"selection", "IBM"},
          {"stocksymbols", "AAPL,GOOG,YHOO,EBAY,^DJI,^IXIC,^GSPC"},
          {"stocknames", "Apple,Google,Yahoo,eBay,Dow Jones Ind. Avg.,NASDAQ Composite,S&P 500"}},
         {"versionnumber", "@v", "selection", "IBM", "greyscale", "True",
          "stocksymbols", "AAPL,GOOG,YHOO,EBAY,^DJI,^IXIC,^GSPC",
          "stocknames", "Apple,Google,Yahoo,eBay,Dow Jones Ind. Avg.,NASDAQ Composite,S&P 500",
          "showsymbol", "True", "showprice", "True", "showchange", "True", "moreinfo", "Yahoo Finance",
          "updatefrequency", "1", "autocheck", "True", "percentage", "False", "startatlogin", "True"}},
        {"an empty file leaves exactly the version after launch",
         {},
         {"versionnumber", "@v"},
         {{"stocksymbols", "AAPL,GOOG,YHOO,EBAY,^DJI,^IXIC,^GSPC"}, {"selection", "AAPL"}},
         {}},
        {"unknown and duplicate names survive in place; only the first is read and written",
         {"colour", "blue", "selection", "AAPL", "selection", "MSFT", "versionnumber", "1.0"},
         {"colour", "blue", "selection", "AAPL", "selection", "MSFT", "versionnumber", "@v"},
         {{"selection", "AAPL"}},
         {"colour", "blue", "selection", "AAPL", "selection", "MSFT", "versionnumber", "@v",
          "stocksymbols", "AAPL,GOOG,YHOO,EBAY,^DJI,^IXIC,^GSPC",
          "stocknames", "Apple,Google,Yahoo,eBay,Dow Jones Ind. Avg.,NASDAQ Composite,S&P 500",
          "showsymbol", "True", "showprice", "True", "showchange", "True", "moreinfo", "Yahoo Finance",
          "updatefrequency", "1", "autocheck", "True", "greyscale", "False", "percentage", "False",
          "startatlogin", "True"}},
        {"a last line that is a name gets an empty value",
         {"versionnumber", "1.0", "moreinfo"},
         {"versionnumber", "@v", "moreinfo", ""},
         {{"moreinfo", ""}},
         {}},
        {"an inserted blank line shifts the pairs",
         {"versionnumber", "1.0", "", "selection", "IBM", "moreinfo", "Reuters"},
         {"versionnumber", "@v", "", "selection", "IBM", "moreinfo", "Reuters", ""},
         {{"selection", "AAPL"}, {"moreinfo", "Yahoo Finance"}},
         {}},
        {"values keep their leading and trailing blanks",
         {"versionnumber", "1.0", "selection", "  IBM ", "moreinfo", " Reuters"},
         {"versionnumber", "@v", "selection", "  IBM ", "moreinfo", " Reuters"},
         {{"selection", "  IBM "}, {"moreinfo", " Reuters"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WritePrefsFile(Lines(c.before));
        auto app = Launch();
        // Compared before any SavePrefs call, so this shows what launching alone does to the file.
        EXPECT_EQ(PrefsFileLines(), WithVersion(c.afterLaunch, app->ShortVersion));
        for (const auto& [key, value] : c.dictionary)
            EXPECT_EQ(app->Pref(key), QString::fromUtf8(value)) << key;
        // Whatever the file lacked, the dictionary must hold all thirteen keys after a launch.
        for (const QString& key : kTableOrder)
            EXPECT_TRUE(app->PrefsDictionary->HasKey(key)) << key.toStdString();
        if (!c.afterSave.isEmpty()) {
            app->SavePrefs();
            EXPECT_EQ(PrefsFileLines(), WithVersion(c.afterSave, app->ShortVersion));
        }
    }
}

TEST_F(Prefs, UpdateFrequencyBelowOneBecomesOneUntilTheNextSave)
{
    // A corrected value is the number 1, while an accepted one remains the text from the file.
    // "1.5" is not below one and so stays "1.5", whereas "0.5", an empty text and a word all
    // become 1.
    const std::vector<std::pair<const char*, QVariant>> cases = {
        {"0", 1}, {"", 1}, {"often", 1}, {"0.5", 1}, {"-3", 1},
        {"1.5", QStringLiteral("1.5")}, {"15", QStringLiteral("15")}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        WritePrefsFile(Lines({"versionnumber", "1.0", "updatefrequency", text}));
        auto app = Launch();
        EXPECT_EQ(app->PrefsDictionary->Value("updatefrequency"), expected);
        // The file has four lines and index 3 is the frequency. The correction is made in memory
        // only, so the old text is still there until SavePrefs replaces it.
        EXPECT_EQ(PrefsFileLines().value(3), QString::fromLatin1(text));
        app->SavePrefs();
        EXPECT_EQ(PrefsFileLines().value(3), VariantToText(expected));
    }
}

TEST_F(Prefs, LineEndsOfOlderFilesReadLikeLF)
{
    const QByteArray lf = "versionnumber\n1.0\nselection\nIBM\nmoreinfo\nReuters\n";
    // The three variants are carriage returns alone, CR LF pairs, and line feeds with the final
    // one missing. Each is built from a copy because replace changes the array it is called on.
    for (const QByteArray& content : {QByteArray(lf).replace('\n', '\r'), QByteArray(lf).replace("\n", "\r\n"),
                                      QByteArray(lf).chopped(1)}) {
        SCOPED_TRACE(content.toStdString());
        WritePrefsFile(content);
        auto app = Launch();
        EXPECT_EQ(app->Pref("selection"), "IBM");
        EXPECT_EQ(app->Pref("moreinfo"), "Reuters");
        // Launch rewrites all three variants to the same bytes: line feeds throughout, one after
        // the last line, and the new version.
        EXPECT_EQ(ReadPrefsFile(), QByteArray(lf).replace("1.0", app->ShortVersion.toUtf8()));
    }
}

TEST_F(Prefs, WhatTheProgramWroteReadsBackTheSame)
{
    auto app = Launch();
    // The value has an accent, inner commas and blanks at the edges, any of which could be lost by
    // trimming or by a wrong text encoding.
    app->SetPref("stocknames", QString::fromUtf8("S&P 500,Caf\xc3\xa9,  padded  "));
    app->SetPref("selection", " ^GSPC");
    app->SavePrefs();
    const QByteArray written = ReadPrefsFile();
    auto again = Launch();
    EXPECT_EQ(again->Pref("stocknames"), QString::fromUtf8("S&P 500,Caf\xc3\xa9,  padded  "));
    EXPECT_EQ(again->Pref("selection"), " ^GSPC");
    // The version is already current at the second launch, so that launch must leave the file byte
    // for byte the same.
    EXPECT_EQ(ReadPrefsFile(), written);
}

// Makes every write of more than a few bytes fail, for root too, while it lives.
struct FileSizeLimit {
    rlimit old{};
    // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored, the write call fails with an error that the program can handle.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old); }
};

TEST_F(Prefs, FailedWriteKeepsTheOldFileAndTheSettingsInMemory)
{
    auto app = Launch();
    const QByteArray before = ReadPrefsFile();
    // The second attempt shows that one failed save does not stop the next from trying again and
    // showing its alert.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ModalResponder responder;
        {
            // The inner block lifts the limit before the checks run, so that test output written
            // to a file is not cut off by it.
            FileSizeLimit limit(8);
            app->SetPref("selection", "MSFT");
            app->SavePrefs();
        }
        ASSERT_EQ(responder.seen().size(), 1u);
        EXPECT_EQ(responder.seen()[0].text, "Unable to establish the preferences file.");
        EXPECT_EQ(responder.seen()[0].buttons, QStringList{"OK"});
        EXPECT_EQ(ReadPrefsFile(), before);
        EXPECT_EQ(app->Pref("selection"), "MSFT");
    }
    // The settings file must be alone in the folder, so a failed write may leave no partial or
    // temporary file behind.
    EXPECT_EQ(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).entryList(QDir::Files),
              QStringList{"Zentrilo Prefs.txt"});
    // The next write that can succeed does.
    app->SavePrefs();
    EXPECT_TRUE(ReadPrefsFile().contains("selection\nMSFT\n"));
}

TEST_F(Prefs, ReadOnlyFolderShowsTheAlertAndKeepsTheFile)
{
    const QString readOnly = ReadOnlyFolderOfThisRun();
    if (readOnly.isEmpty()) {
        // Here: a file of an earlier launch; the launch and the save run in a child of this
        // program in which the folder refuses every write, root's too.
        auto app = Launch();
        const QByteArray before = ReadPrefsFile();
        EXPECT_EQ(RunCurrentTestWithReadOnlyFolder(qEnvironmentVariable("XDG_CONFIG_HOME")), 0);
        EXPECT_EQ(ReadPrefsFile(), before);
        return;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(readOnly));
    ModalResponder responder;
    auto app = Launch();
    app->SetPref("selection", "MSFT");
    app->SavePrefs();
    ASSERT_EQ(responder.seen().size(), 2u);
    for (const auto& seen : responder.seen())
        EXPECT_EQ(seen.text, "Unable to establish the preferences file.");
    EXPECT_EQ(app->Pref("selection"), "MSFT");
}

// The file's content, one line per element, each ended by LF.
QByteArray RawLines(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + '\n';
    return out;
}

TEST_F(Prefs, EntriesTheProgramDoesNotChangeKeepEveryByteWhateverTheirEncoding)
{
    // Every settings key, so that a save adds nothing; "@v" is the short version.
    const auto file = [](const QByteArray& version, const QByteArray& names, const QByteArray& selection,
                         const QList<QByteArray>& foreign) {
        QList<QByteArray> lines = {"versionnumber", version, "stocksymbols", "GLE.PA,AAPL", "stocknames", names};
        lines += foreign;
        lines += {"showsymbol", "True", "showprice", "True", "showchange", "True", "updatefrequency", "5",
                  "selection", selection, "moreinfo", "Yahoo Finance", "autocheck", "False",
                  "greyscale", "False", "percentage", "False", "startatlogin", "False"};
        return RawLines(lines);
    };
    const QByteArray latin1Names = "Soci\xe9t\xe9 G\xe9n\xe9rale,Apple";
    const QByteArray utf8Names = "Soci\xc3\xa9t\xc3\xa9 G\xc3\xa9n\xc3\xa9rale,Apple";
    const QList<QByteArray> latin1Foreign = {"caf\xe9", "cr\xe8me br\xfbl\xe9" "e"};
    const QString shownNames = QString::fromUtf8("Soci\xc3\xa9t\xc3\xa9 G\xc3\xa9n\xc3\xa9rale,Apple");
    const QString shownForeignName = QString::fromUtf8("caf\xc3\xa9");
    const QString shownForeignValue = QString::fromUtf8("cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e");

    struct Case {
        const char* name;
        QByteArray before;
        QByteArray afterLaunch;
        QString names;                        // "stocknames" as the program shows it
        QString foreign;                      // the value of the entry "café" as shown (none: empty)
        std::pair<const char*, QString> change;   // assigned before the save
        QByteArray afterSave;
    };
    const std::vector<Case> cases = {
        {"single-byte names and a single-byte foreign entry",
         file("1.0", latin1Names, "GLE.PA", latin1Foreign),
         file("@v", latin1Names, "GLE.PA", latin1Foreign),
         shownNames, shownForeignValue,
         {"selection", "AAPL"},
         file("@v", latin1Names, "AAPL", latin1Foreign)},
        {"a changed entry is written in UTF-8, the others as they were",
         file("1.0", latin1Names, "GLE.PA", latin1Foreign),
         file("@v", latin1Names, "GLE.PA", latin1Foreign),
         shownNames, shownForeignValue,
         {"stocknames", QString::fromUtf8("Soci\xc3\xa9t\xc3\xa9 G\xc3\xa9n\xc3\xa9rale,Apple \xe2\x82\xac")},
         file("@v", utf8Names + " \xe2\x82\xac", "GLE.PA", latin1Foreign)},
        {"a UTF-8 file reads as UTF-8",
         file("1.0", utf8Names, "GLE.PA", {shownForeignName.toUtf8(), shownForeignValue.toUtf8()}),
         file("@v", utf8Names, "GLE.PA", {shownForeignName.toUtf8(), shownForeignValue.toUtf8()}),
         shownNames, shownForeignValue,
         {"selection", "AAPL"},
         file("@v", utf8Names, "AAPL", {shownForeignName.toUtf8(), shownForeignValue.toUtf8()})},
        {"UTF-8 and single-byte lines in one file each read as what they are",
         file("1.0", utf8Names, "GLE.PA", latin1Foreign),
         file("@v", utf8Names, "GLE.PA", latin1Foreign),
         shownNames, shownForeignValue,
         {"selection", "AAPL"},
         file("@v", utf8Names, "AAPL", latin1Foreign)},
        {"bytes that are text in no encoding, and the version already current",
         file("@v", "\xff\xfe\x80\x01,Apple", "GLE.PA", {"\xc3", "\xe2\x82", "\x80", "\xf8\x88\x80\x80\x80"}),
         file("@v", "\xff\xfe\x80\x01,Apple", "GLE.PA", {"\xc3", "\xe2\x82", "\x80", "\xf8\x88\x80\x80\x80"}),
         QString::fromLatin1("\xff\xfe\x80\x01,Apple"), QString(),
         {"showprice", "False"},
         file("@v", "\xff\xfe\x80\x01,Apple", "GLE.PA", {"\xc3", "\xe2\x82", "\x80", "\xf8\x88\x80\x80\x80"})
             .replace("showprice\nTrue", "showprice\nFalse")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray version = TestApp().ShortVersion.toUtf8();
        WritePrefsFile(QByteArray(c.before).replace("@v", version));
        auto app = Launch();
        EXPECT_EQ(ReadPrefsFile(), QByteArray(c.afterLaunch).replace("@v", version));
        EXPECT_EQ(app->Pref("stocknames"), c.names);
        EXPECT_EQ(EasyPrefs::GetPrefString(shownForeignName, QString()), c.foreign);
        app->SetPref(c.change.first, c.change.second);
        app->SavePrefs();
        EXPECT_EQ(ReadPrefsFile(), QByteArray(c.afterSave).replace("@v", version));
        EXPECT_EQ(app->Pref(c.change.first), c.change.second);
    }
}

// Whether the file system of the settings folder keeps a user attribute on a file.
bool SettingsFolderKeepsUserAttributes()
{
    const QByteArray probe = QFile::encodeName(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("attribute probe"));
    QFile file(QFile::decodeName(probe));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    char read[8] = {};
    const bool kept = ::setxattr(probe.constData(), "user.probe", "kept", 4, 0) == 0 &&
                      ::getxattr(probe.constData(), "user.probe", read, sizeof read) == 4 &&
                      QByteArray(read, 4) == "kept";
    file.remove();
    return kept;
}

TEST_F(Prefs, FileThatCannotBeReadIsNeverReplacedAndEveryWriteAlerts)
{
    const QString path = PrefsFilePath();
    const QByteArray settings = Lines({"versionnumber", "1.0", "stocksymbols", "IBM", "selection", "IBM"});
    QByteArray tooLarge = settings + "filler\n";
    tooLarge += QByteArray(FolderItem::MaxTextFileSize + 1 - tooLarge.size() - 1, 'x') + '\n';
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<bool()> unchanged;
    };
    std::vector<Case> cases = {
        {"a directory",
         [&] { QDir().mkpath(QDir(path).filePath("inside")); },
         [&] { return QFileInfo(path).isDir() && QFileInfo(QDir(path).filePath("inside")).isDir(); }},
        {"a FIFO",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         [&] {
             struct stat info {};
             return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
         }},
        {"a link to a device that never ends",
         [&] { ASSERT_TRUE(QFile::link("/dev/zero", path)); },
         [&] { return QFileInfo(path).isSymLink() && QFileInfo(path).symLinkTarget() == "/dev/zero"; }},
        {"a file larger than settings can be",
         [&] { WritePrefsFile(tooLarge); },
         [&] { return ReadPrefsFile() == tooLarge; }},
    };
    if (::geteuid() != 0) {
        // Root reads it all the same.
        cases.push_back({"a file without read permission",
                         [&] {
                             WritePrefsFile(settings);
                             QFile::setPermissions(path, QFileDevice::WriteOwner);
                         },
                         [&] {
                             QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                             const bool same = ReadPrefsFile() == settings;
                             QFile::setPermissions(path, QFileDevice::WriteOwner);
                             return same;
                         }});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        ModalResponder responder;
        QElapsedTimer clock;
        clock.start();
        auto app = Launch();
        EXPECT_LT(clock.elapsed(), 1000);
        // The user is told; every key takes the value for a file without it.
        ASSERT_EQ(responder.seen().size(), 1u);
        EXPECT_EQ(responder.seen()[0].text, "Unable to establish the preferences file.");
        EXPECT_EQ(app->Pref("selection"), "AAPL");
        EXPECT_EQ(app->Pref("stocksymbols"), "AAPL,GOOG,YHOO,EBAY,^DJI,^IXIC,^GSPC");
        EXPECT_TRUE(c.unchanged());

        app->SetPref("selection", "MSFT");
        app->SavePrefs();
        ASSERT_EQ(responder.seen().size(), 2u);
        EXPECT_EQ(responder.seen()[1].text, "Unable to establish the preferences file.");
        EXPECT_EQ(app->Pref("selection"), "MSFT");
        EXPECT_TRUE(c.unchanged());
        EXPECT_EQ(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{"Zentrilo Prefs.txt"});

        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }

    // A file of the largest size is read.
    QByteArray largest = tooLarge;
    largest.remove(largest.size() - 2, 1);
    WritePrefsFile(largest);
    ModalResponder responder;
    auto app = Launch();
    EXPECT_TRUE(responder.seen().empty());
    EXPECT_EQ(app->Pref("selection"), "IBM");
    EXPECT_EQ(EasyPrefs::GetPrefString("filler", QString()).size(), largest.size() - settings.size() - 8);
}

TEST_F(Prefs, FileTypeIsStoredWhereTheFileSystemAllows)
{
    const bool kept = SettingsFolderKeepsUserAttributes();
    for (const bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run" : "existing file");
        RemovePrefsFile();
        if (!firstRun)
            WritePrefsFile(Lines({"versionnumber", "1.0"}));   // a file of no type
        auto app = Launch();
        // Every write replaces the file, so the type must be stored anew each time.
        EXPECT_EQ(FolderItem(PrefsFilePath()).MacType(), kept ? QStringLiteral("pref") : QString());
        app->SavePrefs();
        EXPECT_EQ(FolderItem(PrefsFilePath()).MacType(), kept ? QStringLiteral("pref") : QString());
    }
}

}
