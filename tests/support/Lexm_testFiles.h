#pragma once
// Files a test lays out on disk or reads back: the folders of the path are made first, and a
// file that cannot be read fails the test and reads as empty.
#include "support/Lexm_testPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

inline void writeTestFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

inline QByteArray readTestFile(const QString &path) {
  QFile f(path);
  if (f.open(QIODevice::ReadOnly))
    return f.readAll();
  // A real file read without the folder means the test did not call REQUIRE_TEST_DATA() first.
  if (path.startsWith(testDataDir() + u'/') && !testDataPresent())
    ADD_FAILURE() << missingTestDataLine() << ": call REQUIRE_TEST_DATA() first";
  else
    ADD_FAILURE() << "cannot read " << path.toStdString() << ": " << f.errorString().toStdString();
  return QByteArray();
}
