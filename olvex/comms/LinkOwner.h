#pragma once
// Who talks to the probe now.
//
// The program has one serial port and the probe follows one conversation at
// a time. Whatever talks to it (a probe job, a cast upload, a telemetry test,
// a text-file transfer) takes the link before its first byte and gives it
// back on every way of ending: done, stopped, failed, port lost, window
// closed. Every other start asks first and is refused while the link is
// held, before it changes any state. Keys typed in the terminal are not
// written while the link is held.
//
// Taken and given back on the window thread; holder() may be read from any
// thread.
#include <QObject>
#include <QString>

#include <atomic>
#include <optional>

namespace olvex::comms {

enum class Conversation { None, ProbeJob, CastUpload, TelemetryTest, FileTransfer };

class LinkOwner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Takes the link for `conversation`. False, with nothing changed, while
    // any conversation (the same one included) holds it.
    [[nodiscard]] bool tryTake(Conversation conversation);
    // Gives the link back. Does nothing unless `conversation` holds it, so a
    // conversation may give back on every way of ending without counting.
    void giveBack(Conversation conversation);

    Conversation holder() const { return holder_.load(std::memory_order_acquire); }
    bool isHeld() const { return holder() != Conversation::None; }

    // The refusal of a start while the link is held ("Error", stop icon).
    static QString busyText();

signals:
    // After every change of holder, on the window thread.
    void holderChanged(olvex::comms::Conversation holder);

private:
    std::atomic<Conversation> holder_ {Conversation::None};
};

// The link held for as long as this object lives: for a conversation whose
// end is a scope or an object's lifetime. Move-only.
class LinkLease {
public:
    // The lease, or nothing while another conversation holds the link.
    [[nodiscard]] static std::optional<LinkLease> take(LinkOwner &owner, Conversation conversation);

    LinkLease(LinkLease &&other) noexcept;
    LinkLease &operator=(LinkLease &&other) noexcept;
    LinkLease(const LinkLease &) = delete;
    LinkLease &operator=(const LinkLease &) = delete;
    ~LinkLease();

private:
    LinkLease(LinkOwner &owner, Conversation conversation) : owner_(&owner), conversation_(conversation) { }
    void giveBack();

    LinkOwner *owner_;
    Conversation conversation_;
};

} // namespace olvex::comms
