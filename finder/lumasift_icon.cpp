// The finder's icon: a magnifying glass over an eighth note, painted at each size so that small
// sizes stay crisp.
#include "finder/search_dialog.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap paintIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    // Rounded backdrop in deep stage blue.
    QLinearGradient back(0, 0, 0, 64);
    back.setColorAt(0, QColor(40, 52, 110));
    back.setColorAt(1, QColor(14, 18, 44));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // Eighth note in warm gold.
    QColor gold(245, 196, 70);
    p.setBrush(gold);
    p.drawEllipse(QRectF(10, 38, 15, 11));
    p.drawRect(QRectF(22, 12, 3.5, 32));
    QPainterPath flag;
    flag.moveTo(25.5, 12);
    flag.cubicTo(32, 16, 38, 20, 33, 31);
    flag.cubicTo(34, 23, 30, 20, 25.5, 19);
    flag.closeSubpath();
    p.drawPath(flag);

    // Magnifying glass: a light lens ring and a handle.
    p.setBrush(QColor(170, 220, 255, 70));
    p.setPen(QPen(QColor(230, 236, 245), 4.5));
    p.drawEllipse(QPointF(38, 30), 12, 12);
    p.setPen(QPen(QColor(230, 236, 245), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(47, 39), QPointF(56, 48));
    return pixmap;
}

}  // namespace

QIcon lumasiftIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(paintIcon(size));
    return icon;
}
