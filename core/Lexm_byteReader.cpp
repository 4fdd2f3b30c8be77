#include "core/Lexm_byteReader.h"

// Out of line so that the exception classes have one home for their type information.
eUiTextError::eUiTextError(const QString &key) : key(key), utf8(key.toStdString()) {}
eUiTextError::~eUiTextError() = default;
const char *eUiTextError::what() const noexcept {
  return utf8.c_str();
}

eReadError::eReadError() : eUiTextError(QStringLiteral("Fbk_ReadError")) {}
eReadError::~eReadError() = default;
