/*
 * Tests LinkOwner, which lets one Conversation at a time hold the link and emits holderChanged on
 * each change. It also tests LinkLease, which takes the link for its lifetime and gives it back
 * when it is destroyed.
 */
#include "comms/LinkOwner.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace olvex::comms {
namespace {

TEST(LinkOwner, OneConversationAtATimeAndOnlyItsHolderGivesItBack)
{
    LinkOwner owner;
    QSignalSpy changes(&owner, &LinkOwner::holderChanged);

    ASSERT_TRUE(owner.tryTake(Conversation::FileTransfer));
    EXPECT_FALSE(owner.tryTake(Conversation::ProbeJob));
    EXPECT_FALSE(owner.tryTake(Conversation::FileTransfer)) << "a holder cannot take it twice";
    owner.giveBack(Conversation::ProbeJob);
    EXPECT_EQ(owner.holder(), Conversation::FileTransfer) << "a refused conversation gave back another's link";

    owner.giveBack(Conversation::FileTransfer);
    owner.giveBack(Conversation::FileTransfer);
    EXPECT_FALSE(owner.isHeld());
    EXPECT_FALSE(owner.tryTake(Conversation::None));
    EXPECT_TRUE(owner.tryTake(Conversation::ProbeJob));

    // There are three changes: FileTransfer takes the link, the first give-back returns it to
    // None, then ProbeJob takes it. The repeated give-back and the refused takes emit nothing.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[1][0].value<Conversation>(), Conversation::None);
}

TEST(LinkLease, GivesTheLinkBackWhenItGoesAndNotBeforeOnAMove)
{
    LinkOwner owner;
    std::optional<LinkLease> held = LinkLease::take(owner, Conversation::CastUpload);
    ASSERT_TRUE(held);
    EXPECT_FALSE(LinkLease::take(owner, Conversation::TelemetryTest));

    // A moved-from std::optional stays engaged, holding an emptied lease, so resetting it must not
    // give the link back.
    std::optional<LinkLease> moved = std::move(held);
    held.reset();
    EXPECT_EQ(owner.holder(), Conversation::CastUpload);
    moved.reset();
    EXPECT_FALSE(owner.isHeld());
    EXPECT_TRUE(LinkLease::take(owner, Conversation::TelemetryTest));
    EXPECT_FALSE(owner.isHeld()) << "a lease nobody kept holds nothing";
}

} // namespace
} // namespace olvex::comms
