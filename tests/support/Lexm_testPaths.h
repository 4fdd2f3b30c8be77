#pragma once
#include <QString>

// The repository, the shared real game files and the build folder, as the build knows them.
inline QString sourceDir() { return QStringLiteral(LEXMORA_SOURCE_DIR); }
inline QString testDataDir() { return QStringLiteral(LEXMORA_TESTDATA_DIR); }
inline QString binaryDir() { return QStringLiteral(LEXMORA_BINARY_DIR); }
