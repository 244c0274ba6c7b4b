// An icon drawn from SVG text held in memory, for icons that are rewritten at run time (the
// volume icon). Clones share the text.
#pragma once
#include <QByteArray>
#include <QIconEngine>

class SVGIconEngine : public QIconEngine {
public:
    explicit SVGIconEngine(const QByteArray& svg);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

private:
    QByteArray data;
};
