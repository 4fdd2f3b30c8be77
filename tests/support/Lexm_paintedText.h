#pragma once
// The texts a widget really paints, read from its painting: a test checks what a person would
// read on the screen without working it out again the way the widget does.
#include <QFont>
#include <QPointF>
#include <QString>

#include <vector>

class QWidget;

struct rPaintedText {
  QString text;
  QPointF baseline; // the start of the text's base line, in the widget's coordinates
  QFont font;
};

// Paints w (without its children) once and returns every run of text it drew, in drawing order.
std::vector<rPaintedText> paintedTexts(QWidget *w);
