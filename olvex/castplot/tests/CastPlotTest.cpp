// The plot window on cast files written by the upload's own writer.
#include "castplot/CastPlot.h"
#include "castplot/CastPlotWindows.h"

#include "castupload/CastFile.h"
#include "testsupport/Accessibility.h"
#include "testsupport/ScriptedFiles.h"
#include "testsupport/ScriptedMessages.h"
#include "testsupport/TestApplication.h"
#include "testsupport/TestFiles.h"

#include <QChart>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace olvex::castplot {

namespace {

// Temperature falls by a half per dataset, pressure rises by one, the
// conductivity of dataset 3 is not a number.
QByteArray dataset(int ordinal)
{
    // Each %8.3f field is eight characters wide; dataset 2, for example, holds temperature 19.000,
    // pressure 2.000 and conductivity 32.000.
    char text[96];
    std::snprintf(text, sizeof text, "02-01-2024 08:00:%02d %8.3f %8.3f %8.3f", ordinal, 20.0 - ordinal * 0.5,
                  double(ordinal), 30.0 + ordinal);
    QByteArray line(text);
    // chopped(9) drops the last field together with its leading blank; the nine characters put in
    // its place keep the line length the same.
    return ordinal == 3 ? line.chopped(9) + "    *****" : line;
}

class CastPlotWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::ensureApplication(); }

    void SetUp() override
    {
        requester = std::make_unique<QWidget>();
        castupload::SensorNameMap names;
        castupload::LoadSensorNames(411, names);
        castupload::CastFile file;
        // Cast number 7 in the temporary directory gives the file CAST0007.txt, which the tests
        // expect by name.
        const auto opening = castupload::OpenCastFile(file, "1 0 2", 7, dir.path(), "CAST", names);
        ASSERT_TRUE(opening.ok);
        castPath = opening.path;
        // The fifth dataset is written as the last one, which closes the file, so the plot reads a
        // complete cast.
        for (int ordinal = 0; ordinal < 5; ++ordinal)
            ASSERT_TRUE(castupload::WriteDataset(file, dataset(ordinal), ordinal == 4));
    }

    TCastPlot *open(const QString &path)
    {
        // The plot window becomes a child of the requester, so findChild finds it, or returns
        // nullptr when the file could not be plotted.
        plots.plotCastFile(path, requester.get());
        return requester->findChild<TCastPlot *>();
    }

    template <typename Axis>
    static Axis *axisAt(QChart *chart, Qt::Alignment side)
    {
        // Returns the first axis on that side, or nullptr when that axis is of another type.
        for (QAbstractAxis *axis : chart->axes()) {
            if (axis->alignment() == side)
                return qobject_cast<Axis *>(axis);
        }
        return nullptr;
    }

    static QList<QPointF> pointsOf(QChart *chart, int index)
    {
        // TCastPlot adds only QLineSeries, so the static_cast holds.
        return static_cast<QLineSeries *>(chart->series().at(index))->points();
    }

    QTemporaryDir dir;
    QString castPath;
    testsupport::ScriptedMessages messages;
    testsupport::ScriptedFiles files;
    // Declared after messages and files, so those exist before it and are destroyed after it.
    CastPlotWindows plots {messages, files};
    // Declared last so it is destroyed first, deleting any child plot window before plots,
    // messages and files go.
    std::unique_ptr<QWidget> requester;
};

} // namespace

TEST_F(CastPlotWindow, DrawsColumnsAgainstTimeAndAsAProfile)
{
    TCastPlot *plot = open(castPath);
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->isVisible());
    EXPECT_EQ(plot->windowTitle(), "Plot: CAST0007.txt");
    testsupport::expectFieldsNamedByTheirLabels(
        *plot, {"ComboBoxAgainst", "ComboBoxColumn", "ComboBoxSecondColumn"});
    auto *against = plot->findChild<QComboBox *>("ComboBoxAgainst");
    auto *column = plot->findChild<QComboBox *>("ComboBoxColumn");
    auto *second = plot->findChild<QComboBox *>("ComboBoxSecondColumn");
    // The Against box holds time plus the single depth column of this cast.
    EXPECT_EQ(against->count(), 2) << "time and pressure";
    EXPECT_EQ(against->itemText(1), "Pres");

    // First drawn: the first column that is not the pressure, against time.
    QChart *chart = plot->chart();
    ASSERT_EQ(chart->series().size(), 1);
    EXPECT_EQ(chart->series().at(0)->name(), "Temp");
    auto *time = axisAt<QDateTimeAxis>(chart, Qt::AlignBottom);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->format(), "HH:mm:ss");
    const QList<QPointF> temperatures = pointsOf(chart, 0);
    ASSERT_EQ(temperatures.size(), 5);
    // Times are in milliseconds, so datasets one second apart are 1000 apart on the axis.
    EXPECT_EQ(temperatures[1].x() - temperatures[0].x(), 1000.0) << "one second apart";
    // Dataset 4 has temperature 20 - 4 * 0.5 = 18.
    EXPECT_EQ(temperatures[4].y(), 18.0);
    EXPECT_EQ(time->min().time(), QTime(8, 0, 0)) << "the clock of the file, whatever the local zone";

    // A second column on its own scale; its unreadable value is left out.
    second->setCurrentText("Cond");
    // Changing a combo box redraws at once, through the currentIndexChanged connection.
    ASSERT_EQ(chart->series().size(), 2);
    ASSERT_NE(axisAt<QValueAxis>(chart, Qt::AlignRight), nullptr);
    EXPECT_EQ(axisAt<QValueAxis>(chart, Qt::AlignRight)->titleText(), "Cond");
    // Dataset 3's conductivity is unreadable, so four of the five rows remain.
    EXPECT_EQ(pointsOf(chart, 1).size(), 4);
    EXPECT_EQ(plot->findChild<QLabel *>("LabelNotes")->text(),
              "One value is not a number and is left out of the plot.");

    // The same column twice is drawn once.
    second->setCurrentText("Temp");
    // Temp is already the first column, so Redraw does not add it a second time.
    EXPECT_EQ(chart->series().size(), 1);

    // As a profile: pressure down the left, growing downwards.
    column->setCurrentText("Cond");
    // The column is changed first, so series 0 is Cond and series 1 is the second column, Temp.
    against->setCurrentText("Pres");
    ASSERT_EQ(chart->series().size(), 2);
    auto *depth = axisAt<QValueAxis>(chart, Qt::AlignLeft);
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->isReverse());
    EXPECT_EQ(depth->titleText(), "Pres");
    EXPECT_EQ(axisAt<QValueAxis>(chart, Qt::AlignTop)->titleText(), "Temp");
    // Cond of dataset 0 is 30 at pressure 0; Temp of dataset 2 is 19 at pressure 2.
    EXPECT_EQ(pointsOf(chart, 0).at(0), QPointF(30.0, 0.0));
    EXPECT_EQ(pointsOf(chart, 1).at(2), QPointF(19.0, 2.0));
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CastPlotWindow, ZoomResetsToTheWholeCast)
{
    TCastPlot *plot = open(castPath);
    ASSERT_NE(plot, nullptr);
    // A real size gives the chart a plot area to zoom into.
    plot->resize(800, 500);
    QChart *chart = plot->chart();
    auto *values = axisAt<QValueAxis>(chart, Qt::AlignLeft);
    const std::pair whole {values->min(), values->max()};
    // Zooming into a rectangle inside the plot area narrows the left value scale.
    chart->zoomIn(chart->plotArea().adjusted(50, 50, -50, -50));
    EXPECT_NE(std::pair(values->min(), values->max()), whole);
    plot->findChild<QPushButton *>("ButtonResetZoom")->click();
    EXPECT_EQ(std::pair(values->min(), values->max()), whole);
}

TEST_F(CastPlotWindow, ExportsThePictureOrSaysWhyNot)
{
    TCastPlot *plot = open(castPath);
    ASSERT_NE(plot, nullptr);
    auto *exportButton = plot->findChild<QPushButton *>("ButtonExport");

    const QString picture = dir.filePath("profile.png");
    // The scripted chooser returns this path for the next request.
    files.answer(picture);
    exportButton->click();
    ASSERT_EQ(files.requests().size(), 1U);
    // The proposed file name travels in the request's directory field.
    EXPECT_EQ(files.requests()[0].directory, dir.filePath("CAST0007.png"));
    EXPECT_TRUE(testsupport::readFile(picture).startsWith("\x89PNG"));

    // A folder that does not exist makes the save fail, which produces exactly one error message.
    files.answer(dir.filePath("no/such/folder/profile.png"));
    exportButton->click();
    EXPECT_EQ(messages.texts(),
              std::vector<QString>({"The picture could not be written to " + dir.filePath("no/such/folder/profile.png")
                                    + "."}));

    files.answer(std::nullopt);
    exportButton->click();
    EXPECT_EQ(messages.texts().size(), 1U) << "Cancel writes nothing and says nothing";
}

TEST_F(CastPlotWindow, FilesThatCannotBePlottedAreReported)
{
    const QString notACast = dir.filePath("notes.txt");
    // A file whose first line is not a cast header is refused by the reader.
    testsupport::writeFile(notACast, "shopping list\r\n");
    EXPECT_EQ(open(notACast), nullptr);
    EXPECT_EQ(open(dir.filePath("missing.txt")), nullptr);
    const auto shown = messages.shown();
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].text, "The first line is not the column header of a cast file.");
    EXPECT_TRUE(shown[1].text.startsWith("The file " + dir.filePath("missing.txt") + " cannot be opened"));
}

TEST_F(CastPlotWindow, AsksForTheFileWhenNoneIsGiven)
{
    // Cancelling the choice must open no window.
    files.answer(std::nullopt);
    plots.chooseAndPlotCastFile(dir.path(), requester.get());
    EXPECT_EQ(requester->findChild<TCastPlot *>(), nullptr);
    ASSERT_EQ(files.requests().size(), 1U);
    EXPECT_EQ(files.requests()[0].directory, dir.path());

    files.answer(castPath);
    plots.chooseAndPlotCastFile(dir.path(), requester.get());
    EXPECT_NE(requester->findChild<TCastPlot *>(), nullptr);
}

} // namespace olvex::castplot
