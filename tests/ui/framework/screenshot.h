#pragma once

// Writes a window as <name>.png into the test program's screenshot folder (its build folder's
// "screenshots", named by VELMORA_SCREENSHOT_DIR), for a person to look at.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QWidget>

inline void saveScreenshot(QWidget& window, const QString& name) {
    const QString folder = QStringLiteral(VELMORA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

inline void saveScreenshot(QWidget& window, const char* name) {
    saveScreenshot(window, QString::fromUtf8(name));
}
