/*
 * Builds the frameless splash window that stays on top: a white background, a centred title label
 * and a centred line under it, sized and then placed in the middle of the primary screen's free
 * area.
 */
#include "ui/shell/splash_window.h"

#include "ui/widgets/page.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace delvo {

TFSplash::TFSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FSplash"));
    setWindowTitle(QStringLiteral("Marlock"));
    paintWhite(this);
    auto *layout = new QVBoxLayout(this);
    QLabel *picture = makeTitleLabel(QStringLiteral("Delvo Lite"), this, 16);
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto *version = new QLabel(QStringLiteral("v1.6"), this);
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    resize(420, 240);
    // The centring uses rect(), so it must follow resize; with no primary screen the window keeps
    // the place Qt gives it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

}  // namespace delvo
