/*
 * BlinkClock toggles a shared phase every half second and announces each toggle. IndicatorLamp
 * draws a small disc coloured by its LampImage, with one to five bars for signal levels, followed
 * by its caption. A blinking lamp repaints on every tick and draws nothing in the off phase. All
 * lamps on one clock therefore blink in step. A lamp with a note shows it as a tooltip while the
 * mouse is pressed, only when the lamp is enabled.
 */
#include "ui/pages/status_indicators.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace delvo {

namespace {

// One phase lasts 500 ms, so a full on-and-off cycle takes one second.
constexpr int kBlinkMs = 500;
constexpr int kDiscPx = 14;

QColor colourOf(LampImage image)
{
    switch (image) {
    case LampImage::Active:
    case LampImage::SirenSounding:
    case LampImage::Bypassed:
        return QColor(220, 30, 30);
    case LampImage::Idle:  // in use and quiet; a greyed lamp is drawn pale instead
    case LampImage::PgmOn:
    case LampImage::Enrolled:
        return QColor(30, 170, 60);
    case LampImage::SirenSilent:
    case LampImage::PgmOff:
        return QColor(60, 90, 160);
    case LampImage::Level0:
        return QColor(160, 160, 160);
    case LampImage::Level1:
    case LampImage::Level2:
    case LampImage::Level3:
    case LampImage::Level4:
    case LampImage::Level5:
        return QColor(30, 170, 60);
    default:
        return QColor(190, 190, 190);
    }
}

// Signal levels show as one to five bars on the disc.
int barsOf(LampImage image)
{
    // Counts from Level0, so Level3 gives 3 bars and any non-level image gives none.
    return image >= LampImage::Level1 && image <= LampImage::Level5 ? int(image) - int(LampImage::Level0) : 0;
}

QPixmap discPixmap(LampImage image, bool enabled, qreal dpr)
{
    // Sized in device pixels with the ratio set, so the disc paints at kDiscPx logical pixels on
    // high-DPI screens.
    QPixmap pixmap(QSize(kDiscPx, kDiscPx) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    // A None lamp shows an empty space before its caption.
    if (image == LampImage::None)
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor colour = colourOf(image);
    if (!enabled)
        colour = QColor(215, 215, 215);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, kDiscPx - 2, kDiscPx - 2));
    p.setPen(Qt::white);
    for (int b = 0; b < barsOf(image); ++b)
        p.drawLine(QPointF(3 + 2 * b, kDiscPx - 4), QPointF(3 + 2 * b, kDiscPx - 5 - b));
    return pixmap;
}

}  // namespace

BlinkClock::BlinkClock(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kBlinkMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_phase = !m_phase;
        Q_EMIT ticked();
    });
    m_timer.start();
}

IndicatorLamp::IndicatorLamp(const QString &caption, BlinkClock &clock, QWidget *parent)
    : QWidget(parent), m_clock(clock), m_caption(caption)
{
    connect(&clock, &BlinkClock::ticked, this, [this] {
        // Only blinking lamps repaint on a tick.
        if (m_blinking)
            update();
    });
}

void IndicatorLamp::setImage(LampImage image)
{
    m_image = image;
    update();
}

void IndicatorLamp::setBold(bool bold)
{
    m_bold = bold;
    updateGeometry();
    update();
}

void IndicatorLamp::setBlinking(bool blinking)
{
    m_blinking = blinking;
    update();
}

void IndicatorLamp::setCaption(const QString &caption)
{
    m_caption = caption;
    updateGeometry();
    update();
}

void IndicatorLamp::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        redraw();
}

void IndicatorLamp::redraw()
{
    // The pointing cursor appears only when a press would show a note.
    setCursor(m_note.isEmpty() || !isEnabled() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QSize IndicatorLamp::sizeHint() const
{
    QFont f = font();
    // Always measured bold, so the width fits the caption in either weight.
    f.setBold(true);
    const QFontMetrics metrics(f);
    return QSize(kDiscPx + 6 + metrics.horizontalAdvance(m_caption), qMax(kDiscPx + 2, metrics.height()));
}

void IndicatorLamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A blinking lamp shows its image and caption in one phase and hides them in the other.
    if (m_blinking && !m_clock.phase())
        return;
    const int top = (height() - kDiscPx) / 2;
    p.drawPixmap(0, top, discPixmap(m_image, isEnabled(), devicePixelRatioF()));
    QFont f = font();
    f.setBold(m_bold);
    p.setFont(f);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(QRect(kDiscPx + 6, 0, width() - kDiscPx - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
}

void IndicatorLamp::mousePressEvent(QMouseEvent *event)
{
    if (!m_note.isEmpty() && isEnabled())
        QToolTip::showText(event->globalPosition().toPoint() + QPoint(10, 10), m_note, this);
    QWidget::mousePressEvent(event);
}

void IndicatorLamp::mouseReleaseEvent(QMouseEvent *event)
{
    // Hidden on release, so a note shows only while the mouse is held.
    QToolTip::hideText();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace delvo
