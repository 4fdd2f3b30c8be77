/*
 * Returns the build's folders; testDataDir is cleaned so that readTestFile's prefix check against
 * it matches.
 */
#include "support/Lexm_testPaths.h"

QString sourceDir() {
  return QStringLiteral(LEXMORA_SOURCE_DIR);
}
QString testDataDir() {
  return QDir::cleanPath(QStringLiteral(LEXMORA_TESTDATA_DIR));
}
QString binaryDir() {
  return QStringLiteral(LEXMORA_BINARY_DIR);
}
