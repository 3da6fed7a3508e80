#pragma once
// The quick-look plot of one cast file: one or two sensor columns against
// the time of the datasets, or as a profile against depth or pressure where
// the cast has them. A rubber band drawn with the mouse zooms in, "Reset
// zoom" shows the whole cast again, and the chart can be saved as a PNG
// picture. The file is read beforehand (castupload::readCast); the window
// only draws the table it is given.
#include "castupload/CastFileReader.h"

#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;

namespace olvex {
class FileChooser;
class MessageSink;
} // namespace olvex

namespace olvex::castplot {

class TCastPlot : public QWidget {
    Q_OBJECT
public:
    // `path` names the window and proposes the picture's name. `messages`
    // and `files` must outlive the window.
    TCastPlot(castupload::CastTable table, const QString &path, MessageSink &messages, FileChooser &files,
              QWidget *parent = nullptr);

    QChart *chart() const;

private:
    // Draws the chosen columns against the chosen axis, from scratch.
    void Redraw();
    void drawAgainstTime(const std::vector<std::size_t> &shown);
    void drawAgainstDepth(std::size_t depthColumn, const std::vector<std::size_t> &shown);
    void ButtonResetZoomClick();
    void ButtonExportClick();

    const castupload::CastTable table_;
    const QString path_;
    MessageSink &messages_;
    FileChooser &files_;

    QComboBox *ComboBoxAgainst = nullptr;
    QComboBox *ComboBoxColumn = nullptr;
    QComboBox *ComboBoxSecondColumn = nullptr;
    QPushButton *ButtonResetZoom = nullptr;
    QPushButton *ButtonExport = nullptr;
    QPushButton *ButtonClose = nullptr;
    QLabel *LabelNotes = nullptr;
    QChartView *ChartView = nullptr;
};

} // namespace olvex::castplot
