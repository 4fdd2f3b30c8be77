#include "Lexm_windowFixture.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "support/Lexm_testPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

tProgramFolder::tProgramFolder() { EXPECT_TRUE(dir.isValid()); }

void tProgramFolder::write(const QString &name, const QByteArray &bytes) const
{
  const QString path = file(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray tProgramFolder::read(const QString &name) const
{
  QFile f(file(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void tProgramFolder::writeRes(const QString &lang, const QStringList &lines) const
{
  write(QStringLiteral("res/%1/Res.ini").arg(lang), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

void tProgramFolder::copyRepositoryRes() const
{
  const QString from = sourceDir() + QStringLiteral("/res");
  QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    QFile f(src);
    if (f.open(QIODevice::ReadOnly))
      write(QStringLiteral("res/") + QDir(from).relativeFilePath(src), f.readAll());
  }
}

void tWindowTest::SetUp()
{
  resetGlobals();
  resetUiTexts();
}

void tWindowTest::TearDown()
{
  form.reset();
  resetGlobals();
  resetUiTexts();
}

tRecordingForm &tWindowTest::start(const QString &commandLineFile)
{
  form = std::make_unique<tRecordingForm>(folder.path(), commandLineFile);
  form->setEditor(&editor);
  return *form;
}
