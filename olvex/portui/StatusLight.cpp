#include "portui/StatusLight.h"

#include <QPainter>

namespace olvex::portui {

namespace {
constexpr int LampSize = 8;
constexpr int CaptionGap = 3;
} // namespace

StatusLight::StatusLight(const QString &caption, const QString &meaning, const QColor &litColour,
                         QWidget *parent)
    : QWidget(parent), caption_(caption), litColour_(litColour)
{
    setAccessibleDescription(meaning);
    flashEnd_.setSingleShot(true);
    connect(&flashEnd_, &QTimer::timeout, this, [this] {
        const auto left = flashUntil_ - std::chrono::steady_clock::now();
        if (left > std::chrono::milliseconds(0))
            flashEnd_.start(std::chrono::ceil<std::chrono::milliseconds>(left));
        else
            display(false);
    });
    announce();
}

void StatusLight::setLit(bool lit)
{
    flashEnd_.stop();
    display(lit);
}

void StatusLight::flash(std::chrono::milliseconds duration)
{
    display(true);
    // A stream flashes for every chunk: the running timer is moved on when
    // it fires rather than restarted each time.
    flashUntil_ = std::chrono::steady_clock::now() + duration;
    if (!flashEnd_.isActive())
        flashEnd_.start(duration);
}

void StatusLight::display(bool lit)
{
    // A stream flashes the lamp for every chunk it receives: only a change
    // is worth a repaint and an accessibility event.
    if (lit == lit_)
        return;
    lit_ = lit;
    announce();
    update();
}

void StatusLight::announce()
{
    setAccessibleName((lit_ ? tr("%1 on") : tr("%1 off")).arg(caption_));
}

QSize StatusLight::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {LampSize + CaptionGap + metrics.horizontalAdvance(caption_) + 2,
            std::max(LampSize, metrics.height())};
}

void StatusLight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect lamp(0, (height() - LampSize) / 2, LampSize, LampSize);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.setBrush(lit_ ? litColour_ : litColour_.darker(400));
    painter.drawRect(lamp.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect text(lamp.right() + 1 + CaptionGap, 0, width() - lamp.width() - CaptionGap, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, caption_);
}

} // namespace olvex::portui
