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
    // atomically when the stream is closed; nullptr when the file cannot be created.
    std::shared_ptr<TextOutputStream> CreateTextFile();
    // Opens the file for reading; nullptr when it cannot be opened.
    std::shared_ptr<TextInputStream> OpenAsTextFile();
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
    // The next line without its line end; empty at the end of the file.
    QString ReadLine();

private:
    QStringList mLines;
    int mNext = 0;
};

// Writes lines ending in LF. The file is replaced when the stream is closed (or released).
class TextOutputStream {
public:
    explicit TextOutputStream(QString path);
    ~TextOutputStream();
    void WriteLine(const QString& text);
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
