#pragma once
// A readout without a window. It identifies the probe as the Identify
// command does, lists the probe's casts through the upload dialogue of the
// upload window, and uploads every cast that is not complete in the target
// directory, with the window's file names and bytes. It prints one line per
// cast and a summary, and ends with the exit status of the command line:
// 0 every cast complete, 1 some partial or failed, 2 no probe identified or
// the port cannot be opened.
//
// A port lost in the middle (a USB adapter pulled) is waited for: when the
// same device returns within timing::ReadoutDeviceReturnWait, the casts are
// listed again and the interrupted cast goes on after its last whole
// dataset.
#include "castupload/CastFileCheck.h"
#include "common/DataLocations.h"
#include "comms/LinkOwner.h"
#include "comms/PortReopener.h"
#include "probe/CurrentProbe.h"
#include "probe/ProbeJobLauncher.h"
#include "probe/ProbeLink.h"
#include "readout/ConsoleMessages.h"
#include "readout/ReadoutArguments.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace olvex::comms {
class ComPort;
}
namespace olvex::castupload {
class UploadRunner;
struct UploadEffect;
} // namespace olvex::castupload

namespace olvex::readout {

enum class ReadoutExit { AllComplete = 0, SomeIncomplete = 1, NoProbe = 2, BadArguments = 3 };

// Where the readout's lines go: progress (one per cast, the summary) and
// notes (the messages the window would show).
struct ReadoutOutput {
    std::function<void(const QString &)> progress;
    std::function<void(const QString &)> note;
};

class HeadlessReadout : public QObject, private probe::LinkPresenter {
    Q_OBJECT
public:
    // `port` has its settings and is closed; it must outlive the readout.
    HeadlessReadout(comms::ComPort &port, files::DataLocations dataLocations, ReadoutOptions options,
                    ReadoutOutput output, QObject *parent = nullptr);
    ~HeadlessReadout() override;

    // Opens the port and begins; finished() follows exactly once.
    void start();
    // Ctrl+C: a running upload is stopped (SO to the probe, the file closed
    // as it stands) and the readout ends; a second call ends it at once.
    void interrupt();

signals:
    void finished(int exitStatus);

private:
    enum class Stage { Idle, Identifying, Listing, Uploading, WaitingForDevice, Stopping, Done };

    struct ListedCast {
        int number = 0;
        int datasets = 0;
        QString fileName;
        castupload::CastOnDisk before;
    };

    void afterIdentification();
    // Takes the link for the upload and lists the casts.
    void listCasts();
    void portLost(const QString &reason);
    void deviceReturned();
    void deviceStayedAway();
    bool reported(int castNumber) const;
    void onUploadEffect(const castupload::UploadEffect &effect);
    void afterListing();
    void castFileClosed(const QString &path);
    void uploadEnded();
    void stopProbe();
    void finish(ReadoutExit status);
    QString filePath(const ListedCast &cast) const;
    void printSummary();

    // The upload's boxes: the observer prints them, and a question gets the
    // answer the readout's own choice implies (it picked only casts that are
    // missing or cut, so their files are replaced or gone on with).
    class UploadAnswers : public MessageSink {
    public:
        MessageAnswer show(const Message &message) override;
    };

    // LinkPresenter: no window to show anything in.
    bool releasePort() override { return true; }
    void portStateChanged() override { }
    bool isUpgradeCommandEnabled() const override { return false; }
    void setUpgradeCommandEnabled(bool) override { }
    void setProbeCommandsEnabled(bool) override { }
    void setTerminalInputEnabled(bool) override { }
    void ShowStandBy() override { }
    void EndStandBy() override { }
    void showManualSelection() override { manualSelectionAsked_ = true; }
    void showStandByInstructions() override { }
    void showUpgradeHint() override { }

    comms::ComPort &port_;
    const ReadoutOptions options_;
    ReadoutOutput output_;
    ConsoleMessages messages_;
    UploadAnswers uploadAnswers_;
    comms::LinkOwner linkOwner_;
    probe::CURRENTPROBE probe_;
    probe::ProbeLink link_;
    probe::ProbeJobLauncher launcher_;
    std::unique_ptr<castupload::UploadRunner> upload_;
    QTimer stopGrace_;
    comms::PortReopener reopener_;
    QTimer returnDeadline_;

    Stage stage_ = Stage::Idle;
    bool manualSelectionAsked_ = false;
    bool listingCut_ = false;   // the listing ended on a time-out
    bool interrupted_ = false;
    bool listed_ = false;       // the listing has ended: the summary is due
    QString lastProblem_;       // the last message of the running cast
    std::vector<QByteArray> listEntries_;
    std::vector<ListedCast> casts_;
    std::vector<int> reported_; // cast numbers that have their progress line
    std::vector<int> readNow_;  // casts this run completed
    // The cast a lost port cut, and the whole datasets its file holds.
    std::optional<std::pair<int, int>> cutByLoss_;
};

} // namespace olvex::readout
