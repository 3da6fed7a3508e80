/*
 * Keeps the holder in one atomic and changes it only by compare-exchange, so the only moves are
 * None to a conversation and that conversation back to None, each followed by holderChanged().
 * LinkLease wraps a successful take and gives it back on destruction or move-assignment. A
 * moved-from lease has a null owner and gives nothing back.
 */
#include "comms/LinkOwner.h"

namespace olvex::comms {

bool LinkOwner::tryTake(Conversation conversation)
{
    Conversation expected = Conversation::None;
    // Taking for None is refused because it would leave the link looking free while reporting
    // success.
    if (conversation == Conversation::None
        || !holder_.compare_exchange_strong(expected, conversation, std::memory_order_acq_rel))
        return false;
    emit holderChanged(conversation);
    return true;
}

void LinkOwner::giveBack(Conversation conversation)
{
    Conversation expected = conversation;
    // The exchange fails unless `conversation` is the holder: a ProbeJob giving back while
    // CastUpload holds the link changes nothing and emits nothing.
    if (conversation == Conversation::None
        || !holder_.compare_exchange_strong(expected, Conversation::None, std::memory_order_acq_rel))
        return;
    emit holderChanged(Conversation::None);
}

QString LinkOwner::busyText()
{
    return QStringLiteral("The probe is busy with another operation. Please wait until it has finished.");
}

std::optional<LinkLease> LinkLease::take(LinkOwner &owner, Conversation conversation)
{
    if (!owner.tryTake(conversation))
        return std::nullopt;
    return LinkLease(owner, conversation);
}

LinkLease::LinkLease(LinkLease &&other) noexcept : owner_(other.owner_), conversation_(other.conversation_)
{
    // Nulling the source keeps its destructor from releasing the link that this lease now holds.
    other.owner_ = nullptr;
}

LinkLease &LinkLease::operator=(LinkLease &&other) noexcept
{
    if (this != &other) {
        // Releases whatever this lease held before taking over the other's link.
        giveBack();
        owner_ = other.owner_;
        conversation_ = other.conversation_;
        other.owner_ = nullptr;
    }
    return *this;
}

LinkLease::~LinkLease()
{
    giveBack();
}

void LinkLease::giveBack()
{
    if (owner_)
        owner_->giveBack(conversation_);
    owner_ = nullptr;
}

} // namespace olvex::comms
