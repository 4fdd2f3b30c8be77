#include "support/Lexm_fakeHost.h"

#include <gtest/gtest.h>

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
