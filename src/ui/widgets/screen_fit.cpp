/*
 * Fits top-level windows into the free area of their screen. FittedGeometry computes the clamped
 * rectangle and AvailableArea chooses the screen. An application-wide event filter, installed by
 * InstallScreenFit, applies both on each window's first Show event. It marks the window with a
 * property so later shows keep whatever size the person gave it.
 */
#include "ui/widgets/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace delvo {

namespace {

class ScreenFitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        // Only the first show of a top-level window: afterwards the person decides its size.
        if (!window->isWindow() || window->property(kFitted).toBool() || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip)
            return false;
        window->setProperty(kFitted, true);
        const QRect fitted = FittedGeometry(window->geometry(), AvailableArea(window));
        if (fitted != window->geometry())
            window->setGeometry(fitted);
        // The filter never consumes the event, so the window is still shown normally.
        return false;
    }

private:
    static constexpr char kFitted[] = "delvoScreenFitted";
};

}  // namespace

QRect FittedGeometry(const QRect &wanted, const QRect &available)
{
    // Example: available 0,0 1280×800 and wanted 100,50 1400×900 give width 1264 and height 760;
    // left is bound to 0 (1280-1264-16) and top to 0 (800-760-40).
    const int width = qMin(wanted.width(), available.width() - kWindowFrameWidth);
    const int height = qMin(wanted.height(), available.height() - kWindowFrameHeight);
    const int left = qBound(available.left(), wanted.left(), available.left() + available.width() - width - kWindowFrameWidth);
    const int top = qBound(available.top(), wanted.top(), available.top() + available.height() - height - kWindowFrameHeight);
    return {left, top, width, height};
}

QRect AvailableArea(const QWidget *window)
{
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a fixed 1024×768 area is assumed.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void InstallScreenFit()
{
    static QPointer<ScreenFitFilter> filter;
    // The QPointer becomes null if the filter is destroyed with qApp, so a later call installs a
    // new one; without qApp nothing happens.
    if (filter || !qApp)
        return;
    filter = new ScreenFitFilter(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace delvo
