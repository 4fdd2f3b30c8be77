#pragma once
// Entries of the loaded file made or found by tests, in the program-wide lists.
#include "core/Lexm_globals.h"
#include "core/Lexm_typedef.h"

#include <QString>

// Appends an analysed entry to a table of the loaded file; its ID follows the table's count.
inline tSkyStr *appendTestEntry(int table, const QString &source, const QString &trans,
                                sStrParams status = {}, sStrInternalParams internal = {}) {
  auto e = tSkyStr::init(source, trans, table, quint32(stringLists[size_t(table)].size() + 1), 99, status,
                         internal, nullptr, true);
  tSkyStr *p = e.get();
  stringLists[size_t(table)].push_back(std::move(e));
  return p;
}

// The loaded entry of the table with the ID, or null.
inline tSkyStr *loadedEntry(int table, quint32 id) {
  for (const auto &sk : stringLists[size_t(table)])
    if (sk->id == id)
      return sk.get();
  return nullptr;
}
