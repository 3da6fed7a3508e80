#pragma once
// What the upload window asks of whoever draws cast files; main() hands it
// the program's plot windows, so that this window needs no chart library.
#include <QString>

class QWidget;

namespace olvex::castupload {

class CastPlotter {
public:
    virtual ~CastPlotter() = default;
    // Opens a plot of the cast file at `path` in a window of its own above
    // `requester`; a file that cannot be plotted is reported to the user.
    virtual void plotCastFile(const QString &path, QWidget *requester) = 0;
    // Asks the user for a cast file, starting in `directory`, and plots it.
    virtual void chooseAndPlotCastFile(const QString &directory, QWidget *requester) = 0;
};

} // namespace olvex::castupload
