#pragma once
// Opens plot windows of cast files for the upload window and the main
// window: reads the file, reports what cannot be plotted, and shows a
// TCastPlot of its own for each file, so that casts can be set side by side.
#include "castupload/CastPlotter.h"

namespace olvex {
class FileChooser;
class MessageSink;
} // namespace olvex

namespace olvex::castplot {

class CastPlotWindows final : public castupload::CastPlotter {
public:
    // `messages` and `files` must outlive every window opened.
    CastPlotWindows(MessageSink &messages, FileChooser &files);

    // The window is a child of `requester`, so that a modal requester (the
    // upload window) does not block it; it frees itself when closed.
    void plotCastFile(const QString &path, QWidget *requester) override;
    void chooseAndPlotCastFile(const QString &directory, QWidget *requester) override;

private:
    MessageSink &messages_;
    FileChooser &files_;
};

} // namespace olvex::castplot
