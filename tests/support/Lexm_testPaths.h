#pragma once
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <string>

// The repository, the shared real game files and the build folder, as the build knows them.
// The real files' folder is the cache path LEXMORA_TESTDATA_DIR (by default ../shared/testdata
// beside the checkout), so a clone can point it at its own copy. Only Lexm_testPaths.cpp is
// compiled with the paths, so that the tests compile alike in every checkout and a compiler
// cache serves one checkout's objects to another.
QString sourceDir();
QString testDataDir();
QString binaryDir();

// Whether the folder of real game files is there. Most clones have no such folder: the tests
// that need it skip, except under continuous integration (CI=true), which must never pass by
// skipping.
inline bool testDataPresent() {
  return QFileInfo(testDataDir()).isDir();
}
inline bool runsUnderCi() {
  const QByteArray ci = qgetenv("CI").trimmed().toLower();
  return ci == "true" || ci == "1";
}
inline std::string missingTestDataLine(const QString &folder = testDataDir()) {
  return "needs the real game files, not found in " + folder.toStdString() +
         " (configure LEXMORA_TESTDATA_DIR to point at them)";
}

// The first statement of every test (or fixture SetUp) that reads the real game files: without
// the folder the test skips with one line naming where it looked, or fails under CI. A file
// missing inside a folder that is there is a failure of the read that follows (readTestFile).
#define REQUIRE_TEST_DATA() REQUIRE_TEST_FOLDER(testDataDir())
#define REQUIRE_TEST_FOLDER(folder)                                                                          \
  do {                                                                                                       \
    if (const QString lexmFolder = (folder); !QFileInfo(lexmFolder).isDir()) {                               \
      if (runsUnderCi())                                                                                     \
        GTEST_FAIL() << missingTestDataLine(lexmFolder);                                                     \
      GTEST_SKIP() << missingTestDataLine(lexmFolder);                                                       \
    }                                                                                                        \
  } while (false)
