#include "core/view/Lexm_translateForm.h"

#include "core/Lexm_resText.h"
#include "core/Lexm_shownText.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVariant>

namespace {

// Dynamic properties that keep the key of a text once the text has replaced it.
constexpr const char *keyProp = "lexmKey";
constexpr const char *hintKeyProp = "lexmHintKey";
constexpr const char *titleKeyProp = "lexmTitleKey";
constexpr const char *tabKeyProp = "lexmTabKey";
constexpr const char *headerKeysProp = "lexmHeaderKeys";

// The key stored on o, or current (stored now) the first time o is translated.
QString keyFor(QObject *o, const char *prop, const QString &current)
{
  const QVariant v = o->property(prop);
  if (v.isValid())
    return v.toString();
  o->setProperty(prop, current);
  return current;
}

QString translated(QObject *o, const char *prop, const QString &current)
{
  const QString key = keyFor(o, prop, current);
  return key.isEmpty() ? QString() : widgetText(key);
}

// The tool tip Qt derives from an action's text when none was set.
QString derivedToolTip(const QString &text)
{
  QAction probe;
  probe.setText(text);
  return probe.toolTip();
}

// A caption that names its item's shortcut, as "Add a string (Ctrl+N)", would show it twice
// beside the shortcut the menu draws itself; the menu's own stays.
QString withoutOwnShortcut(const QString &text, const QAction *a)
{
  const QKeySequence shortcut = a->shortcut();
  if (shortcut.isEmpty())
    return text;
  for (const QKeySequence::SequenceFormat format : {QKeySequence::PortableText, QKeySequence::NativeText}) {
    const QString named = u'(' + shortcut.toString(format) + u')';
    if (text.endsWith(named, Qt::CaseInsensitive) && text.size() > named.size())
      return text.left(text.size() - named.size()).trimmed();
  }
  return text;
}

void translateAction(QAction *a)
{
  if (a->property(keyProp).isValid() || !a->text().isEmpty()) {
    // A menu item's key is its caption without "&"; the text found is used as it stands.
    const bool hadHint = a->property(hintKeyProp).isValid() || a->toolTip() != derivedToolTip(a->text());
    const QString hint = hadHint ? keyFor(a, hintKeyProp, a->toolTip()) : QString();
    QString key = keyFor(a, keyProp, QString(a->text()).remove(u'&'));
    if (!key.isEmpty())
      a->setText(shownLine(withoutOwnShortcut(widgetText(key), a), shownLineChars));
    if (!hint.isEmpty())
      a->setToolTip(widgetText(hint));
  } else if (!a->toolTip().isEmpty() || a->property(hintKeyProp).isValid()) {
    // An action shown only as a tool button: its hint is its key.
    const QString hint = keyFor(a, hintKeyProp, a->toolTip());
    if (!hint.isEmpty())
      a->setToolTip(widgetText(hint));
  }
}

void translateHeader(QHeaderView *header)
{
  QAbstractItemModel *model = header->model();
  if (!model || header->orientation() != Qt::Horizontal)
    return;
  // The keys live on the model: its titles are its own state, whichever view shows them.
  QStringList keys = model->property(headerKeysProp).toStringList();
  const int n = model->columnCount();
  for (int c = 0; c < n; ++c) {
    if (c >= keys.size())
      keys << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    if (!keys[c].isEmpty())
      model->setHeaderData(c, Qt::Horizontal, widgetText(keys[c]), Qt::DisplayRole);
  }
  model->setProperty(headerKeysProp, keys);
}

void translateWidget(QWidget *w)
{
  if (auto *tb = qobject_cast<QToolButton *>(w)) {
    // Tool buttons carry only a hint; one showing an action is translated with the action.
    if (!tb->defaultAction() && (!tb->toolTip().isEmpty() || tb->property(hintKeyProp).isValid()))
      tb->setToolTip(translated(tb, hintKeyProp, tb->toolTip()));
  } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
    if (!b->text().isEmpty() || b->property(keyProp).isValid())
      b->setText(translated(b, keyProp, b->text()));
  } else if (auto *l = qobject_cast<QLabel *>(w)) {
    if (!l->text().isEmpty() || l->property(keyProp).isValid())
      l->setText(translated(l, keyProp, l->text()));
  } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
    if (!g->title().isEmpty() || g->property(keyProp).isValid())
      g->setTitle(translated(g, keyProp, g->title()));
  } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
    // The key goes with the page, so pages removed and put back by a mode keep theirs.
    for (int i = 0; i < tabs->count(); ++i)
      tabs->setTabText(i, translated(tabs->widget(i), tabKeyProp, tabs->tabText(i)));
  } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
    if (qobject_cast<QTabWidget *>(bar->parentWidget()))
      return;
    QStringList keys = bar->property(keyProp).toStringList();
    for (int i = 0; i < bar->count(); ++i) {
      if (i >= keys.size())
        keys << bar->tabText(i);
      bar->setTabText(i, keys[i].isEmpty() ? QString() : widgetText(keys[i]));
    }
    bar->setProperty(keyProp, keys);
  } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
    translateHeader(header);
  }
}

} // namespace

QString widgetText(const QString &key) { return getRes(key).replace(QLatin1StringView("\r\n"), QLatin1StringView("\n")); }

void translateForm(QWidget *form)
{
  if (!form)
    return;
  const QString title = form->windowTitle();
  if (!title.isEmpty() || form->property(titleKeyProp).isValid())
    form->setWindowTitle(shownLine(translated(form, titleKeyProp, title), shownLineChars));

  // Actions are found both as children and as actions added to widgets; each is
  // translated once, in the order first met.
  QList<QAction *> actions;
  QSet<QAction *> seen;
  auto note = [&](const QList<QAction *> &list) {
    for (QAction *a : list)
      if (!seen.contains(a)) {
        seen.insert(a);
        actions << a;
      }
  };
  note(form->findChildren<QAction *>());
  note(form->actions());
  for (QWidget *w : form->findChildren<QWidget *>()) {
    translateWidget(w);
    note(w->actions());
  }
  for (QAction *a : actions)
    translateAction(a);
}

void fillLanguageList(const QString &resFolder, const QString &currentLang, QComboBox *combo)
{
  combo->clear();
  const QStringList langs = languageFolders(resFolder);
  combo->addItems(langs);
  combo->setCurrentIndex(languageIndex(langs, currentLang));
}
