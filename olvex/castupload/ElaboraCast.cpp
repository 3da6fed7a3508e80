/*
 * TLetturaCast is the dialog that lists a probe's casts, uploads the selected ones to a folder and
 * marks what the folder already holds of each. Its buttons and its open and close steps do no
 * upload work themselves: they post calls onto the UploadSession held by an UploadRunner.
 * Everything the session decides comes back as UploadEffect values, which showEffect applies to
 * the widgets. The runner must first take the link to the probe; active_ records that this window
 * did so and was activated, and it decides how closing goes. Each list item keeps the probe's own
 * text in a data role, so on-disk marks and results can be rewritten without piling up.
 */
#include "castupload/ElaboraCast.h"

#include "castupload/CastFile.h"
#include "castupload/CastFileCheck.h"
#include "castupload/CastPlotter.h"
#include "castupload/UploadRunner.h"
#include "castupload/UploadSession.h"
#include "common/FileChooser.h"
#include "common/Messages.h"
#include "common/Text.h"
#include "comms/PortAccess.h"
#include "probe/CurrentProbe.h"
#include "widgets/LabelledRow.h"
#include "widgets/NamedControls.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace olvex::castupload {

namespace {

// Wider than the first design's 509: each cast carries what the folder holds
// of it and its result.
constexpr int ClientWidth = 640;
constexpr int ClientHeight = 277;

// A caption above its field; the caption names the field.
// What a cast-list item keeps: the probe's own text of the cast, and whether
// the target directory holds the whole cast.
constexpr int ProbeTextRole = Qt::UserRole;
// Set from the on-disk check and from upload results; "Select new casts" picks the items where it
// is false.
constexpr int CompleteOnDiskRole = Qt::UserRole + 1;

// The caption becomes the field's buddy, so its & shortcut focuses the field, and the caption
// without & becomes the field's accessible name.
QLabel *captionFor(QWidget *parent, const QString &caption, QWidget *field)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(field);
    field->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    return label;
}

} // namespace

TLetturaCast::TLetturaCast(comms::PortAccess &access, probe::CURRENTPROBE &probe, MessageSink &messages,
                           FileChooser &files, QWidget *parent)
    : QDialog(parent), access_(access), probe_(probe), messages_(messages), files_(files)
{
    using widgets::named;
    setObjectName(QStringLiteral("LetturaCast"));
    setWindowTitle(uploadtext::Caption);

    ListBoxCast = named<QListWidget>(this, "ListBoxCast");
    // Several casts can be picked for one upload.
    ListBoxCast->setSelectionMode(QAbstractItemView::ExtendedSelection);
    EditDirectory = named<QLineEdit>(this, "EditDirectory");
    ButtonDirectory = named<QPushButton>(this, "ButtonDirectory", QStringLiteral("..."));
    ButtonDirectory->setAccessibleName(QStringLiteral("Choose target directory"));
    ButtonCreaFile = named<QPushButton>(this, "ButtonCreaFile", QStringLiteral("&Upload"));
    ButtonClose = named<QPushButton>(this, "ButtonClose", QStringLiteral("&Close"));
    ButtonStop = named<QPushButton>(this, "ButtonStop", QStringLiteral("&Stop"));
    ButtonPlot = named<QPushButton>(this, "ButtonPlot", QStringLiteral("&Plot"));
    // Stays off until setCastPlotter gives a plotter.
    ButtonPlot->setEnabled(false);
    ButtonSelectNew = named<QPushButton>(this, "ButtonSelectNew", QStringLiteral("Select &new casts"));
    // Enter in the edit box must not close the window through a default button.
    for (QPushButton *button : {ButtonDirectory, ButtonCreaFile, ButtonClose, ButtonStop, ButtonPlot, ButtonSelectNew})
        button->setAutoDefault(false);

    GroupBoxCast = named<QGroupBox>(this, "GroupBoxCast", QStringLiteral("Cast in trasfer"));
    LabelNumeroDataset = named<QLabel>(GroupBoxCast, "LabelNumeroDataset", QStringLiteral("0"));
    LabelNumeroDatasetElaborati =
        named<QLabel>(GroupBoxCast, "LabelNumeroDatasetElaborati", QStringLiteral("0"));
    LabelNumeroDatasetDaElaborare =
        named<QLabel>(GroupBoxCast, "LabelNumeroDatasetDaElaborare", QStringLiteral("0"));
    LabelCastInElaborazione =
        named<QLabel>(GroupBoxCast, "LabelCastInElaborazione", QStringLiteral("Upload progress..."));
    ProgressBarElaborazioneFile = named<QProgressBar>(GroupBoxCast, "ProgressBarElaborazioneFile");
    // A 0..1 range at 0 shows an empty bar instead of a busy indicator.
    ProgressBarElaborazioneFile->setRange(0, 1);
    ProgressBarElaborazioneFile->setValue(0);
    ProgressBarElaborazioneFile->setTextVisible(false);
    LabelCastInElaborazione->setBuddy(ProgressBarElaborazioneFile);
    ProgressBarElaborazioneFile->setAccessibleName(LabelCastInElaborazione->text());
    auto *castForm = new QFormLayout;
    widgets::addLabelledRow(*castForm, QStringLiteral("Number of dataset:"), LabelNumeroDataset);
    widgets::addLabelledRow(*castForm, QStringLiteral("Processed dataset:"), LabelNumeroDatasetElaborati);
    widgets::addLabelledRow(*castForm, QStringLiteral("Dataset to process:"), LabelNumeroDatasetDaElaborare);
    auto *castLayout = new QVBoxLayout(GroupBoxCast);
    castLayout->addLayout(castForm);
    castLayout->addWidget(LabelCastInElaborazione);
    castLayout->addWidget(ProgressBarElaborazioneFile);

    GroupBoxRiepilogo = named<QGroupBox>(this, "GroupBoxRiepilogo", QStringLiteral("Summary"));
    LabelNumeroCast = named<QLabel>(GroupBoxRiepilogo, "LabelNumeroCast", QStringLiteral("0"));
    LabelNumeroCastTrasferiti =
        named<QLabel>(GroupBoxRiepilogo, "LabelNumeroCastTrasferiti", QStringLiteral("0"));
    LabelNumeroCastInErrore =
        named<QLabel>(GroupBoxRiepilogo, "LabelNumeroCastInErrore", QStringLiteral("0"));
    auto *summaryForm = new QFormLayout(GroupBoxRiepilogo);
    widgets::addLabelledRow(*summaryForm, QStringLiteral("Numer of cast to transfer:"), LabelNumeroCast);
    widgets::addLabelledRow(*summaryForm, QStringLiteral("Number of cast transferred:"),
                            LabelNumeroCastTrasferiti);
    widgets::addLabelledRow(*summaryForm, QStringLiteral("Cast with error:"), LabelNumeroCastInErrore);

    auto *left = new QVBoxLayout;
    left->addWidget(captionFor(this, QStringLiteral("Cast list:"), ListBoxCast));
    left->addWidget(ListBoxCast, 1);
    left->addWidget(captionFor(this, QStringLiteral("Target directory:"), EditDirectory));
    auto *directoryRow = new QHBoxLayout;
    directoryRow->addWidget(EditDirectory, 1);
    directoryRow->addWidget(ButtonDirectory);
    left->addLayout(directoryRow);
    left->addWidget(ButtonSelectNew);

    auto *right = new QVBoxLayout;
    right->addWidget(GroupBoxCast);
    right->addWidget(GroupBoxRiepilogo);
    right->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonPlot);
    buttons->addStretch();
    buttons->addWidget(ButtonCreaFile);
    buttons->addWidget(ButtonStop);
    buttons->addWidget(ButtonClose);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    resize(ClientWidth, ClientHeight);

    connect(ButtonDirectory, &QPushButton::clicked, this, &TLetturaCast::ButtonDirectoryClick);
    connect(ButtonCreaFile, &QPushButton::clicked, this, &TLetturaCast::ButtonCreaFileClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TLetturaCast::ButtonStopClick);
    connect(ButtonClose, &QPushButton::clicked, this, &TLetturaCast::ButtonCloseClick);
    connect(ButtonPlot, &QPushButton::clicked, this, &TLetturaCast::ButtonPlotClick);
    connect(ButtonSelectNew, &QPushButton::clicked, this, &TLetturaCast::ButtonSelectNewClick);
    // Finishing an edit of the folder re-marks every cast against the new folder.
    connect(EditDirectory, &QLineEdit::editingFinished, this, &TLetturaCast::markCastsOnDisk);

    // The matcher goes on the port now, disabled, and stays there until exit.
    runner_ = new UploadRunner(
        access_.port(), access_.linkOwner(), messages_, [this](const UploadEffect &effect) { showEffect(effect); },
        this);
}

const UploadSession &TLetturaCast::session() const
{
    // Needs runner_, which the constructor makes.
    return runner_->session();
}

void TLetturaCast::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once the window is up, so that a message box stands over it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !active_)
            FormActivate();
    });
}

void TLetturaCast::FormActivate()
{
    // Another conversation with the probe: the window is refused before it
    // takes the terminal off the port or sends anything.
    if (!runner_->takeLink()) {
        // The window closes without posting anything to the session.
        QDialog::reject();
        return;
    }
    active_ = true;
    const int probeType = probe_.ProbeType();
    // The probe type is read here and copied into the posted call.
    runner_->post([probeType](UploadSession &session) { session.activate(probeType); });
}

void TLetturaCast::ButtonDirectoryClick()
{
    const FileRequest request {.title = QStringLiteral("Save As"),
                               .filter = QStringLiteral("All files (*.*)|*.*"),
                               .defaultSuffix = {},
                               .directory = QDir::current().filePath(uploadtext::DefaultPrefix)};
    // Only a chosen path reaches the session; cancelling changes nothing.
    if (const std::optional<QString> path = files_.chooseFileToSave(request))
        runner_->post([chosen = *path](UploadSession &session) { session.directoryChosen(chosen); });
}

void TLetturaCast::ButtonCreaFileClick()
{
    std::vector<int> rows;
    // Selected rows become cast numbers counted from 1 and are sorted, since selectedIndexes gives
    // them in no guaranteed order.
    for (const QModelIndex &index : ListBoxCast->selectionModel()->selectedIndexes())
        rows.push_back(index.row() + 1);
    std::sort(rows.begin(), rows.end());
    const QString directory = EditDirectory->text();
    // The link was given back when the port was lost; it may be held by now.
    if (!runner_->takeLink())
        return;
    // directory and rows are captured by value into the posted call.
    runner_->post([directory, rows](UploadSession &session) { session.upload(directory, rows); });
}

void TLetturaCast::ButtonStopClick()
{
    runner_->post(&UploadSession::stop);
}

void TLetturaCast::ButtonCloseClick()
{
    // true marks the Close button; reject() posts false for Esc or the title bar, so the session
    // knows which way the close came.
    runner_->post([](UploadSession &session) { session.closeRequested(true); });
}

void TLetturaCast::reject()
{
    // Before activation there is no session work to wind up, so the dialog closes at once; after
    // it, closing waits for the session's CloseWindow effect.
    if (!active_) {
        QDialog::reject();
        return;
    }
    runner_->post([](UploadSession &session) { session.closeRequested(false); });
}

void TLetturaCast::setCastPlotter(CastPlotter *plotter)
{
    plotter_ = plotter;
    ButtonPlot->setEnabled(plotter_ != nullptr);
}

void TLetturaCast::ButtonPlotClick()
{
    if (!plotter_)
        return;
    const QString path = castFileToPlot();
    // With no single existing cast file to plot, the user picks one, starting in the target
    // directory.
    if (path.isEmpty())
        plotter_->chooseAndPlotCastFile(EditDirectory->text(), this);
    else
        plotter_->plotCastFile(path, this);
}

QString TLetturaCast::castFileToPlot() const
{
    const QList<QListWidgetItem *> selected = ListBoxCast->selectedItems();
    if (selected.size() == 1) {
        // An empty session prefix falls back to the default one, the same rule markCastOnDisk
        // uses.
        const QString prefix = session().filePrefix().isEmpty() ? uploadtext::DefaultPrefix : session().filePrefix();
        const QString path = castFilePath(EditDirectory->text(), prefix, ListBoxCast->row(selected.front()) + 1);
        // Only a file that exists is offered; otherwise the last file the upload closed, which may
        // be empty.
        if (QFileInfo::exists(path))
            return path;
    }
    return lastCastFile_;
}

void TLetturaCast::done(int result)
{
    // accept() and reject() both end in done(), so FormClose follows either way the dialog ends.
    QDialog::done(result);
    FormClose();
}

void TLetturaCast::FormClose()
{
    if (!active_)
        return;
    // Cleared before windowClosed is posted, so a second done() posts nothing.
    active_ = false;
    runner_->post(&UploadSession::windowClosed);
}

void TLetturaCast::EnableControls(bool on)
{
    for (QWidget *control : {static_cast<QWidget *>(ButtonCreaFile), static_cast<QWidget *>(ListBoxCast),
                             static_cast<QWidget *>(EditDirectory), static_cast<QWidget *>(ButtonDirectory)})
        control->setEnabled(on);
}

void TLetturaCast::showEffect(const UploadEffect &effect)
{
    using Kind = UploadEffect::Kind;
    switch (effect.kind) {
    case Kind::TerminalActive:
        access_.setTerminalActive(effect.on);
        break;
    case Kind::CloseWindow:
        // QDialog::reject, not this class's reject(), so the session's own close does not post
        // another close request.
        if (isVisible())
            QDialog::reject();
        break;
    case Kind::CastResult:
        showCastResult(effect);
        break;
    case Kind::Caption:
        setWindowTitle(effect.text);
        break;
    case Kind::Label: {
        QLabel *labels[] = {LabelNumeroDataset, LabelNumeroDatasetElaborati, LabelNumeroDatasetDaElaborare,
                            LabelNumeroCast,    LabelNumeroCastTrasferiti,   LabelNumeroCastInErrore};
        // The array is indexed by int(effect.label), so its order must follow that enumeration.
        labels[int(effect.label)]->setText(effect.text);
        break;
    }
    case Kind::ProgressRange:
        // A range of 0 to 0 would make the bar a busy indicator; it is meant empty.
        ProgressBarElaborazioneFile->setRange(effect.number, std::max(effect.maximum, effect.number + 1));
        break;
    case Kind::ProgressValue:
        ProgressBarElaborazioneFile->setValue(effect.number);
        break;
    case Kind::ListClear:
        ListBoxCast->clear();
        break;
    case Kind::ListAppend: {
        auto *item = new QListWidgetItem(text::fromCp1252(effect.bytes), ListBoxCast);
        // The probe's text is kept apart so marks can be rebuilt from it later.
        item->setData(ProbeTextRole, item->text());
        // Each new entry is checked against the folder as it arrives.
        markCastOnDisk(item);
        break;
    }
    case Kind::EnableControls:
        EnableControls(effect.on);
        break;
    case Kind::EnableButton: {
        // Any button value other than Directory and Upload means Stop.
        QPushButton *button = effect.button == UploadButton::Directory ? ButtonDirectory
            : effect.button == UploadButton::Upload                    ? ButtonCreaFile
                                                                       : ButtonStop;
        button->setEnabled(effect.on);
        break;
    }
    case Kind::DirectoryText:
        EditDirectory->setText(effect.text);
        // A new directory changes what is on disk, so every entry is re-marked.
        markCastsOnDisk();
        break;
    case Kind::FileClosed:
        // Kept for Plot, for when no single listed file is chosen.
        lastCastFile_ = effect.text;
        break;
    case Kind::ShowMessage: // the runner shows messages and questions
    case Kind::Ask:
    case Kind::TrafficNote:
    case Kind::LinkReleased:
    case Kind::Send:
    case Kind::ArmMatcher:
    case Kind::DisarmMatcher:
    case Kind::StartTimer:
    case Kind::StopTimer:
    case Kind::StartPause:
    case Kind::CancelPause:
    case Kind::FileOpened:
        break;
    }
}

void TLetturaCast::markCastOnDisk(QListWidgetItem *item)
{
    // The mark is built from the stored probe text, never from the shown text, so marks do not
    // stack.
    const QString entry = item->data(ProbeTextRole).toString();
    const QString prefix = session().filePrefix().isEmpty() ? uploadtext::DefaultPrefix : session().filePrefix();
    // Row i is cast i + 1, in the probe's list order.
    const CastOnDisk onDisk = listedCastOnDisk(EditDirectory->text(), prefix, ListBoxCast->row(item) + 1,
                                               text::toCp1252(entry));
    const QString mark = castOnDiskText(onDisk, text::toCp1252(entry));
    item->setText(mark.isEmpty() ? entry : entry + QStringLiteral("   [") + mark + QLatin1Char(']'));
    item->setToolTip(item->text());
    // Partial, Missing and Foreign all count as not complete.
    item->setData(CompleteOnDiskRole, onDisk.state == CastOnDisk::State::Complete);
    // A cast already read is not picked again unless the user picks it.
    if (onDisk.state == CastOnDisk::State::Complete)
        item->setSelected(false);
}

void TLetturaCast::markCastsOnDisk()
{
    for (int row = 0; row < ListBoxCast->count(); ++row)
        markCastOnDisk(ListBoxCast->item(row));
}

void TLetturaCast::ButtonSelectNewClick()
{
    // Marks are refreshed first so the selection follows the folder as it is now.
    markCastsOnDisk();
    for (int row = 0; row < ListBoxCast->count(); ++row) {
        QListWidgetItem *item = ListBoxCast->item(row);
        // Every cast not complete on disk, partial ones included, is selected; complete ones are
        // deselected.
        item->setSelected(!item->data(CompleteOnDiskRole).toBool());
    }
}

void TLetturaCast::showCastResult(const UploadEffect &effect)
{
    // List entry i stands for cast i; the probe's text stays, the result follows it.
    QListWidgetItem *item = ListBoxCast->item(effect.result.cast - 1);
    // QListWidget::item gives null for a row outside the list, as for cast 0.
    if (!item)
        return;
    // The result replaces any on-disk mark after the probe's text.
    item->setText(item->data(ProbeTextRole).toString() + QStringLiteral("   [") + castResultText(effect.result)
                  + QLatin1Char(']'));
    // A completed upload counts as complete on disk for "Select new casts".
    item->setData(CompleteOnDiskRole, effect.result.outcome == CastOutcome::Completed);
    // The reason, when there is one, goes on a second line of the tooltip.
    item->setToolTip(effect.result.reason.isEmpty() ? item->text()
                                                    : item->text() + QLatin1Char('\n') + effect.result.reason);
}

} // namespace olvex::castupload
