/*
 * Captures the text a widget paints by rendering it onto a paint device whose engine draws nothing
 * and records each text item with its position and font. The device answers every metric from the
 * widget, so the painter lays out text as on the screen. paintedTexts renders the widget once, and
 * the engine fills the caller's vector through its reference while the render runs.
 */
#include "support/Lexm_paintedText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace {

// Draws nothing; keeps each text item with where it went.
class tTextRecordingEngine : public QPaintEngine {
public:
  // Claiming every feature keeps QPainter from emulating operations itself, so text items arrive
  // at drawTextItem.
  explicit tTextRecordingEngine(std::vector<rPaintedText> &out) : QPaintEngine(AllFeatures), m_out(out) {}
  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState &) override {}
  Type type() const override { return User; }
  void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
  void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
  void drawPath(const QPainterPath &) override {}
  void drawRects(const QRectF *, int) override {}
  void drawRects(const QRect *, int) override {}
  void drawLines(const QLineF *, int) override {}
  void drawLines(const QLine *, int) override {}
  void drawEllipse(const QRectF &) override {}
  void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
  void drawPoints(const QPointF *, int) override {}
  void drawTextItem(const QPointF &p, const QTextItem &item) override {
    // The point is mapped through the painter's combined transform, so the baseline ends up in
    // widget coordinates even when the painter is translated or scaled.
    m_out.push_back({item.text(), painter()->combinedTransform().map(p), item.font()});
  }

private:
  std::vector<rPaintedText> &m_out;
};

// A device of the widget's size and resolution, so that fonts resolve as on the screen.
class tTextRecorder : public QPaintDevice {
public:
  tTextRecorder(const QWidget *w, std::vector<rPaintedText> &out) : m_widget(w), m_engine(out) {}
  ~tTextRecorder() override = default;
  // This const method hands out the engine, which is why m_engine is declared mutable.
  QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
  // Each metric is read from the widget so that fonts resolve at the widget's resolution; any
  // metric not listed gives 0.
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
    case PdmWidth:
      return m_widget->width();
    case PdmHeight:
      return m_widget->height();
    case PdmWidthMM:
      return m_widget->widthMM();
    case PdmHeightMM:
      return m_widget->heightMM();
    case PdmNumColors:
      return m_widget->colorCount();
    case PdmDepth:
      return m_widget->depth();
    case PdmDpiX:
      return m_widget->logicalDpiX();
    case PdmDpiY:
      return m_widget->logicalDpiY();
    case PdmPhysicalDpiX:
      return m_widget->physicalDpiX();
    case PdmPhysicalDpiY:
      return m_widget->physicalDpiY();
    case PdmDevicePixelRatio:
      // The ratio is truncated to int, e.g. 1.5 gives 1; the scaled form keeps the fraction by
      // multiplying by devicePixelRatioFScale before truncating.
      return int(m_widget->devicePixelRatio());
    case PdmDevicePixelRatioScaled:
      return int(m_widget->devicePixelRatio() * devicePixelRatioFScale());
    }
    return 0;
  }

private:
  const QWidget *m_widget;
  mutable tTextRecordingEngine m_engine;
};

} // namespace

std::vector<rPaintedText> paintedTexts(QWidget *w) {
  std::vector<rPaintedText> out;
  tTextRecorder recorder(w, out);
  // DrawWindowBackground without DrawChildren paints w alone, and the empty region means the whole
  // widget.
  w->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  return out;
}
