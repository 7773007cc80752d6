#pragma once
// An App whose protected start-up steps the tests can call one by one, installed as the
// application object for the lifetime of the fixture.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "App.h"
#include "Dictionary.h"
#include "EasyPrefs.h"

class TestApp : public App {
public:
    using App::EstablishDataFetcher;
    using App::EstablishPrefsFile;
    using App::LoadPrefs;
    using App::SetUpStatusItem;

    // Makes a fresh TestApp the application object (and forgets earlier settings entries).
    template <typename T = TestApp>
    static std::shared_ptr<T> Install()
    {
        EasyPrefs::Release();
        auto app = std::make_shared<T>();
        Application::SetCurrent(app);
        return app;
    }

    QString Pref(const char* key) const
    {
        return VariantToText(PrefsDictionary->Value(QString::fromLatin1(key)));
    }
    void SetPref(const char* key, const QString& value)
    {
        PrefsDictionary->SetValue(QString::fromLatin1(key), value);
    }
};

// The settings file of this test program's private XDG_CONFIG_HOME.
inline QString PrefsFilePath()
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Zentrilo Prefs.txt"));
}

inline QByteArray ReadPrefsFile()
{
    QFile f(PrefsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WritePrefsFile(const QByteArray& content)
{
    QFile f(PrefsFilePath());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

inline void RemovePrefsFile()
{
    QFile::remove(PrefsFilePath());
}

// The file's lines, split at LF (a final LF ends the last line).
inline QStringList PrefsFileLines()
{
    QString text = QString::fromUtf8(ReadPrefsFile());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
