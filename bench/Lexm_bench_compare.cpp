// The two compares against the load they follow, in one run:
// - a generated plain plugin of 100,000 records (a FULL and a DESC each, every tenth
//   compressed) compared with a translated copy: reading the copy flat, sorting it and handing
//   every text over, against the plain load of the plugin (read into the tree, an entry built
//   per text) (target: 1.5 times at most);
// - the same for one compressed record of 32,000 FULL followed by 32,000 DESC, whose fields
//   are all twins (target: 1.5 times at most);
// - an MCM file of 20,000 lines compared with another of the same keys in other letter case:
//   reading the compared file and taking its texts, against loading one file (target: 2 times
//   at most);
// - 20,000 loaded records sharing one form ID (a damaged or merged file), named or holding no
//   text, compared with one book of 50,000 DESC fields of that ID: the compare against the
//   read of the compared book it starts with (target: 3 times at most).
#include "core/Lexm_codepage.h"
#include "core/Lexm_compress.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "gamedata/Lexm_espCompare.h"
#include "gamedata/Lexm_espRead.h"
#include "gamedata/Lexm_mcmFile.h"
#include "gamedata/Lexm_recordDefs.h"

#include "Lexm_benchSupport.h"

#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int recordCount = 100000;
constexpr int perGroup = 1000;
constexpr int mcmLines = 20000;

void putField(QByteArray &b, const char *sig, const QByteArray &text) {
  b.append(sig, 4);
  b += char((text.size() + 1) & 0xFF);
  b += char((text.size() + 1) >> 8);
  b += text;
  b += '\0';
}

// Books of EDID, FULL and DESC; every tenth record compressed. prefix marks the language.
QByteArray plugin(const QByteArray &prefix) {
  QByteArray out;
  QByteArray tes4;
  putField(tes4, "HEDR", QByteArray(11, '\0'));
  putRecordHeader(out, "TES4", quint32(tes4.size()), 0, 0);
  out += tes4;
  for (int grp = 0; grp < recordCount / perGroup; ++grp) {
    QByteArray group;
    for (int i = 0; i < perGroup; ++i) {
      const int n = grp * perGroup + i;
      const QByteArray num = QByteArray::number(n);
      QByteArray data;
      putField(data, "EDID", "Book" + num);
      putField(data, "FULL", prefix + "Book of the ancient dragon " + num);
      putField(data, "DESC",
               prefix + "A worn volume about the frost of the northern holds, number " + num +
                   ", read by every scholar of the college.");
      quint32 flags = 0;
      if (n % 10 == 0) {
        flags = espCompressedFlag;
        data = packedRecordData(data, 6);
      }
      putRecordHeader(group, "BOOK", quint32(data.size()), flags, quint32(0x01000000 + n));
      group += data;
    }
    putRecordHeader(out, "GRUP", quint32(24 + group.size()), 0, 0);
    out.replace(out.size() - 16, 4, "BOOK");
    out += group;
  }
  return out;
}

constexpr int twinFields = 32000; // of each signature

// One compressed book of many FULL, then as many DESC. prefix marks the language.
QByteArray twinsPlugin(const QByteArray &prefix) {
  QByteArray out;
  QByteArray tes4;
  putField(tes4, "HEDR", QByteArray(11, '\0'));
  putRecordHeader(out, "TES4", quint32(tes4.size()), 0, 0);
  out += tes4;
  QByteArray data;
  for (const char *sig : {"FULL", "DESC"})
    for (int i = 0; i < twinFields; ++i)
      putField(data, sig, prefix + "Tent " + QByteArray::number(i));
  data = packedRecordData(data, 6);
  putRecordHeader(out, "BOOK", quint32(data.size()), espCompressedFlag, 0x01000000);
  return out + data;
}

constexpr int sharedIdRecords = 20000;
constexpr int sharedIdFields = 50000;

// Records that share one form ID, as a damaged or merged file holds them: MISC records of an
// EDID and a FULL (named) or of an EDID alone; or one BOOK of many DESC fields.
QByteArray sharedIdPlugin(const char *shape) {
  QByteArray out;
  QByteArray tes4;
  putField(tes4, "HEDR", QByteArray(11, '\0'));
  putRecordHeader(out, "TES4", quint32(tes4.size()), 0, 0);
  out += tes4;
  if (qstrcmp(shape, "book") == 0) {
    QByteArray data;
    for (int i = 0; i < sharedIdFields; ++i)
      putField(data, "DESC", "Page " + QByteArray::number(i));
    putRecordHeader(out, "BOOK", quint32(data.size()), 0, 0x01000000);
    return out + data;
  }
  for (int i = 0; i < sharedIdRecords; ++i) {
    QByteArray data;
    putField(data, "EDID", "Coin" + QByteArray::number(i));
    if (qstrcmp(shape, "named") == 0)
      putField(data, "FULL", "Gold coin " + QByteArray::number(i));
    putRecordHeader(out, "MISC", quint32(data.size()), 0, 0x01000000);
    out += data;
  }
  return out;
}

QByteArray mcmFile(bool upperKeys, const QString &prefix) {
  QString text;
  for (int i = 0; i < mcmLines; ++i) {
    const QString key = QStringLiteral("$MyModOption%1").arg(i);
    text += (upperKeys ? key.toUpper() : key) + u'\t' + prefix +
            QStringLiteral("Option text number %1").arg(i) + QStringLiteral("\r\n");
  }
  QByteArray out("\xFF\xFE", 2);
  for (const QChar c : text) {
    out += char(c.unicode() & 0xFF);
    out += char(c.unicode() >> 8);
  }
  return out;
}

struct tFiles {
  QTemporaryDir dir;
  QString plain, translated, twins, twinsTranslated, mcmFolder, sharedNamed, sharedEmpty, sharedBook;
  tFiles() {
    sharedNamed = dir.path() + QStringLiteral("/Named.esp");
    sharedEmpty = dir.path() + QStringLiteral("/Empty.esp");
    sharedBook = dir.path() + QStringLiteral("/Book.esp");
    saveBytesAtomic(sharedNamed, sharedIdPlugin("named"));
    saveBytesAtomic(sharedEmpty, sharedIdPlugin("empty"));
    saveBytesAtomic(sharedBook, sharedIdPlugin("book"));
    plain = dir.path() + QStringLiteral("/MyMod.esp");
    translated = dir.path() + QStringLiteral("/MyMod_fr.esp");
    twins = dir.path() + QStringLiteral("/Twins.esp");
    twinsTranslated = dir.path() + QStringLiteral("/Twins_fr.esp");
    saveBytesAtomic(twins, twinsPlugin(""));
    saveBytesAtomic(twinsTranslated, twinsPlugin("FR "));
    mcmFolder = dir.path() + u'/';
    saveBytesAtomic(plain, plugin(""));
    saveBytesAtomic(translated, plugin("FR "));
    saveBytesAtomic(mcmFolder + QStringLiteral("mymod_english.txt"), mcmFile(false, QString()));
    saveBytesAtomic(mcmFolder + QStringLiteral("mymod_french.txt"), mcmFile(true, QStringLiteral("FR ")));
  }
};

const tFiles &files() {
  static tFiles f;
  return f;
}

tSkyStrList pluginEntries;

// The plain load: the tree, then an entry per translatable field pointing both ways.
void plainLoad(const QString &path) {
  clearEsp();
  pluginEntries.clear();
  readEspPlain(path);
  const rCodepage cp = codepageByNumber(1252);
  pluginTree.forEach([&cp](const tEspNode &n) {
    trecord *r = n.record();
    if (!r)
      return;
    for (const auto &f : r->fList)
      if (f->params.contains(sfieldParam::isString)) {
        const QString text = decodeBytes(f->buffer.constData(), f->buffer.size(), cp);
        auto sk =
            tSkyStr::init(text, text, f->listIndex, quint32(pluginEntries.size()), 99, {}, {}, nullptr, true);
        sk->esp = {r, f.get()};
        f->sk = sk.get();
        pluginEntries.push_back(std::move(sk));
      }
  });
}

void plainLoadLoop(benchmark::State &state, const QString &path) {
  for (auto _ : state) {
    plainLoad(path);
    state.PauseTiming();
    clearEsp();
    pluginEntries.clear();
    state.ResumeTiming();
  }
}

void compareLoop(benchmark::State &state, const QString &path, const QString &translated, int texts) {
  plainLoad(path);
  currentMode = modeEsp;
  for (auto _ : state) {
    espCompareList.clear();
    if (!readEspCompare(translated)) {
      state.SkipWithError("compared plugin not read");
      break;
    }
    sortEspCompareList();
    if (applyEspCompare(filterAll, false) != texts) {
      state.SkipWithError("not every text taken");
      break;
    }
  }
  clearEsp();
  pluginEntries.clear();
}

void BM_PluginPlainLoad(benchmark::State &state) {
  plainLoadLoop(state, files().plain);
}
BENCHMARK(BM_PluginPlainLoad)->Unit(benchmark::kMillisecond);

void BM_PluginCompare(benchmark::State &state) {
  compareLoop(state, files().plain, files().translated, 2 * recordCount);
}
BENCHMARK(BM_PluginCompare)->Unit(benchmark::kMillisecond);

void BM_TwinsPlainLoad(benchmark::State &state) {
  plainLoadLoop(state, files().twins);
}
BENCHMARK(BM_TwinsPlainLoad)->Unit(benchmark::kMillisecond);

void BM_TwinsCompare(benchmark::State &state) {
  compareLoop(state, files().twins, files().twinsTranslated, 2 * twinFields);
}
BENCHMARK(BM_TwinsCompare)->Unit(benchmark::kMillisecond);

// The read of the compared book alone, as every compare below starts with it.
void BM_SharedIdComparedRead(benchmark::State &state) {
  for (auto _ : state) {
    espCompareList.clear();
    if (!readEspCompare(files().sharedBook)) {
      state.SkipWithError("compared plugin not read");
      break;
    }
    sortEspCompareList();
  }
  espCompareList.clear();
}
BENCHMARK(BM_SharedIdComparedRead)->Unit(benchmark::kMillisecond);

void BM_SharedIdNamedCompare(benchmark::State &state) {
  compareLoop(state, files().sharedNamed, files().sharedBook, 0);
}
BENCHMARK(BM_SharedIdNamedCompare)->Unit(benchmark::kMillisecond);

void BM_SharedIdEmptyCompare(benchmark::State &state) {
  compareLoop(state, files().sharedEmpty, files().sharedBook, 0);
}
BENCHMARK(BM_SharedIdEmptyCompare)->Unit(benchmark::kMillisecond);

void BM_McmLoad(benchmark::State &state) {
  for (auto _ : state) {
    tSkyStrList list;
    QStringList keys;
    loadMcmFromFile(files().mcmFolder, QStringLiteral("mymod"), QStringLiteral("english"), list, keys);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_McmLoad)->Unit(benchmark::kMillisecond);

void BM_McmCompare(benchmark::State &state) {
  tSkyStrList loaded;
  QStringList loadedKeys;
  loadMcmFromFile(files().mcmFolder, QStringLiteral("mymod"), QStringLiteral("english"), loaded, loadedKeys);
  for (auto _ : state) {
    tSkyStrList compared;
    QStringList comparedKeys;
    // As the compare job reads it: the compared entries only carry their texts.
    loadMcmFromFile(files().mcmFolder, QStringLiteral("mymod"), QStringLiteral("french"), compared,
                    comparedKeys, false);
    if (applyMcmCompare(filterAll, compared, comparedKeys, loaded, loadedKeys) != mcmLines) {
      state.SkipWithError("not every key found");
      break;
    }
  }
}
BENCHMARK(BM_McmCompare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  QStringList rules;
  for (const char *l : defaultRecordRules)
    rules << QLatin1String(l);
  loadDefinitions(rules);
  files();
  std::map<std::string, double> times = runAndTime();
  printRatio(times, "plugin compare / plain load", "BM_PluginCompare", "BM_PluginPlainLoad", 1.5);
  printRatio(times, "compare of a record of twin fields / its plain load", "BM_TwinsCompare",
             "BM_TwinsPlainLoad", 1.5);
  printRatio(times, "MCM compare / MCM load", "BM_McmCompare", "BM_McmLoad", 2);
  printRatio(times, "20,000 named records of one form ID compared with a book of 50,000 DESC / its read",
             "BM_SharedIdNamedCompare", "BM_SharedIdComparedRead", 3);
  printRatio(times, "20,000 records of one form ID and no text compared with that book / its read",
             "BM_SharedIdEmptyCompare", "BM_SharedIdComparedRead", 3);
  benchmark::Shutdown();
  return 0;
}
