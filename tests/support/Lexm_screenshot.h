#pragma once
// A picture of a window in build/screenshots/, for a person to look at what a test drove.
#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

inline void saveScreenshot(QWidget *w, const QString &name) {
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  const QPixmap shot = w->grab();
  EXPECT_FALSE(shot.isNull()) << name.toStdString();
  EXPECT_TRUE(shot.save(dir + u'/' + name)) << name.toStdString();
}
