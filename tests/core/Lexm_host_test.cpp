#include "support/Lexm_fakeHost.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Host, FakeHostInstallsItselfAndRestoresTheNullHost)
{
  {
    tFakeHost fake;
    fake.expectQuestion(QStringLiteral("save"), mrYes);
    host().appendLog(QStringLiteral("line"));
    EXPECT_EQ(host().showDialog(QStringLiteral("save now?"), mbYes | mbNo, 0), mrYes);
    EXPECT_EQ(host().showDialog(QStringLiteral("notice"), mbNotice, 500), mrOk);
    EXPECT_EQ(fake.logLines, QStringList{QStringLiteral("line")});
    EXPECT_TRUE(fake.allQuestionsAsked());
  }
  // Back on the null host: questions get Cancel where offered, never a silent Yes.
  EXPECT_EQ(host().showDialog(QStringLiteral("q"), mbYes | mbNo | mbCancel, 0), mrCancel);
  EXPECT_EQ(host().showDialog(QStringLiteral("q"), mbYes | mbNo, 0), mrNo);
}

TEST(Host, HostsLeaveInAnyOrderWithoutLeavingAHostThatIsGone) {
  // A window installs its host, a test's fake host goes over it, the window closes first.
  auto window = std::make_unique<tFakeHost>();
  {
    tFakeHost fake;
    window.reset();
    host().appendLog(QStringLiteral("line"));
    EXPECT_EQ(fake.logLines, QStringList{QStringLiteral("line")});
  }
  EXPECT_EQ(host().showDialog(QStringLiteral("q"), mbYes | mbNo | mbCancel, 0), mrCancel);

  // The other order: the host below goes last and is the host again when the one over it goes.
  tFakeHost below;
  {
    tFakeHost over;
    host().appendLog(QStringLiteral("over"));
  }
  host().appendLog(QStringLiteral("below"));
  EXPECT_EQ(below.logLines, QStringList{QStringLiteral("below")});
}
