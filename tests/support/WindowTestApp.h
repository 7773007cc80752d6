#pragma once
// An application object for the window tests: its settings live in the test program's private
// settings folder, refreshes and front requests are counted instead of run, and its status item
// sits at a known place in a test status area.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <memory>
#include <ostream>
#include <QString>

#include "App.h"
#include "EasyPrefs.h"
#include "FolderItem.h"
#include "NSImageMBS.h"
#include "NSStatusItemMBS.h"
#include "Picture.h"
#include "Window.h"

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class WindowTestApp : public App {
public:
    int refreshes = 0;
    int fronts = 0;
    // The steps that windows ask of the application, in order.
    QStringList calls;

    void GetStockData() override
    {
        ++refreshes;
        calls << QStringLiteral("GetStockData");
    }
    void BringAppToFront() override
    {
        ++fronts;
        calls << QStringLiteral("BringAppToFront");
    }
    void SavePrefs() override
    {
        calls << QStringLiteral("SavePrefs");
        App::SavePrefs();
    }
    void SetTimers() override
    {
        calls << QStringLiteral("SetTimers");
        App::SetTimers();
    }

    static QString PrefsPath()
    {
        return SpecialFolder::Preferences()->Child(QStringLiteral("Zentrilo Prefs.txt"))->Path();
    }

    static QByteArray PrefsFileBytes()
    {
        QFile file(PrefsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The lines of the settings file as name -> value (the first entry of a name).
    static QString PrefsFileValue(const QString& name)
    {
        const QStringList lines = QString::fromUtf8(PrefsFileBytes()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
            if (lines.at(i) == name)
                return lines.at(i + 1);
        return QStringLiteral("<absent>");
    }

    // Starts from a first-run settings file, or from the given name and value lines.
    void StartSettings(const QStringList& lines = {})
    {
        EasyPrefs::Release();
        QFile::remove(PrefsPath());
        if (!lines.isEmpty()) {
            QFile file(PrefsPath());
            if (file.open(QIODevice::WriteOnly))
                file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        }
        EstablishPrefsFile();
        LoadPrefs();
    }

    // A status item at the given left edge whose picture is the given width.
    void StartStatusItem(float left, int width)
    {
        NSStatusItemMBS::SetStatusAreaForTesting(true, left);
        StockMenu = std::make_shared<NSStatusItemMBS>();
        StockMenu->CreateMenu();
        StockMenu->SetImage(std::make_shared<NSImageMBS>(NewPicture(width, 16, 16), NewPicture(width, 16, 16)));
    }

    // Makes a test application the current one, with first-run settings and a status item at
    // left 1000, 60 wide.
    static std::shared_ptr<WindowTestApp> Install()
    {
        auto app = std::make_shared<WindowTestApp>();
        Application::SetCurrent(app);
        app->StartSettings();
        app->StartStatusItem(1000, 60);
        app->calls.clear();
        return app;
    }

    // Closes every window and lets the closed ones go.
    static void CloseAll()
    {
        Window::CloseAll();
        QCoreApplication::processEvents();
    }

    // Closes every window, lets the closed ones go and forgets the application.
    static void Uninstall()
    {
        CloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application::SetCurrent(nullptr);
        EasyPrefs::Release();
        NSStatusItemMBS::SetStatusAreaForTesting(false);
    }
};
