#include "core/view/Lexm_formDialog.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_shownText.h"
#include "core/view/Lexm_translateForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int buttonWidth = 99;
constexpr int buttonHeight = 25;
constexpr int edge = 8;
constexpr int textLeft = 20;
constexpr int textTop = 10;
constexpr int designTextWidth = 410; // 430 - 20 of the designed 462-wide client area
constexpr int designTextHeight = 75;

QString displayed(const QString &s) { return QString(s).replace(QLatin1StringView("\r\n"), QLatin1StringView("\n")); }

QRect availableArea(const QWidget *w)
{
  const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TFormDialog::TFormDialog(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_textFlags(Qt::AlignHCenter | Qt::TextWordWrap)
{
  setObjectName(QStringLiteral("FormDialog"));
  auto makeButton = [this](const char *name, const char *key, int result) {
    auto *b = new QPushButton(QString::fromLatin1(key), this);
    b->setObjectName(QString::fromLatin1(name));
    b->resize(buttonWidth, buttonHeight);
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    return b;
  };
  ButtonYes = makeButton("ButtonYes", "Yes", mrYes);
  ButtonNo = makeButton("ButtonNo", "No", mrNo);
  ButtonOk = makeButton("ButtonOk", "Ok", mrOk);
  ButtonCancel = makeButton("ButtonCancel", "Cancel", mrCancel);
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &QWidget::close);
  resize(462, 106);
  translateForm(this);
}

void TFormDialog::setButtons(int flags)
{
  m_notice = flags & mbNotice;
  ButtonYes->setVisible(flags & mbYes);
  ButtonNo->setVisible(flags & mbNo);
  ButtonOk->setVisible(flags & mbOk);
  ButtonCancel->setVisible(flags & mbCancel);
  // Enter chooses Yes (or the button the user moved the focus to); a message with Ok
  // alone closes with Enter too.
  ButtonYes->setDefault(flags & mbYes);
  ButtonOk->setDefault(!(flags & mbYes) && (flags & mbOk));
}

void TFormDialog::getsize()
{
  const QFontMetrics fm(font());
  const QString text = displayed(sContent);
  // A long path has no blank to wrap at; past most of the screen it wraps anywhere
  // rather than pushing the buttons out of sight.
  const QRect area = availableArea(this);
  const int maxClientWidth = qMax(450, area.width() * 9 / 10);
  m_textFlags = Qt::AlignHCenter | Qt::TextWordWrap;
  QRect r = fm.boundingRect(QRect(textLeft, textTop, designTextWidth, designTextHeight), m_textFlags, text);
  if (r.width() + 40 > maxClientWidth) {
    m_textFlags = Qt::AlignHCenter | Qt::TextWrapAnywhere;
    r = fm.boundingRect(QRect(textLeft, textTop, maxClientWidth - 40, designTextHeight), m_textFlags, text);
  }
  const int w = qMin(qMax(r.width() + 40, 450), maxClientWidth);
  const int h = qMin(qMax(r.height() + 70, 85), qMax(85, area.height() - 60));
  setFixedSize(w, h);
  layoutButtons();
}

void TFormDialog::layoutButtons()
{
  const int y = height() - edge - buttonHeight;
  const int right = width() - edge - buttonWidth;
  ButtonYes->move(right, y);
  ButtonOk->move(right, y);
  ButtonNo->move(right - edge - buttonWidth, y);
  ButtonCancel->move(edge, y);
}

int TFormDialog::fallbackResult() const
{
  if (!ButtonCancel->isHidden())
    return mrCancel;
  if (!ButtonNo->isHidden())
    return mrNo;
  if (!ButtonOk->isHidden())
    return mrOk;
  return mrYes;
}

void TFormDialog::reject()
{
  if (!ButtonCancel->isHidden())
    done(mrCancel);
}

void TFormDialog::paintEvent(QPaintEvent *)
{
  QPainter p(this);
  p.setFont(font());
  p.drawText(QRect(textLeft, textTop, width() - 2 * textLeft, height() - textTop), m_textFlags, displayed(sContent));
}

void TFormDialog::closeEvent(QCloseEvent *event)
{
  // The window manager can close any window. A question closes as Cancel where Cancel is
  // offered and stays open otherwise; a notice may simply go.
  if (m_notice || result() != 0) {
    event->accept();
    return;
  }
  if (!ButtonCancel->isHidden()) {
    event->accept();
    done(mrCancel);
    return;
  }
  event->ignore();
}

int showDialog(const QString &text, QWidget *owner, int flags, int timeoutMs)
{
  // A modal question without any button could never be closed.
  if (!(flags & mbNotice) && !(flags & (mbYes | mbNo | mbOk | mbCancel)))
    flags |= mbOk;
  auto *dlg = new TFormDialog(owner);
  dlg->setWindowTitle(QStringLiteral("%1 %2").arg(programName, programVersion));
  // The log keeps the whole message; the dialog, laid out whole at every paint, its beginning.
  dlg->sContent = shownLine(text, shownMessageChars);
  dlg->setButtons(flags);
  dlg->getsize();
  const QRect area = availableArea(dlg);
  dlg->move(area.center() - QPoint(dlg->width() / 2, dlg->height() / 2));
  if (authSound)
    QApplication::beep();

  if (flags & mbNotice) {
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setAttribute(Qt::WA_ShowWithoutActivating);
    dlg->Timer1->start(qMax(timeoutMs, 0));
    dlg->show();
    QCoreApplication::processEvents();
    return mrOk;
  }

  QPointer<TFormDialog> guard(dlg);
  const int fallback = dlg->fallbackResult();
  const int r = dlg->exec();
  if (!guard)
    return fallback; // destroyed with its owner while open
  delete dlg;
  return r != 0 ? r : fallback;
}
