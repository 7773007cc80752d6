/*
 * Wraps paths as file and folder objects and gives them line-based text streams held wholly in
 * memory. OpenAsTextFile reads the whole file at once and its stream hands out the lines one by
 * one. CreateTextFile writes nothing yet; the stream it returns collects text and saves it when
 * closed or destroyed. Two lookups supply starting folders, for preferences and for the
 * application. A stream or folder that cannot be had comes back as nullptr, which callers must
 * test.
 */
#include "FolderItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/xattr.h>

namespace {
QString gApplicationFolder;
}

FolderItem::FolderItem(QString path) : mPath(std::move(path)) {}

QString FolderItem::Name() const
{
    return QFileInfo(mPath).fileName();
}

bool FolderItem::Exists() const
{
    return QFileInfo::exists(mPath);
}

bool FolderItem::Directory() const
{
    return QFileInfo(mPath).isDir();
}

std::shared_ptr<FolderItem> FolderItem::Child(const QString& name) const
{
    // A slash would reach past one level, so such names are refused with nullptr.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return nullptr;
    return std::make_shared<FolderItem>(QDir(mPath).filePath(name));
}

std::shared_ptr<FolderItem> FolderItem::Parent() const
{
    return std::make_shared<FolderItem>(QFileInfo(mPath).absolutePath());
}

std::shared_ptr<TextOutputStream> FolderItem::CreateTextFile()
{
    if (Directory())
        return nullptr;
    const QFileInfo info(mPath);
    // The save goes through a temporary file in the same folder, so the folder itself has to be
    // writable, not just the file.
    if (!info.absoluteDir().exists() || !QFileInfo(info.absolutePath()).isWritable())
        return nullptr;
    return std::make_shared<TextOutputStream>(mPath);
}

std::shared_ptr<TextInputStream> FolderItem::OpenAsTextFile()
{
    QFile f(mPath);
    if (Directory() || !f.open(QIODevice::ReadOnly))
        return nullptr;
    return std::make_shared<TextInputStream>(f.readAll());
}

bool FolderItem::Delete()
{
    return QFile::remove(mPath);
}

void FolderItem::SetMacType(const QString& type)
{
    const QByteArray value = type.toLatin1();
    ::setxattr(QFile::encodeName(mPath).constData(), "user.mactype", value.constData(),
               size_t(value.size()), 0);
}

QString FolderItem::MacType() const
{
    char buffer[16] = {};
    const ssize_t n = ::getxattr(QFile::encodeName(mPath).constData(), "user.mactype", buffer,
                                 sizeof buffer - 1);
    // Zero or less covers a missing attribute, a file system without them and a value over 15
    // bytes; all give an empty text.
    return n > 0 ? QString::fromLatin1(buffer, int(n)) : QString();
}

TextInputStream::TextInputStream(const QByteArray& content)
{
    QString text = QString::fromUtf8(content);
    // CRLF goes first; otherwise each one would become two line ends. "a\r\nb\n" then splits into
    // "a", "b" and "", and the empty last part is dropped, leaving two lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mLines = text.split(QLatin1Char('\n'));
    // A final line end ends the last line; it does not begin another one.
    if (!mLines.isEmpty() && mLines.last().isEmpty())
        mLines.removeLast();
}

bool TextInputStream::EndOfFile() const
{
    return mNext >= mLines.size();
}

QString TextInputStream::ReadLine()
{
    // A blank line also reads as empty, so a reading loop must test EndOfFile instead.
    return EndOfFile() ? QString() : mLines.at(mNext++);
}

TextOutputStream::TextOutputStream(QString path) : mPath(std::move(path)) {}

TextOutputStream::~TextOutputStream()
{
    Close();
}

void TextOutputStream::WriteLine(const QString& text)
{
    mContent += text.toUtf8();
    mContent += '\n';
}

bool TextOutputStream::Close()
{
    if (mClosed)
        return true;
    // Set before writing, so the destructor does not try again after a failure.
    mClosed = true;
    // Written beside the old file and renamed over it: a failure leaves the old file whole.
    // Unbuffered, so that a short write (a full disk, a size limit) is seen here and the
    // half-written temporary file is thrown away instead of committed.
    QSaveFile file(mPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(mContent) != mContent.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

namespace SpecialFolder {
std::shared_ptr<FolderItem> Preferences()
{
    QString path = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        const QString home = QDir::homePath();
        if (home.isEmpty())
            return nullptr;
        path = QDir(home).filePath(QStringLiteral(".config"));
    }
    QDir().mkpath(path);
    // This test stands in for mkpath's result and also catches a plain file at that path.
    return QFileInfo(path).isDir() ? std::make_shared<FolderItem>(path) : nullptr;
}
}

std::shared_ptr<FolderItem> GetFolderItem(const QString& path)
{
    if (!path.isEmpty())
        return nullptr;
    if (!gApplicationFolder.isEmpty())
        return std::make_shared<FolderItem>(gApplicationFolder);
    QDir dir(QCoreApplication::applicationDirPath());
    // An executable directly in /opt/Tool.app gives /opt.
    if (dir.dirName().endsWith(QLatin1String(".app")))
        dir.cdUp();
    return std::make_shared<FolderItem>(dir.absolutePath());
}

void SetApplicationFolderForTesting(const QString& path)
{
    gApplicationFolder = path;
}
