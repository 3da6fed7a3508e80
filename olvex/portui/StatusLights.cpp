/*
 * A fixed-width row of five lamps, DSR, TX, RX, CTS and DCD, driven by a LineStatusMonitor. The
 * constructor builds the lamps in a small fixed-pitch font. attach wires the monitor so that a
 * change in the lines sets DSR, CTS and DCD steadily, and each sent or received chunk flashes TX
 * or RX for the TrafficFlash time. showLines reads the attached monitor, so it runs only through
 * the connection made in attach.
 */
#include "portui/StatusLights.h"

#include "common/Timings.h"
#include "portui/StatusLight.h"

#include <QFontDatabase>
#include <QHBoxLayout>

namespace olvex::portui {

namespace {

constexpr int PanelWidth = 232;
constexpr int CaptionPixelSize = 9;

const QColor LineLit(0, 224, 0);
const QColor TrafficLit(255, 64, 0);

StatusLight *newLight(const QString &objectName, const QString &caption, const QString &meaning,
                      const QColor &litColour, const QFont &font, QWidget *parent)
{
    auto *light = new StatusLight(caption, meaning, litColour, parent);
    light->setObjectName(objectName);
    light->setFont(font);
    return light;
}

} // namespace

StatusLights::StatusLights(QWidget *parent) : QWidget(parent)
{
    // The captions use the system's fixed-pitch font at 9 pixels; a bold copy is made for DSR
    // alone.
    QFont captionFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    captionFont.setPixelSize(CaptionPixelSize);
    QFont boldCaptionFont = captionFont;
    boldCaptionFont.setBold(true);

    dsr_ = newLight(QStringLiteral("ApdStatusLightDSR"), QStringLiteral("DSR"), tr("Data set ready"), LineLit,
                    boldCaptionFont, this);
    tx_ = newLight(QStringLiteral("ApdStatusLightTX"), QStringLiteral("TX"), tr("Transmitting"), TrafficLit,
                   captionFont, this);
    rx_ = newLight(QStringLiteral("ApdStatusLightRX"), QStringLiteral("RX"), tr("Receiving"), TrafficLit,
                   captionFont, this);
    cts_ = newLight(QStringLiteral("ApdStatusLightCTS"), QStringLiteral("CTS"), tr("Clear to send"), LineLit,
                    captionFont, this);
    dcd_ = newLight(QStringLiteral("ApdStatusLightDCD"), QStringLiteral("DCD"), tr("Data carrier detect"),
                    LineLit, captionFont, this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    // Each lamp gets stretch factor 1, so the five share the fixed width equally.
    for (StatusLight *light : {dsr_, tx_, rx_, cts_, dcd_})
        layout->addWidget(light, 1);
    setFixedWidth(PanelWidth);
    setAccessibleName(tr("Line status"));
}

void StatusLights::attach(comms::LineStatusMonitor &monitor)
{
    // Signals from the previous monitor are cut first, so only the latest monitor drives the lamps
    // and attaching the same one twice does not double its connections.
    if (monitor_)
        disconnect(monitor_, nullptr, this, nullptr);
    monitor_ = &monitor;
    connect(&monitor, &comms::LineStatusMonitor::linesChanged, this, &StatusLights::showLines);
    connect(&monitor, &comms::LineStatusMonitor::sent, this, [this] { tx_->flash(timing::TrafficFlash); });
    connect(&monitor, &comms::LineStatusMonitor::received, this,
            [this] { rx_->flash(timing::TrafficFlash); });
}

void StatusLights::showLines(const comms::LineStatus &status)
{
    // A line lights only when the status is available, so an unavailable status darkens all three
    // whatever the flags say.
    dsr_->setLit(status.available && status.dsr);
    cts_->setLit(status.available && status.cts);
    dcd_->setLit(status.available && status.dcd);
    // When monitoring has stopped, setLit(false) also ends any TX or RX flash still running, so no
    // traffic lamp stays lit after the port stops.
    if (!monitor_->isMonitoring()) {
        tx_->setLit(false);
        rx_->setLit(false);
    }
}

} // namespace olvex::portui
