#pragma once
// The entries a plain-plugin load makes: one per translatable field of the plugin tree, in
// tree order, in the list of the field's table, pointing at its record and field and the
// field back at it. The texts are windows-1252; each translation is its source or empty.
#include "core/Lexm_codepage.h"
#include "core/Lexm_globals.h"
#include "gamedata/Lexm_espRecord.h"

inline void makePluginEntries(tSkyStrLists &lists, bool transIsSource) {
  const rCodepage cp = codepageByNumber(1252);
  pluginTree.forEach([&](const tEspNode &n) {
    trecord *r = n.record();
    if (!r)
      return;
    for (const auto &f : r->fList) {
      if (!f->params.contains(sfieldParam::isString))
        continue;
      const QString text = decodeBytes(f->buffer.constData(), f->buffer.size(), cp);
      tSkyStrList &list = lists[f->listIndex];
      auto sk = tSkyStr::init(text, transIsSource ? text : QString(), f->listIndex, quint32(list.size()), 99,
                              {}, {}, nullptr, true);
      sk->esp = {r, f.get()};
      f->sk = sk.get();
      list.push_back(std::move(sk));
    }
  });
}
