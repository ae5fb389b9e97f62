#pragma once

#include "ShellFixtures.h"

#include <QtTest>

#include <memory>

// Starts a RecordingApplication as the program starts, from cleared settings,
// and waits until its main window is on screen; false when it never shows.
inline bool startRecordingApplication(std::unique_ptr<RecordingApplication> &app, frmMain *&main)
{
    clearSettings();
    app = std::make_unique<RecordingApplication>();
    gApplication = app.get();
    app->StartUp();
    main = app->mainWindow();
    return main && QTest::qWaitForWindowExposed(main);
}
