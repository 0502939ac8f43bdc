/*
 * Exercises the InputBus slot list on its own: connections are appended in order, found by id, and
 * closed up on removal, with unused slots reset to a shared null port. The bus keeps pointers to
 * ports, so the tests tell connections apart by address and never read a signal. clear must come
 * first, since it supplies the port that empty slots refer to.
 */
#include "dsp/modules/InputBus.h"

#include <gtest/gtest.h>

namespace
{
class InputBusTest : public ::testing::Test
{
protected:
    void SetUp() override { bus.clear (&nullPort); }

    // Iterating the bus visits the live connections and not the spare slots, so the result shows
    // count and order together.
    std::vector<int32_t> ids() const
    {
        std::vector<int32_t> result;
        for (const auto& c : bus)
            result.push_back (c.connectionId);
        return result;
    }

    OutputPort nullPort, a, b, c;
    InputBus bus;
};
} // namespace

TEST_F (InputBusTest, EmptySlotsPointAtTheNullPort)
{
    EXPECT_EQ (bus.size(), 0);
    for (int i = 0; i < InputBus::numSlots; ++i)
    {
        EXPECT_EQ (bus[i].connectionId, -1);
        EXPECT_EQ (bus[i].source, &nullPort);
        EXPECT_EQ (bus[i].amount, 0.0f);
        EXPECT_EQ (bus[i].kind, 0);
    }
}

// One slot more than the limit exists, and the refused add must not write into it, or the end of
// the list would no longer be an empty record.
TEST_F (InputBusTest, CountsFifteenConnectionsAndRefusesTheSixteenth)
{
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (bus.add (100 + i, &a, 1, 0), InputBus::added) << i;
    EXPECT_EQ (bus.add (999, &b, 2, 0), InputBus::full);
    EXPECT_EQ (bus.size(), 15);
    EXPECT_EQ (bus[14].connectionId, 114);
    // The spare slot keeps its empty record.
    EXPECT_EQ (bus[15].connectionId, -1);
    EXPECT_EQ (bus[15].source, &nullPort);
}

// Amount 0 keeps a new connection without effect until setAmount is called for its id.
TEST_F (InputBusTest, NewConnectionStartsAtAmountZeroWithItsKindAndFlag)
{
    bus.add (7, &a, 2, 1);
    EXPECT_EQ (bus[0].source, &a);
    EXPECT_EQ (bus[0].amount, 0.0f);
    EXPECT_EQ (bus[0].appliedAmount, 0.0f);
    EXPECT_EQ (bus[0].kind, 2);
    EXPECT_EQ (bus[0].flag, 1);
}

// Ids need not be unique. From 1, 2, 1, 3 both entries with id 1 go, and 2 and 3 move up with
// their sources, so a slot index is not valid across a removal.
TEST_F (InputBusTest, RemoveTakesEveryMatchingIdAndKeepsTheOrder)
{
    bus.add (1, &a, 0, 0);
    bus.add (2, &b, 0, 0);
    bus.add (1, &c, 0, 0);
    bus.add (3, &c, 0, 0);
    EXPECT_EQ (bus.remove (1), 2);
    EXPECT_EQ (ids(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ (bus[0].source, &b);

    EXPECT_EQ (bus.remove (42), 0);
    EXPECT_EQ (ids(), (std::vector<int32_t>{2, 3}));
}

TEST_F (InputBusTest, SetAmountReachesEveryMatchingSlot)
{
    bus.add (5, &a, 0, 0);
    bus.add (6, &b, 0, 0);
    bus.add (5, &c, 0, 0);
    bus.setAmount (5, 0.25f);
    EXPECT_EQ (bus[0].amount, 0.25f);
    EXPECT_EQ (bus[1].amount, 0.0f);
    EXPECT_EQ (bus[2].amount, 0.25f);
    // setAmount changes the target alone; the applied amount is separate and stays where it was.
    EXPECT_EQ (bus[2].appliedAmount, 0.0f);
}

TEST_F (InputBusTest, AFreedSlotCanBeAddedAgainAfterTheListWasFull)
{
    for (int i = 0; i < 15; ++i)
        bus.add (i, &a, 0, 0);
    bus.remove (3);
    EXPECT_EQ (bus.add (50, &b, 0, 0), InputBus::added);
    EXPECT_EQ (bus.size(), 15);
    // The new entry goes to the end and not into the gap, because the removal has already closed
    // it.
    EXPECT_EQ (bus[14].connectionId, 50);
    EXPECT_EQ (bus.add (51, &b, 0, 0), InputBus::full);
}
