/*
 * Implements the CastPlotter interface. plotCastFile reads the file and either reports the
 * reader's error or opens a new TCastPlot parented to the requester; chooseAndPlotCastFile first
 * asks the FileChooser for a path.
 */
#include "castplot/CastPlotWindows.h"

#include "castplot/CastPlot.h"
#include "castupload/CastFileReader.h"
#include "common/FileChooser.h"
#include "common/Messages.h"

namespace olvex::castplot {

CastPlotWindows::CastPlotWindows(MessageSink &messages, FileChooser &files) : messages_(messages), files_(files)
{
}

void CastPlotWindows::plotCastFile(const QString &path, QWidget *requester)
{
    castupload::CastReading reading = castupload::readCastFile(path);
    // With no table, the reader's error text is shown and no window is made.
    if (!reading.table) {
        messages::error(messages_, reading.error);
        return;
    }
    // The table moves into the window, which keeps it; raise and activateWindow bring it in front
    // of the requester.
    auto *window = new TCastPlot(std::move(*reading.table), path, messages_, files_, requester);
    window->show();
    window->raise();
    window->activateWindow();
}

void CastPlotWindows::chooseAndPlotCastFile(const QString &directory, QWidget *requester)
{
    const FileRequest request {.title = QStringLiteral("Plot cast file"),
                               .filter = QStringLiteral("Cast files (*.txt)|*.txt|All files (*.*)|*.*"),
                               .defaultSuffix = {},
                               .directory = directory};
    // A cancelled choice plots nothing.
    if (const std::optional<QString> path = files_.chooseFileToOpen(request))
        plotCastFile(*path, requester);
}

} // namespace olvex::castplot
