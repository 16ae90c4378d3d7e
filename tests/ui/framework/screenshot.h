#pragma once

// Writes a window as <name>.png into the test program's screenshot folder (its build folder's
// "screenshots", named by VELMORA_SCREENSHOT_DIR; a name may hold a subfolder), for a person to
// look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QWidget>

inline void saveScreenshot(QWidget& window, const QString& name) {
    const QString file = QStringLiteral(VELMORA_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    QDir().mkpath(QFileInfo(file).path());
    EXPECT_TRUE(window.grab().save(file));
}

inline void saveScreenshot(QWidget& window, const char* name) {
    saveScreenshot(window, QString::fromUtf8(name));
}
