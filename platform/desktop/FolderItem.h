#pragma once
// Files and folders, and line-oriented text streams.

#include <QString>
#include <QStringList>
#include <memory>

class TextInputStream;
class TextOutputStream;

class FolderItem {
public:
    explicit FolderItem(QString path);

    QString Path() const { return mPath; }
    QString Name() const;
    bool Exists() const;
    bool Directory() const;
    // The item of that name in this folder (it need not exist).
    std::shared_ptr<FolderItem> Child(const QString& name) const;
    std::shared_ptr<FolderItem> Parent() const;

    // Creates (or replaces) the file as a text file. The new content replaces the old one
    // atomically when the stream is closed; nullptr when the file cannot be created, or when
    // something other than a regular file (or a link to one) stands under its name.
    std::shared_ptr<TextOutputStream> CreateTextFile();
    // Opens the file for reading; nullptr when it cannot be opened, when it is not a regular
    // file (or a link to one: a FIFO, a device or a directory is never opened) or when it
    // holds more than MaxTextFileSize bytes.
    std::shared_ptr<TextInputStream> OpenAsTextFile();
    static constexpr qint64 MaxTextFileSize = 4 * 1024 * 1024;
    bool Delete();
    // Stores the classic four-character file type where the file system allows; ignores failure.
    void SetMacType(const QString& type);
    QString MacType() const;

private:
    QString mPath;
};

// Reads lines ending in LF, CRLF or a lone CR.
class TextInputStream {
public:
    explicit TextInputStream(const QByteArray& content);
    // The framework's EOF (the name itself is taken by a C macro).
    bool EndOfFile() const;
    // The next line without its line end; empty at the end of the file. A line that is valid
    // UTF-8 is read as UTF-8; any other line is read as Latin-1, one character per byte (the
    // single-byte text of older systems).
    QString ReadLine();
    // The bytes of the line the last ReadLine gave, exactly as they stand in the file.
    QByteArray LastLineBytes() const { return mLast; }

private:
    QList<QByteArray> mLines;
    int mNext = 0;
    QByteArray mLast;
};

// Writes lines ending in LF. The file is replaced when the stream is closed (or released).
class TextOutputStream {
public:
    explicit TextOutputStream(QString path);
    ~TextOutputStream();
    // The text in UTF-8, then a line end.
    void WriteLine(const QString& text);
    // The bytes as they are, then a line end.
    void WriteLineBytes(const QByteArray& bytes);
    // Commits the content; false when the file could not be written. Further calls do nothing.
    bool Close();

private:
    QString mPath;
    QByteArray mContent;
    bool mClosed = false;
};

namespace SpecialFolder {
// The user's preferences folder: $XDG_CONFIG_HOME, or ~/.config. nullptr when there is none.
std::shared_ptr<FolderItem> Preferences();
}

// The folder that holds the application (the folder around the "*.app" bundle, or the
// executable's folder when it does not run from a bundle). path must be empty.
std::shared_ptr<FolderItem> GetFolderItem(const QString& path);
// Substitution point: the folder GetFolderItem("") gives (empty restores the real one).
void SetApplicationFolderForTesting(const QString& path);
