/*
 * Builds the best-fit window and runs its commands. The constructor puts the point table beside
 * the model-and-results panel, above a chart. Calculate reads every row, collects and converts the
 * points with the current locale, fits them with the model chosen in the list and, on success,
 * stores, shows and draws the results. model_ and results_ are shared state: the list sets model_,
 * Calculate and Clear replace results_, and drawFit reads both.
 */
#include "Bestfit.h"

#include "MessageBoxes.h"
#include "fit/FittedCurve.h"
#include "fit/PointCollection.h"
#include "fit/ResultFormat.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kMessageTitle = QStringLiteral("Best fit");

// Enough samples for a smooth curve over the points.
constexpr int kCurveSamples = 200;

// Bold is set on a copy of the label's own font, so the inherited family and size stay.
QLabel *newLabel(const QString &name, const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QLineEdit *newEdit(const QString &name, const QString &accessibleName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    return edit;
}

// Room for about 12 digits, which is what the table is typed with.
QLineEdit *newTableEdit(const QString &name, const QString &accessibleName, QWidget *parent)
{
    QLineEdit *edit = newEdit(name, accessibleName, parent);
    // Twelve widths of the digit zero plus 12 pixels; with a zero 7 pixels wide that is 7 × 12 +
    // 12 = 96.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 12 + 12);
    return edit;
}

QPushButton *newButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The two references are kept, not copied. The chart view is added with stretch factor 1, so extra
// height goes to the chart.
TmainForm::TmainForm(MessageBoxes &boxes, QDialog &aboutBox, QWidget *parent)
    : QWidget(parent), boxes_(boxes), aboutBox_(aboutBox)
{
    setObjectName(QStringLiteral("mainForm"));
    setWindowTitle(QStringLiteral("Interpolation - best fit"));

    auto *controls = new QHBoxLayout;
    controls->setSpacing(16);
    controls->addWidget(buildPointTable(), 0, Qt::AlignTop);
    controls->addWidget(buildModelAndResults(), 1, Qt::AlignTop);

    // Below the controls, so that the table and the results keep their places.
    chartView_ = new QChartView(new QChart, this);
    chartView_->setObjectName(QStringLiteral("ChartFit"));
    chartView_->setAccessibleName(QStringLiteral("Points and fitted curve"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->chart()->setLocalizeNumbers(true);
    chartView_->setMinimumHeight(220);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addLayout(controls);
    layout->addWidget(chartView_, 1);

    // Fills the result fields before any calculation, in general format rather than the format
    // used after a fit.
    showResults(results_, fit::FormatGeneral);

    resize(489, 381 + 260);
    // Centring uses rect(), so it comes after the resize; with no primary screen the window stays
    // where it was placed.
    if (const QScreen *desktop = QGuiApplication::primaryScreen())
        move(desktop->availableGeometry().center() - rect().center());
}

// Grid columns are row number, use mark, Y edit and X edit; row 0 holds the headings, rows 1 to
// kRows the points, then a 4-pixel spacer row and the point count in row kRows + 2.
QWidget *TmainForm::buildPointTable()
{
    auto *table = new QWidget(this);
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(9);

    grid->addWidget(newLabel(QStringLiteral("Label12"), QStringLiteral("Y values"), table, true), 0, 2,
                    Qt::AlignHCenter);
    grid->addWidget(newLabel(QStringLiteral("Label13"), QStringLiteral("X values"), table, true), 0, 3,
                    Qt::AlignHCenter);

    for (int i = 0; i < kRows; ++i) {
        const QString n = QString::number(i + 1);
        // At start rows 1 and 2 are marked, row 1 reads 0, 0 and row 2 reads 1, 1; the count below
        // starts at 2 to match.
        const bool usedAtStart = i < 2;
        const QString startText = i == 1 ? QStringLiteral("1") : QStringLiteral("0");

        grid->addWidget(newLabel(QStringLiteral("Label") + n, n, table), i + 1, 0,
                        Qt::AlignRight | Qt::AlignVCenter);

        marks_[i] = new QCheckBox(table);
        marks_[i]->setObjectName(QStringLiteral("CheckBox") + n);
        marks_[i]->setAccessibleName(QStringLiteral("Use row ") + n);
        marks_[i]->setChecked(usedAtStart);
        grid->addWidget(marks_[i], i + 1, 1);

        yEdits_[i] = newTableEdit(QStringLiteral("ValueEdit") + n, QStringLiteral("Y value ") + n, table);
        yEdits_[i]->setText(startText);
        grid->addWidget(yEdits_[i], i + 1, 2);

        xEdits_[i] = newTableEdit(QStringLiteral("CountsEdit") + n, QStringLiteral("X value ") + n, table);
        xEdits_[i]->setText(startText);
        grid->addWidget(xEdits_[i], i + 1, 3);
    }

    QLabel *npointsLabel = newLabel(QStringLiteral("Label11"), QStringLiteral("N.points"), table);
    npointsEdit_ = newTableEdit(QStringLiteral("NpointsEdit"), npointsLabel->text(), table);
    // Read-only because Calculate writes the number of collected points here; the label's text
    // doubles as the edit's accessible name.
    npointsEdit_->setReadOnly(true);
    npointsEdit_->setText(QStringLiteral("2"));
    npointsLabel->setBuddy(npointsEdit_);
    grid->setRowMinimumHeight(kRows + 1, 4);
    grid->addWidget(npointsLabel, kRows + 2, 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(npointsEdit_, kRows + 2, 3);
    return table;
}

QWidget *TmainForm::buildModelAndResults()
{
    auto *panel = new QWidget(this);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    column->addWidget(newLabel(QStringLiteral("Label14"), QStringLiteral("y = a + bx"), panel, true));

    auto *form = new QFormLayout;
    form->setVerticalSpacing(6);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each result field takes its caption as accessible name and becomes the buddy of its label;
    // the edit is returned so the caller keeps the pointer.
    const auto addResult = [&](const QString &labelName, const QString &caption, const QString &editName) {
        QLabel *label = newLabel(labelName, caption, panel);
        QLineEdit *edit = newEdit(editName, caption, panel);
        label->setBuddy(edit);
        form->addRow(label, edit);
        return edit;
    };
    aEdit_ = addResult(QStringLiteral("LabelOffset"), QStringLiteral("Offset (a)"), QStringLiteral("Acoeff"));
    bEdit_ = addResult(QStringLiteral("LabelSlope"), QStringLiteral("Slope (b)"), QStringLiteral("Bcoeff"));
    rEdit_ = addResult(QStringLiteral("LabelR"), QStringLiteral("r"), QStringLiteral("Rcoeff"));
    varianceEdit_ =
        addResult(QStringLiteral("LabelVariance"), QStringLiteral("variance%"), QStringLiteral("VarEdit1"));
    column->addLayout(form);
    column->addSpacing(6);

    modelList_ = new QListWidget(panel);
    modelList_->setObjectName(QStringLiteral("CalcListBox"));
    modelList_->setAccessibleName(QStringLiteral("Model"));
    // FunctionSelectionClick casts the row number straight to a FitModel, so the order of
    // fit::kModelCaptions must match the enum's values.
    for (std::string_view caption : fit::kModelCaptions)
        modelList_->addItem(QString::fromLatin1(caption.data(), qsizetype(caption.size())));
    // Agrees with model_'s starting value; the slot is connected after this, so it does not run
    // here.
    modelList_->setCurrentRow(static_cast<int>(fit::FitModel::Linear));
    // Tall enough for every row without scrolling: one row's height times the row count, plus the
    // frame on both sides and 4 pixels.
    modelList_->setFixedHeight(modelList_->sizeHintForRow(0) * modelList_->count()
                               + 2 * modelList_->frameWidth() + 4);
    connect(modelList_, &QListWidget::currentRowChanged, this, &TmainForm::FunctionSelectionClick);
    column->addWidget(modelList_);
    column->addSpacing(6);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(6);
    QPushButton *calc = newButton(QStringLiteral("CalcButton"), QStringLiteral("Calculate"), panel);
    QPushButton *clear = newButton(QStringLiteral("ClearButton"), QStringLiteral("Clear"), panel);
    QPushButton *about = newButton(QStringLiteral("AboutButton1"), QStringLiteral("About"), panel);
    QPushButton *exit = newButton(QStringLiteral("ExitButton"), QStringLiteral("Exit"), panel);
    buttons->addWidget(calc, 0, 0);
    buttons->addWidget(clear, 0, 1);
    buttons->addWidget(about, 1, 0);
    buttons->addWidget(exit, 1, 1);
    connect(calc, &QPushButton::clicked, this, &TmainForm::CalcButtonClick);
    connect(clear, &QPushButton::clicked, this, &TmainForm::ClearButtonClick);
    connect(about, &QPushButton::clicked, this, &TmainForm::AboutButton1Click);
    connect(exit, &QPushButton::clicked, this, &TmainForm::ExitButtonClick);
    column->addLayout(buttons);
    return panel;
}

void TmainForm::showResults(const fit::FitResults &results, QString (*format)(double, const QLocale &))
{
    const QLocale locale;
    aEdit_->setText(format(results.a, locale));
    bEdit_->setText(format(results.b, locale));
    rEdit_->setText(format(results.r, locale));
    varianceEdit_->setText(format(results.variance, locale));
}

void TmainForm::CalcButtonClick()
{
    // Every row is passed, marked or not, with its raw texts; the mark travels with each row.
    std::array<fit::RowEntry, kRows> rows;
    for (int i = 0; i < kRows; ++i)
        rows[i] = {marks_[i]->isChecked(), yEdits_[i]->text(), xEdits_[i]->text()};

    const fit::PointCollection collected = fit::CollectPoints(rows, QLocale());
    // A text that does not convert stops here, before the count, results or chart change.
    if (!collected.ok()) {
        boxes_.showException(collected.conversionError);
        return;
    }
    // Set before fitting, so the count shows even when the fit then fails and the results stay
    // unchanged.
    npointsEdit_->setText(QString::number(collected.points.size()));

    const fit::FitOutcome outcome = fit::ComputeFit(collected.points, model_);
    switch (outcome.status) {
    case fit::FitStatus::TooFewPoints:
        boxes_.ask(kMessageTitle, QMessageBox::NoIcon, QStringLiteral("Configure at least 2 set of values"),
                   QMessageBox::Ok);
        return;
    case fit::FitStatus::ArithmeticFault:
        boxes_.ask(kMessageTitle, QMessageBox::NoIcon, QStringLiteral("Interpolation error"),
                   QMessageBox::Ok);
        return;
    case fit::FitStatus::Ok:
        break;
    }
    // results_ must be stored before drawFit, which samples the curve from results_ and model_.
    results_ = outcome.results;
    showResults(results_, fit::FormatResult);
    drawFit(collected.points);
}

QChart *TmainForm::chart() const
{
    return chartView_->chart();
}

// All series are removed first, so an empty span leaves an empty chart, which is how Clear wipes
// it.
void TmainForm::drawFit(std::span<const fit::FitPoint> points)
{
    QChart &chart = *chartView_->chart();
    chart.removeAllSeries();
    if (points.empty())
        return;
    auto *marked = new QScatterSeries;
    marked->setName(QStringLiteral("Points"));
    marked->setMarkerSize(9);
    for (const fit::FitPoint &point : points)
        marked->append(point.x, point.y);
    auto *curve = new QLineSeries;
    curve->setName(QStringLiteral("Fitted curve"));
    for (const fit::FitPoint &point : fit::FittedCurve(results_, model_, points, kCurveSamples))
        curve->append(point.x, point.y);
    // The curve goes in before the markers so the markers are drawn over it; default axes come
    // after both so they span both series.
    chart.addSeries(curve);
    chart.addSeries(marked);
    chart.createDefaultAxes();
    // A little room around the points, so that none sits half outside.
    for (QAbstractAxis *axis : chart.axes()) {
        if (auto *values = qobject_cast<QValueAxis *>(axis)) {
            // Pads each value axis by 5% of its span; the 1e-9 floor keeps a margin when all
            // values are equal. A range of 0 to 10 gets 0.5 and becomes −0.5 to 10.5.
            const double margin = std::max(values->max() - values->min(), 1e-9) * 0.05;
            values->setRange(values->min() - margin, values->max() + margin);
        }
    }
}

void TmainForm::FunctionSelectionClick()
{
    // A fit already on screen is not redrawn for the new model until the next Calculate.
    model_ = static_cast<fit::FitModel>(modelList_->currentRow());
}

void TmainForm::ClearButtonClick()
{
    // The table and the point count are left as typed.
    results_ = fit::kInitialResults;
    showResults(results_, fit::FormatGeneral);
    drawFit({});
}

void TmainForm::AboutButton1Click()
{
    aboutBox_.exec();
}

void TmainForm::ExitButtonClick()
{
    close();
}
