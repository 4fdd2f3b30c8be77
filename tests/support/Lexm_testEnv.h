#pragma once
// The process's environment and current folder changed for one test and put back after it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <optional>

// One environment variable set (or removed, without a value) while the object lives.
class tEnvVar {
public:
  tEnvVar(const char *name, const std::optional<QString> &value) : name(name) {
    if (qEnvironmentVariableIsSet(name))
      saved = qgetenv(name);
    if (value)
      qputenv(name, QFile::encodeName(*value));
    else
      qunsetenv(name);
  }
  ~tEnvVar() {
    if (saved)
      qputenv(name, *saved);
    else
      qunsetenv(name);
  }
  tEnvVar(const tEnvVar &) = delete;
  tEnvVar &operator=(const tEnvVar &) = delete;

private:
  const char *name;
  std::optional<QByteArray> saved;
};

// The current folder moved elsewhere while the object lives.
class tCurrentFolder {
public:
  explicit tCurrentFolder(const QString &path) : saved(QDir::currentPath()) { QDir::setCurrent(path); }
  ~tCurrentFolder() { QDir::setCurrent(saved); }
  tCurrentFolder(const tCurrentFolder &) = delete;
  tCurrentFolder &operator=(const tCurrentFolder &) = delete;

private:
  QString saved;
};
