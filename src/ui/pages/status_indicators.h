#pragma once
// The lamps of the status page: an image (a coloured disc drawn by the program) beside a caption,
// in normal or bold type, steady or blinking, enabled or greyed. Which image shows when is the
// page's rule; this file only draws them.

#include <QWidget>
#include <QTimer>

namespace delvo {

enum class LampImage {
    None,
    Idle,       // green: in use and quiet
    Active,     // red
    SirenSilent,
    SirenSounding,
    PgmOff,
    PgmOn,
    Enrolled,   // wireless: enrolled, no level read
    Bypassed,   // wireless: bypassed
    Level0, Level1, Level2, Level3, Level4, Level5,
};

class StatusLamp;

// One timer for every blinking lamp of a page, so that they blink together.
class BlinkClock : public QObject {
    Q_OBJECT
public:
    explicit BlinkClock(QObject *parent = nullptr);
    bool phase() const { return m_phase; }

Q_SIGNALS:
    void ticked();

private:
    QTimer m_timer;
    bool m_phase = true;
};

class IndicatorLamp : public QWidget {
    Q_OBJECT
public:
    IndicatorLamp(const QString &caption, BlinkClock &clock, QWidget *parent = nullptr);

    void setImage(LampImage image);
    LampImage image() const { return m_image; }
    void setBold(bool bold);
    bool isBold() const { return m_bold; }
    void setBlinking(bool blinking);
    bool isBlinking() const { return m_blinking; }
    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }
    // Shows the lamp's image as a hand pointer and a floating note while the mouse is pressed.
    void setNote(const QString &richText)
    {
        m_note = richText;
        redraw();
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void redraw();

    BlinkClock &m_clock;
    QString m_caption;
    QString m_note;
    LampImage m_image = LampImage::Idle;
    bool m_bold = false;
    bool m_blinking = false;
};

}  // namespace delvo
