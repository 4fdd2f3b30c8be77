// The test programs' own guards: a test that needs the real game files skips without them
// (and fails under CI), a file that cannot be read fails the test, and a modal window nobody
// answers fails the test and is closed instead of holding the run until its time-out.
#include "core/view/Lexm_formDialog.h"
#include "support/Lexm_modalGuard.h"
#include "support/Lexm_testFiles.h"

#include <QApplication>

#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// The CI variable as a test sets it, put back afterwards.
class tCiVariable {
public:
  explicit tCiVariable(const QByteArray &value) : had(qEnvironmentVariableIsSet("CI")), old(qgetenv("CI")) {
    qputenv("CI", value);
  }
  ~tCiVariable() { had ? qputenv("CI", old) : qunsetenv("CI"); }

private:
  bool had;
  QByteArray old;
};

void requireFolder(const QString &folder) {
  REQUIRE_TEST_FOLDER(folder);
}

// The results requireFolder gives, caught before they reach the running test.
std::vector<::testing::TestPartResult> resultsOfRequire(const QString &folder) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter catcher(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    requireFolder(folder);
  }
  std::vector<::testing::TestPartResult> out;
  for (int i = 0; i < results.size(); ++i)
    out.push_back(results.GetTestPartResult(i));
  return out;
}

} // namespace

#ifndef NDEBUG
// A build that keeps assert on keeps Q_ASSERT on too. Qt's CMake package compiles Q_ASSERT out
// in every configuration but Debug, whatever NDEBUG says, and the checked build once ran its
// tests without a single Q_ASSERT that way.
TEST(CheckedBuildDeathTest, QAssertStopsTheProgramWhereAssertDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const volatile bool holds = false;
  EXPECT_DEATH(Q_ASSERT(holds), "ASSERT: \"holds\"");
}
#endif

TEST(TestData, AMissingFolderSkipsWithOneLineNamingItOrFailsUnderCi) {
  QTemporaryDir dir;
  const QString missing = dir.path() + QStringLiteral("/shared/testdata");
  struct tCase {
    const char *ci;
    ::testing::TestPartResult::Type outcome;
  } cases[] = {{"", ::testing::TestPartResult::kSkip},
               {"false", ::testing::TestPartResult::kSkip},
               {"true", ::testing::TestPartResult::kFatalFailure},
               {"TRUE", ::testing::TestPartResult::kFatalFailure}};
  for (const tCase &c : cases) {
    tCiVariable ci(c.ci);
    const auto results = resultsOfRequire(missing);
    ASSERT_EQ(results.size(), 1u) << c.ci;
    EXPECT_EQ(results[0].type(), c.outcome) << c.ci;
    const std::string line = results[0].message();
    EXPECT_NE(line.find(missing.toStdString()), std::string::npos) << line;
    if (c.outcome == ::testing::TestPartResult::kSkip)
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
  tCiVariable ci("true");
  EXPECT_TRUE(resultsOfRequire(dir.path()).empty());
}

TEST(TestData, AFileMissingInAFolderThatIsThereIsAFailure) {
  QTemporaryDir dir;
  const QString missing = dir.path() + QStringLiteral("/Campfire.esm");
  QByteArray bytes("stale");
  EXPECT_NONFATAL_FAILURE(bytes = readTestFile(missing), "Campfire.esm");
  EXPECT_TRUE(bytes.isEmpty());
  writeTestFile(missing, "TES4");
  EXPECT_EQ(readTestFile(missing), QByteArray("TES4"));
}

TEST(ModalGuard, AMessageNobodyAnswersFailsTheTestAndClosesWithItsCautiousButton) {
  tModalGuard *guard = tModalGuard::instance();
  ASSERT_NE(guard, nullptr) << "the test main starts the guard";
  const int limit = guard->limit();
  guard->setLimit(300);
  // Ok alone: Escape does nothing, so only the guard can end it.
  int okOnly = 0, question = 0;
  EXPECT_NONFATAL_FAILURE(okOnly = showDialog(QStringLiteral("Read error: MyMod.esp"), nullptr, mbOk, 0),
                          "Read error: MyMod.esp");
  EXPECT_NONFATAL_FAILURE(question =
                              showDialog(QStringLiteral("Overwrite MyMod.esp?"), nullptr, mbYes | mbNo, 0),
                          "nobody answered");
  guard->setLimit(limit);
  EXPECT_EQ(okOnly, mrOk);
  EXPECT_EQ(question, mrNo);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
