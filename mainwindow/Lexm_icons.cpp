/*
 * Builds the command icons from a static table of object name, UTF-8 glyph and ARGB colour.
 * commandIcon finds an entry by exact name and paints a rounded tile with the glyph in three
 * sizes. searchIcon and clearIcon take the desktop theme's icon first and fall back to a small
 * painted one. Nothing is cached: each call paints again.
 */
#include "mainwindow/Lexm_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cstring>
#include <functional>

namespace {

// One entry per command that gets a drawn icon.
struct tIconDef {
  const char *name;
  // Glyphs longer than one UTF-16 unit are drawn at a smaller size.
  const char *glyph; // UTF-8
  // ARGB; every entry uses alpha 0xFF, so the tiles are opaque.
  QRgb color;
};

// Families share a colour: search targets blue, categories by the status colour they filter,
// translation commands violet, dictionary commands teal, script listing grey.
const tIconDef iconDefs[] = {
    {"ToolButton26", "E", 0xFF3465A4},
    {"ToolButton1", "S", 0xFF3465A4},
    {"ToolButton2", "T", 0xFF3465A4},
    {"ToolButton4", "\u2713", 0xFF4E9A06},
    {"ToolButton5", "\u2205", 0xFF888A85},
    {"ToolButton7", "V", 0xFF2E7D32},
    {"ToolButton6", "\u00BD", 0xFFC17D11},
    {"ToolButton8", "\u2248", 0xFF75507B},
    {"ToolButton9", "<>", 0xFFCC0000},
    {"ToolButton15", "=", 0xFF5C3566},
    {"ToolButton12", "!", 0xFFCE5C00},
    {"ToolButton27", "\u2423", 0xFF6666CC},
    {"ToolButton23", "+", 0xFF555753},
    {"ToolButton24", "\u2212", 0xFF555753},
    {"ToolButton13", "Ex", 0xFF8E44AD},
    {"ToolButton25", "H", 0xFF8E44AD},
    {"ToolButton11", "R", 0xFF8E44AD},
    {"ToolButton17", "\u25A1", 0xFF16837A},
    {"ToolButton16", "\u25A0", 0xFF16837A},
    {"ToolButton31", "\u2195", 0xFF16837A},
    {"ToolButton35", "A", 0xFF16837A},
    {"ToolButton19", "\u270E", 0xFF16837A},
    {"ToolButton30", "M", 0xFF16837A},
    {"ToolButton21", "O", 0xFF0B6E99},
    {"ToolButton22", "S", 0xFF0B6E99},
    {"ToolButton18", "\u21BB", 0xFF16837A},
    {"ToolButton28", "F", 0xFFC4A000},
    {"ToolButton20", "\u2699", 0xFF555753},
    {"ToolButton37", "\u2193", 0xFF555753},
    {"ToolButton38", "\u2191", 0xFF555753},
    {"ToolButton40", "L", 0xFF555753},
    {"LoadEsp1", "P", 0xFF3465A4},
    {"Load1", "S", 0xFF3465A4},
    {"loadMCMmenu1", "M", 0xFF3465A4},
    {"LoadScriptPex1", "X", 0xFF3465A4},
    {"SaveVKBStrings", "D", 0xFF0B6E99},
    {"Save1", "\u2192", 0xFF4E9A06},
    {"Save2", "\u21D2", 0xFF4E9A06},
    {"TranslateExactMenu1", "Ex", 0xFF8E44AD},
    {"HeuristicMenu1", "H", 0xFF8E44AD},
    {"HeuristicMenu2", "H+", 0xFF8E44AD},
    {"SearchandReplace1", "R", 0xFF8E44AD},
    {"SetStringsLanguage1", "\u2699", 0xFF555753},
};

QPixmap tile(const QString &glyph, QColor color, int size)
{
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  // The corner radius scales with the tile: 2.67 pixels at 16, 5.33 at 32.
  const qreal r = size / 6.0;
  // Inset by one pixel so antialiased edges stay inside the pixmap.
  p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), r, r);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setBold(true);
  // A 32-pixel tile gets 14-pixel text for "Ex" and 19-pixel text for "S", since int() truncates
  // 19.84.
  f.setPixelSize(glyph.size() > 1 ? int(size * 0.45) : int(size * 0.62));
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph);
  return pm;
}

// The desktop theme's icon, or a 16-pixel one the program draws when the theme has none.
QIcon themeOrDrawn(const QString &themeName, const std::function<void(QPainter &)> &draw)
{
  QIcon icon = QIcon::fromTheme(themeName);
  if (!icon.isNull())
    return icon;
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  {
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
  }
  return QIcon(pm);
}

} // namespace

QIcon commandIcon(const char *name)
{
  // Linear scan with exact, case-sensitive matching; the first matching entry is used.
  for (const tIconDef &d : iconDefs) {
    if (std::strcmp(d.name, name) != 0)
      continue;
    QIcon icon;
    const QString glyph = QString::fromUtf8(d.glyph);
    // Three sizes let QIcon pick the nearest for menus and tool bars.
    for (int size : {16, 24, 32})
      icon.addPixmap(tile(glyph, QColor::fromRgba(d.color), size));
    return icon;
  }
  // A name absent from the table, such as ToolButton3, gets a null icon.
  return QIcon();
}

QIcon searchIcon()
{
  return themeOrDrawn(QStringLiteral("edit-find"), [](QPainter &p) {
    // A circle in the upper left with a handle running to the lower right corner.
    p.setPen(QPen(QColor(0x55, 0x57, 0x53), 2));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
  });
}

QIcon clearIcon()
{
  return themeOrDrawn(QStringLiteral("edit-clear"), [](QPainter &p) {
    // A filled grey disc, then a white cross drawn over it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x88, 0x8A, 0x85));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
  });
}
