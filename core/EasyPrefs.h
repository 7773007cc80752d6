#pragma once
// The settings file layer: one in-memory list of name/value entries, read from and written to
// one file of name and value lines.

#include <QString>
#include <QStringList>
#include <memory>

class FolderItem;

namespace EasyPrefs {
extern QStringList prefNames;
extern QStringList prefItems;
extern std::shared_ptr<FolderItem> prefFile;
// True when the existing file could not be read: it is then never replaced, and every write
// fails as a write that cannot be made.
extern bool prefFileUnreadable;

void InitPrefFile(const QString& fileName);
QString GetPrefString(const QString& name, const QString& fallback);
void SetPrefString(const QString& name, const QString& value);
void WritePrefsFile();
// Forgets the file and the entries (end of the run).
void Release();
}
