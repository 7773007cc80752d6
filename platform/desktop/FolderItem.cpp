#include "FolderItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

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
    // The new file replaces what the name leads to (the target of a link): only a file may be
    // replaced, never a directory, a FIFO or a device.
    if (Exists() && !QFileInfo(mPath).isFile())
        return nullptr;
    const QFileInfo info(mPath);
    if (!info.absoluteDir().exists() || !QFileInfo(info.absolutePath()).isWritable())
        return nullptr;
    return std::make_shared<TextOutputStream>(mPath);
}

std::shared_ptr<TextInputStream> FolderItem::OpenAsTextFile()
{
    // Looked at before it is opened: opening a FIFO waits for a writer, and a device may never
    // end. Opened without waiting and looked at again, in case the name changed in between.
    const QByteArray path = QFile::encodeName(mPath);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MaxTextFileSize)
        return nullptr;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    QByteArray content;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MaxTextFileSize;
    // One byte more than allowed is asked for, so that a file that has grown is seen.
    while (ok && content.size() <= MaxTextFileSize) {
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        content.append(buffer, qsizetype(n));
    }
    ::close(fd);
    if (!ok || content.size() > MaxTextFileSize)
        return nullptr;
    return std::make_shared<TextInputStream>(content);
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
    return n > 0 ? QString::fromLatin1(buffer, int(n)) : QString();
}

TextInputStream::TextInputStream(const QByteArray& content)
{
    // The line ends are ASCII bytes, which never occur inside a UTF-8 sequence or as part of
    // a Latin-1 character: the lines are split as bytes and each is decoded on its own.
    QByteArray bytes = content;
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    mLines = bytes.split('\n');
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
    mLast = EndOfFile() ? QByteArray() : mLines.at(mNext++);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(mLast);
    if (utf8.hasError())
        text = QString::fromLatin1(mLast);
    return text;
}

TextOutputStream::TextOutputStream(QString path) : mPath(std::move(path)) {}

TextOutputStream::~TextOutputStream()
{
    Close();
}

void TextOutputStream::WriteLine(const QString& text)
{
    WriteLineBytes(text.toUtf8());
}

void TextOutputStream::WriteLineBytes(const QByteArray& bytes)
{
    mContent += bytes;
    mContent += '\n';
}

bool TextOutputStream::Close()
{
    if (mClosed)
        return true;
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
    if (dir.dirName().endsWith(QLatin1String(".app")))
        dir.cdUp();
    return std::make_shared<FolderItem>(dir.absolutePath());
}

void SetApplicationFolderForTesting(const QString& path)
{
    gApplicationFolder = path;
}
