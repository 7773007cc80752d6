// The main of every test program: a QApplication (offscreen unless told otherwise) and a
// private settings folder. A program that defines `bool gTestWantsXvfb = true;` runs its
// QApplication on a private X server instead (see XvfbSession.h).

#include "XvfbSession.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

__attribute__((weak)) bool gTestWantsXvfb = false;

int main(int argc, char** argv)
{
    if (gTestWantsXvfb)
        XvfbSession::StartForTestProgram();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
