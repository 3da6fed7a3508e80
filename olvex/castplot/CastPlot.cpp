/*
 * Shows an already-read cast table in a QtCharts window. Three combo boxes choose what to plot,
 * and any change to one of them calls Redraw, which clears the chart and passes the chosen column
 * indices to drawAgainstTime or drawAgainstDepth. Both drawing paths build one line series per
 * shown column, leave out rows whose values are NaN, and give each series its own coloured value
 * scale, with the two scales on opposite sides. The buttons reset the zoom, export the chart view
 * as a PNG through the FileChooser, or close the window, which then deletes itself.
 */
#include "castplot/CastPlot.h"

#include "common/FileChooser.h"
#include "common/Messages.h"
#include "widgets/LabelledRow.h"
#include "widgets/NamedControls.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPixmap>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace olvex::castplot {

namespace {

constexpr int InitialWidth = 900;
constexpr int InitialHeight = 560;
// Spans of the shown datasets shorter than this get a clock-only format on the time axis.
constexpr qint64 MsecsPerDay = 24LL * 60 * 60 * 1000;

// Returns a new series that no chart owns yet; the caller hands it to QChart::addSeries, which
// takes ownership.
QLineSeries *seriesOf(const QString &name, const QList<QPointF> &points)
{
    auto *series = new QLineSeries;
    series->setName(name);
    // One call for the whole cast: appending point by point redraws each time.
    series->replace(points);
    return series;
}

// Gives `series` a value scale of its own on `side`, in the series' colour,
// so that with two columns each scale shows whose it is.
void addScaleFor(QChart &chart, QLineSeries *series, Qt::Alignment side)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(series->name());
    // The axis is added to the chart before the series attaches to it, as attachAxis needs.
    chart.addAxis(axis, side);
    series->attachAxis(axis);
    axis->setLinePenColor(series->color());
    axis->setLabelsColor(series->color());
    axis->setTitleBrush(series->color());
}

} // namespace

TCastPlot::TCastPlot(castupload::CastTable table, const QString &path, MessageSink &messages, FileChooser &files,
                     QWidget *parent)
    : QWidget(parent, Qt::Window), table_(std::move(table)), path_(path), messages_(messages), files_(files)
{
    using widgets::named;
    setObjectName(QStringLiteral("CastPlot"));
    // The window deletes itself when closed, so its creator keeps no pointer to it; ButtonClose
    // only calls close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Plot: %1").arg(QFileInfo(path).fileName()));

    ComboBoxAgainst = named<QComboBox>(this, "ComboBoxAgainst");
    // Item 0 is time, and item k stands for table_.depthColumns[k - 1], the mapping Redraw relies
    // on.
    ComboBoxAgainst->addItem(QStringLiteral("Time"));
    for (const std::size_t column : table_.depthColumns)
        ComboBoxAgainst->addItem(table_.columns[column].name);
    ComboBoxColumn = named<QComboBox>(this, "ComboBoxColumn");
    ComboBoxSecondColumn = named<QComboBox>(this, "ComboBoxSecondColumn");
    // The blank choice sits at index 0, so Redraw subtracts one to get a column index;
    // ComboBoxColumn's indices are column indices directly.
    ComboBoxSecondColumn->addItem(QStringLiteral("(none)"));
    for (const castupload::CastColumn &column : table_.columns) {
        ComboBoxColumn->addItem(column.name);
        ComboBoxSecondColumn->addItem(column.name);
    }
    // Start with a column that is not the depth the profile would use.
    if (!table_.depthColumns.empty() && table_.columns.size() > 1)
        ComboBoxColumn->setCurrentIndex(table_.depthColumns.front() == 0 ? 1 : 0);

    ButtonResetZoom = named<QPushButton>(this, "ButtonResetZoom", QStringLiteral("&Reset zoom"));
    ButtonExport = named<QPushButton>(this, "ButtonExport", QStringLiteral("&Export PNG..."));
    ButtonClose = named<QPushButton>(this, "ButtonClose", QStringLiteral("&Close"));
    LabelNotes = named<QLabel>(this, "LabelNotes", table_.notes.join(QLatin1Char('\n')));
    LabelNotes->setWordWrap(true);
    // The notes label takes no room when the table has no notes.
    LabelNotes->setVisible(!table_.notes.isEmpty());

    auto *chart = new QChart;
    chart->setTitle(QFileInfo(path).fileName());
    chart->setLocalizeNumbers(true);
    ChartView = named<QChartView>(this, "ChartView", chart);
    ChartView->setRenderHint(QPainter::Antialiasing);
    // Dragging a rectangle zooms in; ButtonResetZoomClick undoes it.
    ChartView->setRubberBand(QChartView::RectangleRubberBand);
    ChartView->setAccessibleName(QStringLiteral("Chart"));
    ChartView->setToolTip(QStringLiteral("Drag a rectangle to zoom in"));

    auto *form = new QFormLayout;
    widgets::addLabelledRow(*form, QStringLiteral("&Against:"), ComboBoxAgainst);
    widgets::addLabelledRow(*form, QStringLiteral("C&olumn:"), ComboBoxColumn);
    widgets::addLabelledRow(*form, QStringLiteral("&Second column:"), ComboBoxSecondColumn);
    auto *panel = new QVBoxLayout;
    panel->addLayout(form);
    panel->addWidget(ButtonResetZoom);
    panel->addWidget(ButtonExport);
    panel->addWidget(LabelNotes);
    panel->addStretch();
    panel->addWidget(ButtonClose);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(panel);
    // Stretch factor 1 gives all extra width to the chart, so the control panel keeps its natural
    // size.
    layout->addWidget(ChartView, 1);
    resize(InitialWidth, InitialHeight);

    // These are connected only after the boxes are filled and the first column is chosen, so
    // filling them triggers no redraw; the single Redraw below draws the first picture.
    for (QComboBox *box : {ComboBoxAgainst, ComboBoxColumn, ComboBoxSecondColumn})
        connect(box, &QComboBox::currentIndexChanged, this, &TCastPlot::Redraw);
    connect(ButtonResetZoom, &QPushButton::clicked, this, &TCastPlot::ButtonResetZoomClick);
    connect(ButtonExport, &QPushButton::clicked, this, &TCastPlot::ButtonExportClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
    Redraw();
}

QChart *TCastPlot::chart() const
{
    return ChartView->chart();
}

void TCastPlot::Redraw()
{
    QChart &chart = *ChartView->chart();
    // Series are removed first so that no axis is still attached when it goes. removeAllSeries
    // deletes the series, but removeAxis only takes an axis off the chart, hence the explicit
    // delete.
    chart.removeAllSeries();
    for (QAbstractAxis *axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    // The first column is always shown. The second is shown only when one is chosen and it differs
    // from the first: second box index 3 gives column 2, while index 0 gives -1 and adds nothing.
    std::vector<std::size_t> shown {std::size_t(ComboBoxColumn->currentIndex())};
    const int second = ComboBoxSecondColumn->currentIndex() - 1;
    if (second >= 0 && std::size_t(second) != shown.front())
        shown.push_back(std::size_t(second));
    // Index 0 is time; index 2, for example, draws a profile against table_.depthColumns[1].
    const int against = ComboBoxAgainst->currentIndex();
    if (against <= 0)
        drawAgainstTime(shown);
    else
        drawAgainstDepth(table_.depthColumns[std::size_t(against - 1)], shown);
}

void TCastPlot::drawAgainstTime(const std::vector<std::size_t> &shown)
{
    QChart &chart = *ChartView->chart();
    const std::vector<qint64> &times = table_.times;
    // The axis shows local time; the file's clock readings are kept as they
    // stand by moving them by the local offset of the first dataset.
    const qint64 first = times.front();
    // The offset is in milliseconds. Suppose the first time reads 08:00 as UTC and the local zone
    // is one hour ahead: the offset is 3 600 000, the point lands at 07:00 UTC, and the axis shows
    // it as 08:00 local.
    const qint64 offset =
        qint64(QDateTime::fromMSecsSinceEpoch(first, Qt::UTC).toLocalTime().offsetFromUtc()) * 1000;
    // The span from the earliest to the latest dataset picks the label format: five datasets one
    // second apart span 4000 ms, which is under a day, so only the clock is shown.
    const auto [earliest, latest] = std::minmax_element(times.begin(), times.end());
    auto *timeAxis = new QDateTimeAxis;
    timeAxis->setTitleText(QStringLiteral("Time"));
    timeAxis->setFormat(*latest - *earliest < MsecsPerDay ? QStringLiteral("HH:mm:ss")
                                                          : QStringLiteral("dd-MM-yyyy HH:mm"));
    chart.addAxis(timeAxis, Qt::AlignBottom);

    for (std::size_t i = 0; i < shown.size(); ++i) {
        const castupload::CastColumn &column = table_.columns[shown[i]];
        QList<QPointF> points;
        points.reserve(qsizetype(times.size()));
        for (std::size_t row = 0; row < times.size(); ++row) {
            // NaN values are skipped, so a series may hold fewer points than there are rows, and
            // the line joins the readings on either side.
            if (!std::isnan(column.values[row]))
                points.append(QPointF(qreal(times[row] - offset), column.values[row]));
        }
        QLineSeries *series = seriesOf(column.name, points);
        chart.addSeries(series);
        // Every series shares the one time axis but gets its own value scale: the first on the
        // left, the second on the right.
        series->attachAxis(timeAxis);
        addScaleFor(chart, series, i == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
}

void TCastPlot::drawAgainstDepth(std::size_t depthColumn, const std::vector<std::size_t> &shown)
{
    QChart &chart = *ChartView->chart();
    const castupload::CastColumn &depth = table_.columns[depthColumn];
    // A profile as it is read at sea: depth grows downwards.
    auto *depthAxis = new QValueAxis;
    depthAxis->setTitleText(depth.name);
    depthAxis->setReverse(true);
    chart.addAxis(depthAxis, Qt::AlignLeft);

    for (std::size_t i = 0; i < shown.size(); ++i) {
        const castupload::CastColumn &column = table_.columns[shown[i]];
        QList<QPointF> points;
        points.reserve(qsizetype(column.values.size()));
        for (std::size_t row = 0; row < column.values.size(); ++row) {
            // A row counts only when both its value and its depth are numbers. x is the value and
            // y is the depth, so a conductivity of 30 at pressure 0 becomes (30, 0).
            if (!std::isnan(column.values[row]) && !std::isnan(depth.values[row]))
                points.append(QPointF(column.values[row], depth.values[row]));
        }
        QLineSeries *series = seriesOf(column.name, points);
        chart.addSeries(series);
        series->attachAxis(depthAxis);
        // The value scales go along the bottom and top, since the depth axis takes the left side.
        addScaleFor(chart, series, i == 0 ? Qt::AlignBottom : Qt::AlignTop);
    }
}

void TCastPlot::ButtonResetZoomClick()
{
    // zoomReset returns the axes to the ranges they had before the first zoom.
    ChartView->chart()->zoomReset();
}

void TCastPlot::ButtonExportClick()
{
    const QFileInfo cast(path_);
    // The proposed name is the cast file's name with .png: CAST0007.txt in a folder gives
    // CAST0007.png in that same folder, passed in the request's directory field.
    const FileRequest request {.title = QStringLiteral("Export PNG"),
                               .filter = QStringLiteral("PNG pictures (*.png)|*.png"),
                               .defaultSuffix = QStringLiteral("png"),
                               .directory = cast.dir().filePath(cast.completeBaseName() + QStringLiteral(".png"))};
    const std::optional<QString> chosen = files_.chooseFileToSave(request);
    // An empty answer means the choice was cancelled, so nothing is written and nothing is shown.
    if (!chosen)
        return;
    // grab renders the chart view as it appears on screen, zoom included; a failed save is
    // reported with the chosen path.
    if (!ChartView->grab().save(*chosen, "PNG"))
        messages::error(messages_, QStringLiteral("The picture could not be written to %1.").arg(*chosen));
}

} // namespace olvex::castplot
