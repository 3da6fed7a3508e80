/*
 * GoogleTest tests of the best-fit window. The tests drive it through child widgets found by
 * object name, the way a user would. The fixture builds the form over RecordingMessageBoxes, so
 * every box the window asks for is recorded in `shown` instead of opening. Each test fills rows,
 * clicks buttons and then checks the result fields, form.results(), the point count, the recorded
 * boxes and the chart. Further tests cover the application's exception display and read the real
 * window titles back from an X server in a child process.
 */
#include "Bestfit.h"
#include "AboutBox.h"
#include "RecordingMessageBoxes.h"
#include "WindowTestMain.h"

#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QString kAppTitle = QStringLiteral("Interpolate (best fit) experimental data");

// boxes and about are declared before form, so they are built before it and destroyed after it.
class BestfitWindow : public ::testing::Test {
protected:
    void SetUp() override { form.show(); }

    // W defaults to QLineEdit, the type of most looked-up fields. A missing child records a
    // failure naming it.
    template <typename W = QLineEdit> W *find(const QString &name, QWidget *root = nullptr)
    {
        W *w = (root ? root : &form)->findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QString text(const QString &name) { return find(name)->text(); }
    void click(const QString &name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    // Rows are numbered from 1 as in the object names. y goes to ValueEdit and x to CountsEdit.
    void setRow(int row, bool used, const QString &y, const QString &x)
    {
        const QString n = QString::number(row);
        find<QCheckBox>("CheckBox" + n)->setChecked(used);
        find("ValueEdit" + n)->setText(y);
        find("CountsEdit" + n)->setText(x);
    }
    // The order follows FitResults: a, b, r, variance.
    QStringList resultTexts() { return {text("Acoeff"), text("Bcoeff"), text("Rcoeff"), text("VarEdit1")}; }
    // Clicking the item's centre on the viewport makes the selection go through the list's own
    // mouse handling, as a user's click would.
    void selectModel(int row)
    {
        auto *list = find<QListWidget>("CalcListBox");
        const QRect item = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    }

    RecordingMessageBoxes boxes;
    TAboutBox about;
    TmainForm form {boxes, about};
};

// kInitialResults written without padding, as the window shows them at start and after Clear.
const QStringList kInitialTexts {"0", "1", "1", "100"};
// The fit of the two start rows, (x, y) = (0, 0) and (1, 1), is y = x: a 0, b 1, r 1 and variance
// 100, written with eight decimals.
const QStringList kUnitLineTexts {"0.00000000", "1.00000000", "1.00000000", "100.00000000"};

TEST_F(BestfitWindow, StartsWithRowsOneAndTwoMarkedAndTheInitialResults)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Interpolation - best fit"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), kAppTitle);
    EXPECT_EQ(QCoreApplication::applicationName(), kAppTitle);
    // Row 2 starts at 1 in both columns and every other row at 0, so the marked rows 1 and 2 form
    // the points (0, 0) and (1, 1).
    for (int row = 1; row <= TmainForm::kRows; ++row) {
        const QString n = QString::number(row);
        const QString start = row == 2 ? "1" : "0";
        EXPECT_EQ(find<QLabel>("Label" + n)->text(), n);
        EXPECT_EQ(find<QCheckBox>("CheckBox" + n)->isChecked(), row <= 2) << row;
        EXPECT_TRUE(find<QCheckBox>("CheckBox" + n)->text().isEmpty());
        EXPECT_EQ(text("ValueEdit" + n), start) << row;
        EXPECT_EQ(text("CountsEdit" + n), start) << row;
    }
    EXPECT_EQ(text("NpointsEdit"), "2");
    EXPECT_TRUE(find("NpointsEdit")->isReadOnly());
    EXPECT_EQ(resultTexts(), kInitialTexts);
    EXPECT_EQ(form.results(), fit::kInitialResults);

    for (const char *heading : {"Label12", "Label13", "Label14"})
        EXPECT_TRUE(find<QLabel>(heading)->font().bold()) << heading;
    EXPECT_EQ(find<QLabel>("Label12")->text(), "Y values");
    EXPECT_EQ(find<QLabel>("Label13")->text(), "X values");
    EXPECT_EQ(find<QLabel>("Label14")->text(), "y = a + bx");
    EXPECT_EQ(find<QLabel>("Label11")->text(), "N.points");

    auto *list = find<QListWidget>("CalcListBox");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Linear");
    EXPECT_EQ(list->item(1)->text(), "Logaritmic");
    EXPECT_EQ(list->item(2)->text(), "Exponential");
    EXPECT_EQ(list->currentRow(), 0);

    EXPECT_EQ(find<QPushButton>("CalcButton")->text(), "Calculate");
    EXPECT_EQ(find<QPushButton>("ClearButton")->text(), "Clear");
    EXPECT_EQ(find<QPushButton>("AboutButton1")->text(), "About");
    EXPECT_EQ(find<QPushButton>("ExitButton")->text(), "Exit");
}

TEST_F(BestfitWindow, EveryControlHasAnAccessibleName)
{
    for (int row = 1; row <= TmainForm::kRows; ++row) {
        const QString n = QString::number(row);
        EXPECT_EQ(find<QCheckBox>("CheckBox" + n)->accessibleName(), "Use row " + n);
        EXPECT_EQ(find("ValueEdit" + n)->accessibleName(), "Y value " + n);
        EXPECT_EQ(find("CountsEdit" + n)->accessibleName(), "X value " + n);
    }
    const struct {
        const char *label;
        const char *field;
        const char *name;
    } labelled[] {{"Label11", "NpointsEdit", "N.points"},
                  {"LabelOffset", "Acoeff", "Offset (a)"},
                  {"LabelSlope", "Bcoeff", "Slope (b)"},
                  {"LabelR", "Rcoeff", "r"},
                  {"LabelVariance", "VarEdit1", "variance%"}};
    for (const auto &l : labelled) {
        EXPECT_EQ(find<QLabel>(l.label)->text(), l.name);
        EXPECT_EQ(find<QLabel>(l.label)->buddy(), find(l.field)) << l.label;
        EXPECT_EQ(find(l.field)->accessibleName(), l.name);
    }
    EXPECT_FALSE(find<QListWidget>("CalcListBox")->accessibleName().isEmpty());
}

// Without any edit the calculation fits the two start rows.
TEST_F(BestfitWindow, CalculateWithoutChangesFitsTheFirstTwoRows)
{
    click("CalcButton");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(resultTexts(), kUnitLineTexts);
    EXPECT_EQ(form.results(), (fit::FitResults {0, 1, 1, 100}));
    EXPECT_EQ(text("NpointsEdit"), "2");
}

// The marked points (1, 2), (3, 6) and (5, 10) lie on y = 2x, so b is 2, a is 0 and r is 1. Row
// 2's text is never converted, so no box appears.
TEST_F(BestfitWindow, UsesOnlyMarkedRowsAndIgnoresTheTextsOfOthers)
{
    setRow(1, true, "2", "1");
    setRow(2, false, "not a number", "");
    setRow(3, true, "6", "3");
    setRow(7, true, "10", "5");
    click("CalcButton");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(text("NpointsEdit"), "3");
    EXPECT_EQ(resultTexts(), (QStringList {"0.00000000", "2.00000000", "1.00000000", "100.00000000"}));
}

// Adding (2, 5) makes the fit differ from y = x. Clear must reset only the results, leaving three
// marked rows.
TEST_F(BestfitWindow, ClearRestoresTheInitialResultsAndKeepsTheTable)
{
    setRow(3, true, "5", "2");
    click("CalcButton");
    ASSERT_NE(resultTexts(), kUnitLineTexts);
    click("ClearButton");
    EXPECT_EQ(resultTexts(), kInitialTexts);
    EXPECT_EQ(form.results(), fit::kInitialResults);
    EXPECT_EQ(text("ValueEdit3"), "5");
    EXPECT_EQ(text("CountsEdit3"), "2");
    EXPECT_TRUE(find<QCheckBox>("CheckBox3")->isChecked());
    EXPECT_EQ(text("NpointsEdit"), "3");
}

// After unmarking, only row 1 stays marked. The count shows 1 although the fit is refused, and the
// earlier results stay.
TEST_F(BestfitWindow, FewerThanTwoMarkedRowsAreRefusedAfterShowingTheCount)
{
    setRow(3, true, "4", "2");
    click("CalcButton");
    const QStringList before = resultTexts();
    const fit::FitResults beforeResults = form.results();

    find<QCheckBox>("CheckBox2")->setChecked(false);
    find<QCheckBox>("CheckBox3")->setChecked(false);
    click("CalcButton");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Best fit");
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(boxes.shown[0].text, "Configure at least 2 set of values");
    EXPECT_EQ(boxes.shown[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(text("NpointsEdit"), "1");
    EXPECT_EQ(resultTexts(), before);
    EXPECT_EQ(form.results(), beforeResults);
}

// With equal x the fit has no slope, and with equal y no correlation. Both cases must end in the
// same error box, while the results of the first calculation stay.
TEST_F(BestfitWindow, AnArithmeticFaultShowsInterpolationErrorAndKeepsTheResults)
{
    setRow(3, true, "5", "2");
    click("CalcButton");
    const QStringList before = resultTexts();
    const fit::FitResults beforeResults = form.results();

    const struct {
        const char *name;
        QStringList y, x;
    } cases[] {{"same x", {"1", "2", "3"}, {"4", "4", "4"}}, {"same y", {"2", "2", "2"}, {"1", "2", "3"}}};
    for (const auto &c : cases) {
        boxes.shown.clear();
        for (int i = 0; i < 3; ++i)
            setRow(i + 1, true, c.y[i], c.x[i]);
        click("CalcButton");
        ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
        EXPECT_EQ(boxes.shown[0].title, "Best fit");
        EXPECT_EQ(boxes.shown[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(boxes.shown[0].text, "Interpolation error");
        EXPECT_EQ(boxes.shown[0].buttons, QMessageBox::Ok);
        EXPECT_EQ(resultTexts(), before) << c.name;
        EXPECT_EQ(form.results(), beforeResults) << c.name;
        EXPECT_EQ(text("NpointsEdit"), "3");
    }
}

// Five rows are marked, but the count stays at 3 because a conversion failure stops before the
// count is written. The box is the standard exception display: application title, Critical icon.
TEST_F(BestfitWindow, AMarkedTextThatIsNotANumberShowsTheConversionError)
{
    setRow(3, true, "5", "2");
    click("CalcButton");
    const QStringList before = resultTexts();
    setRow(4, true, "abc", "1");
    setRow(5, true, "1", "2");
    click("CalcButton");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, kAppTitle);
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.shown[0].text, "'abc' is not a valid floating point value");
    EXPECT_EQ(boxes.shown[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(text("NpointsEdit"), "3"); // not updated
    EXPECT_EQ(resultTexts(), before);
}

// Selecting a model by itself must not refit. Only the next Calculate uses it.
TEST_F(BestfitWindow, ChoosingAModelChangesNothingUntilTheNextCalculation)
{
    selectModel(2); // Exponential: y = a + b ln x
    EXPECT_EQ(find<QListWidget>("CalcListBox")->currentRow(), 2);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(resultTexts(), kInitialTexts);

    click("CalcButton"); // row 1 has x = 0, whose logarithm is undefined
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Interpolation error");
    EXPECT_EQ(resultTexts(), kInitialTexts);

    // ln x of 1 and e is 0 and 1, with y 0 and 1, so the fit is again a = 0, b = 1, r = 1.
    setRow(1, true, "0", "1");
    setRow(2, true, "1", "2.718281828459045");
    click("CalcButton");
    EXPECT_EQ(resultTexts(), kUnitLineTexts);

    selectModel(1); // Logaritmic: ln y of row 1 (y = 0) is undefined
    click("CalcButton");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "Interpolation error");
}

// Under German rules "0,5" is one half. With row 1 still (0, 0), the points (0, 0), (1, 0.5) and
// (2, 1) give slope 0.5 and offset 0, written with a decimal comma.
TEST_F(BestfitWindow, ReadsAndWritesNumbersInTheUserLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setRow(2, true, "0,5", "1");
    setRow(3, true, "1", "2");
    click("CalcButton");
    // The default is restored right after the calculation, so later tests parse and format in the
    // previous locale.
    QLocale::setDefault(previous);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(resultTexts(), (QStringList {"0,00000000", "0,50000000", "1,00000000", "100,00000000"}));
}

TEST_F(BestfitWindow, AboutShowsTheAboutBoxModallyUntilOk)
{
    bool seen = false;
    // A zero-delay timer fires inside the modal loop that the About click starts. The checks
    // therefore run while the box is open, and the OK click ends that loop so the click below
    // returns.
    QTimer::singleShot(0, [&] {
        seen = QApplication::activeModalWidget() == &about;
        EXPECT_EQ(about.windowTitle(), "About");
        EXPECT_EQ(find<QLabel>("ProductName", &about)->text(), "Interpolation  - Best Fit");
        EXPECT_EQ(find<QLabel>("Version", &about)->text(), "Version: 1.0.0.0");
        EXPECT_FALSE(find<QLabel>("Copyright", &about)->text().isEmpty());
        EXPECT_FALSE(find<QLabel>("Comments", &about)->text().isEmpty());
        EXPECT_FALSE(find<QLabel>("ProgramIcon", &about)->pixmap().isNull());
        QTest::mouseClick(find<QPushButton>("OKButton", &about), Qt::LeftButton);
    });
    click("AboutButton1");
    EXPECT_TRUE(seen);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(BestfitWindow, ExitClosesTheWindow)
{
    ASSERT_TRUE(form.isVisible());
    click("ExitButton");
    EXPECT_FALSE(form.isVisible());
}

// Throws from event() either a standard exception or an int, so that the escape path of both kinds
// can be exercised.
class Thrower : public QObject {
public:
    explicit Thrower(bool standard) : standard_(standard) { }
    bool event(QEvent *) override
    {
        if (standard_)
            throw std::runtime_error("broken");
        throw 42;
    }

private:
    bool standard_;
};

TEST(InterpolateApplication, ShowsAnEscapingExceptionWithTheStandardDisplay)
{
    // The recorded list outlives single tests, so it is cleared before counting.
    auto &shown = ApplicationExceptionBoxes().shown;
    shown.clear();
    for (bool standard : {true, false}) {
        Thrower thrower(standard);
        QEvent event(QEvent::User);
        // sendEvent delivers through the application object, whose exception display must catch
        // each throw.
        QCoreApplication::sendEvent(&thrower, &event);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, kAppTitle);
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(shown[0].text, "broken");
    EXPECT_EQ(shown[1].text, ""); // not a standard exception: empty message
}

} // namespace

// Window systems show what the platform layer makes of a title, which is not
// always what windowTitle() says. Read the titles back from an X server.
TEST(InterpolateApplication, TitlesAreExactlyTheWindowsOwnOnTheWindowSystem)
{
    // The test is skipped, not failed, where the X tools are absent.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xvfb.isEmpty() || xprop.isEmpty())
        GTEST_SKIP() << "Xvfb and xprop are needed to read titles from an X server";

    QProcess server;
    // With -displayfd 1, Xvfb writes its display number to its standard output once it accepts
    // clients. That line is read below and prefixed with ':'.
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForReadyRead(10000)) << "Xvfb did not start";
    const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.insert("INTERPOLATE_SHOW_TITLES", "1");
    program.setProcessEnvironment(env);
    // The test binary starts itself on the new display with the extra variable set. Each line it
    // prints is taken as a window id.
    program.start(QCoreApplication::applicationFilePath(), {});
    QStringList titles;
    // The loop ends after two titles or when no output arrives within 10 seconds.
    while (titles.size() < 2 && (program.canReadLine() || program.waitForReadyRead(10000))) {
        if (!program.canReadLine())
            continue;
        const QString id = QString::fromLatin1(program.readLine().trimmed());
        QProcess query;
        query.start(xprop, {"-display", display, "-id", id, "-notype", "_NET_WM_NAME"});
        query.waitForFinished(10000);
        // _NET_WM_NAME = "title"
        const QString answer = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
        // `_NET_WM_NAME = "Best fit"` becomes `Best fit`: the text after the first quote, without
        // the closing quote.
        titles << answer.mid(answer.indexOf('"') + 1).chopped(answer.endsWith('"') ? 1 : 0);
    }
    // Both processes are ended before the checks, so a failing expectation leaves none running.
    program.kill();
    program.waitForFinished();
    server.kill();
    server.waitForFinished();

    // Joined into one string, so a mismatch shows both titles at once.
    EXPECT_EQ(titles.join(" | ").toStdString(), "Interpolation - best fit | Best fit");
}

TEST_F(BestfitWindow, CalculateDrawsTheFittedCurveOverThePointsAndClearRemovesIt)
{
    EXPECT_TRUE(form.chart()->series().isEmpty());
    setRow(1, true, "2", "1");
    // Row 2 is unmarked, so its point (99, 99) must appear in neither series.
    setRow(2, false, "99", "99");
    setRow(3, true, "6", "3");
    setRow(4, true, "4", "2");
    click("CalcButton");
    const auto series = form.chart()->series();
    ASSERT_EQ(series.size(), 2);
    const auto *curve = qobject_cast<QLineSeries *>(series[0]);
    const auto *points = qobject_cast<QScatterSeries *>(series[1]);
    ASSERT_TRUE(curve && points);
    // The scatter series keeps the row order of the marked rows, not x order.
    EXPECT_EQ(points->points(), QList<QPointF>({{1, 2}, {3, 6}, {2, 4}})) << "the marked rows only";
    // The points lie on y = 2x, and the curve runs exactly from the smallest x, 1, to the largest,
    // 3.
    EXPECT_EQ(curve->points().front(), QPointF(1, 2));
    EXPECT_EQ(curve->points().back(), QPointF(3, 6));

    // A calculation that fails keeps the last drawing with its results.
    setRow(3, false, "6", "3");
    // With only row 1 left marked, Calculate is refused with a box, and the chart must keep both
    // series.
    setRow(4, false, "4", "2");
    click("CalcButton");
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(form.chart()->series().size(), 2);

    click("ClearButton");
    EXPECT_TRUE(form.chart()->series().isEmpty());
}
