#include "LoginItemsMBS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "FolderItem.h"

namespace {
const QString kGroup = QStringLiteral("Desktop Entry");
const QString kItemKey = QStringLiteral("X-Zentrilo-Item");
const QString kHiddenKey = QStringLiteral("X-Zentrilo-Hidden");
const QString kSuffix = QStringLiteral(".desktop");
const QString kBundleSuffix = QStringLiteral(".app");

// A value of type string as written in a file.
QString EscapeString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            out += QLatin1String("\\s");
        else
            out += c;
    }
    return out;
}

QString UnescapeString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: out += c; out += next; break;
        }
    }
    return out;
}

bool IsReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// One argument of a command line: "%" written "%%"; an argument with a reserved character
// (or an empty one) enclosed in double quotes, with '"', '`', '$' and '\' escaped inside.
QString QuoteArgument(const QString& argument)
{
    QString text = argument;
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    bool quote = text.isEmpty();
    for (QChar c : text)
        quote = quote || IsReserved(c);
    if (!quote)
        return text;
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString QuoteCommandLine(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& a : arguments)
        quoted.append(QuoteArgument(a));
    return quoted.join(QLatin1Char(' '));
}

// The arguments of a command line: quoting undone, "%%" made "%", other field codes dropped.
QStringList SplitCommandLine(const QString& commandLine)
{
    QStringList args;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    auto finish = [&] {
        if (!inArgument)
            return;
        QString expanded;
        for (qsizetype i = 0; i < current.size(); ++i) {
            if (current.at(i) == QLatin1Char('%') && i + 1 < current.size()) {
                if (current.at(++i) == QLatin1Char('%'))
                    expanded += QLatin1Char('%');
                continue;
            }
            expanded += current.at(i);
        }
        args.append(expanded);
        current.clear();
        inArgument = false;
    };
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < commandLine.size() &&
                       QStringLiteral("\"`$\\").contains(commandLine.at(i + 1))) {
                current += commandLine.at(++i);
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            finish();
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    finish();
    return args;
}

// The value of key in the [Desktop Entry] group, unescaped; empty when absent.
QString ReadKey(const QString& fileText, const QString& key)
{
    bool inGroup = false;
    const QStringList lines = fileText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            inGroup = trimmed == QLatin1Char('[') + kGroup + QLatin1Char(']');
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != key)
            continue;
        QString value = line.mid(eq + 1);
        while (value.startsWith(QLatin1Char(' ')) || value.startsWith(QLatin1Char('\t')))
            value.remove(0, 1);
        return UnescapeString(value);
    }
    return QString();
}

QString ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.read(1 << 20));
}

// The item an entry of another program starts, from its Exec: the program's file name, or
// the bundle folder when the program is the executable of a "*.app" bundle.
QString ItemNameFromExec(const QString& exec)
{
    QStringList args = SplitCommandLine(exec);
    // "env NAME=value ... program": the program comes after the assignments.
    if (!args.isEmpty() && QFileInfo(args.first()).fileName() == QLatin1String("env")) {
        args.removeFirst();
        while (!args.isEmpty() && args.first().contains(QLatin1Char('=')) &&
               !args.first().startsWith(QLatin1Char('-')))
            args.removeFirst();
    }
    if (args.isEmpty())
        return QString();
    const QFileInfo program(args.first());
    const QString bundle = QFileInfo(program.path()).fileName();
    if (program.path() != QLatin1String(".") && bundle == program.fileName() + kBundleSuffix)
        return bundle;
    return program.fileName();
}

// A file name for a new entry: the item's name with every character outside the safe set
// made "_", so that it also serves as a desktop file id.
QString EntryBaseName(const QString& itemName)
{
    QString out;
    for (QChar c : itemName) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
        out += safe ? c : QLatin1Char('_');
    }
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    if (out.isEmpty())
        out = QStringLiteral("item");
    return out;
}

// Moves the finished temporary file to target without ever replacing an existing file.
// Returns 0 on success, else the errno (EEXIST when target is taken).
int MoveNoReplace(const QString& from, const QString& target)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link fails on a taken name too.
    if (::link(a.constData(), b.constData()) != 0)
        return errno;
    ::unlink(a.constData());
    return 0;
}
}

LoginItemsMBS::LoginItemsMBS() : mFolder(AutostartFolder())
{
    Scan();
}

QString LoginItemsMBS::AutostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("autostart"));
}

void LoginItemsMBS::Scan()
{
    mEntries.clear();
    QDir dir(mFolder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.desktop")},
                                                  QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& f : files)
        mEntries.append(f.absoluteFilePath());
}

int LoginItemsMBS::Count() const
{
    return int(mEntries.size());
}

QString LoginItemsMBS::Name(int index) const
{
    if (index < 0 || index >= mEntries.size())
        return QString();
    const QString text = ReadFile(mEntries.at(index));
    const QString item = ReadKey(text, kItemKey);
    if (!item.isEmpty())
        return QFileInfo(QDir::cleanPath(item)).fileName();
    return ItemNameFromExec(ReadKey(text, QStringLiteral("Exec")));
}

bool LoginItemsMBS::Remove(int index)
{
    if (index < 0 || index >= mEntries.size())
        return false;
    if (!QFile::remove(mEntries.at(index)))
        return false;
    mEntries.removeAt(index);
    return true;
}

bool LoginItemsMBS::AddFile(const std::shared_ptr<FolderItem>& file, bool hidden)
{
    if (!file || !file->Exists())
        return false;
    const QFileInfo item(QDir::cleanPath(QFileInfo(file->Path()).absoluteFilePath()));
    const QString itemPath = item.absoluteFilePath();
    const QString itemName = item.fileName();

    // What the entry runs: a bundle's own executable, an executable file, or the file opened
    // with its default program.
    QStringList command;
    QString tryExec;
    QString displayName = itemName;
    if (item.isDir()) {
        if (!itemName.endsWith(kBundleSuffix) || itemName.size() == kBundleSuffix.size())
            return false;
        displayName.chop(kBundleSuffix.size());
        tryExec = QDir(itemPath).filePath(displayName);
        command << tryExec;
    } else if (item.isExecutable()) {
        tryExec = itemPath;
        command << itemPath;
    } else {
        command << QStringLiteral("xdg-open") << itemPath;
    }
    // The program of an Exec line may not hold "=": such an entry could not start it.
    if (command.first().contains(QLatin1Char('=')))
        return false;
    // Some desktops look for the program before they undo "%%", and would skip the entry:
    // such a program is started through env, which they find.
    if (command.first().contains(QLatin1Char('%')))
        command.prepend(QStringLiteral("env"));

    QByteArray content;
    auto line = [&content](const QString& key, const QString& value) {
        content += (key + QLatin1Char('=') + value).toUtf8();
        content += '\n';
    };
    content += "[Desktop Entry]\n";
    line(QStringLiteral("Type"), QStringLiteral("Application"));
    line(QStringLiteral("Name"), EscapeString(displayName));
    line(QStringLiteral("Exec"), EscapeString(QuoteCommandLine(command)));
    if (!tryExec.isEmpty())
        line(QStringLiteral("TryExec"), EscapeString(tryExec));
    line(QStringLiteral("Terminal"), QStringLiteral("false"));
    line(kItemKey, EscapeString(itemPath));
    line(kHiddenKey, hidden ? QStringLiteral("true") : QStringLiteral("false"));

    if (!QDir().mkpath(mFolder))
        return false;
    // Written beside the entries under a name that is no entry, then moved to a free name in
    // one step: no one ever sees a half-written entry, and no existing entry is replaced.
    QTemporaryFile temp(QDir(mFolder).filePath(QStringLiteral(".zentrilo-XXXXXX.tmp")));
    if (!temp.open())
        return false;
    if (temp.write(content) != content.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return false;
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    temp.close();

    const QString base = EntryBaseName(itemName);
    bool moved = false;
    for (int n = 1; n < 1000 && !moved; ++n) {
        const QString name = n == 1 ? base + kSuffix : QStringLiteral("%1-%2%3").arg(base).arg(n).arg(kSuffix);
        const int error = MoveNoReplace(temp.fileName(), QDir(mFolder).filePath(name));
        if (error == 0)
            moved = true;
        else if (error != EEXIST)
            break;
    }
    if (moved)
        temp.setAutoRemove(false);
    Scan();
    return moved;
}
