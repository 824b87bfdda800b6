#pragma once
// The breadth of the two stock groups minute by minute, kept as the price
// model trades: how many members rise and fall against their reference, the
// lead (their average change), the advance/decline line, the committed bid
// and ask volumes and the group's traded volume and amount. The members of
// a group are its boards 1 to 3; the indexes of board 0 are not counted.
//
// The record is kept on the stock sessions' axis (09:30 to 11:30, 13:01 to
// 15:00: 241 points), the hours the members trade and the market charts'
// fixed axis; MinutesOn reads it on any other axis by clock time, as the
// index charts of the 0x10 block's board need.
//
// Memory is bounded by the day: one record per minute of the axis and a few
// numbers per member. A minute closes when the first trade of a
// later minute arrives; the minute in progress is read from the running
// state, so a reply at any moment has a record for every minute so far.

#include <array>
#include <cstdint>
#include <ctime>
#include <vector>

#include "Universe.h"

namespace qs {

class MarketBreadth {
public:
    struct Minute {
        std::int16_t rising = 0, falling = 0;  // members above / below their reference
        std::int16_t codes = 0;                // members of the group
        std::int16_t lead = 0;                 // average change in 1/10000, never 0 once computed
        std::int32_t adl = 0;                  // running sum of members up minus down per minute
        std::int32_t bidVolumes = 0, askVolumes = 0;  // the members' three best levels summed
        std::int64_t volume = 0, amount = 0;   // the group's cumulative traded volume and amount
    };

    explicit MarketBreadth(const Universe& universe);

    // An index counts its group's volume in lots and its amount in ten
    // thousands: a whole day of a group's trading stays within the 32 bits
    // of the quote records.
    static constexpr std::int64_t kIndexVolumeUnit = 100;
    static constexpr std::int64_t kIndexAmountUnit = 10000;
    static std::int64_t IndexVolume(std::int64_t shares) { return shares / kIndexVolumeUnit; }
    static std::int64_t IndexAmount(std::int64_t currency) { return currency / kIndexAmountUnit; }

    // A trade of contract `index` at `when` with its state after the trade
    // (last price, cumulative volume and amount, book volumes summed).
    void OnTrade(std::size_t index, std::time_t when, std::int32_t last, std::int64_t volume, std::int64_t amount,
                 std::int32_t bidVolumes, std::int32_t askVolumes);

    // Points of the record's axis (the stock sessions' trading minutes + 1).
    int Points(std::uint8_t group) const;
    // The first n minute records of a group (n clamped to the axis): closed
    // minutes as they closed, the current one and any later ones as now.
    std::vector<Minute> Minutes(std::uint8_t group, int n) const;
    // The first n points of another axis: each the record of the stock
    // minute at its clock time, the opening state before the stocks open.
    std::vector<Minute> MinutesOn(std::uint8_t group, const Sessions& axis, int n) const;

    // The clock minute (after midnight) of point p of an axis, and the point
    // of a clock minute as the terminal's clock-to-minute rule maps it.
    static int ClockOfPoint(const Sessions& axis, int p);
    static int PointOfClock(const Sessions& axis, int clockMinute);
    // The state right now.
    Minute Now(std::uint8_t group) const;

    // The lead of a change sum over `codes` members, the sum in millionths of
    // each reference: the average in 1/10000, rounded, with a true 0 sent as
    // +1 or -1 by the sign of the sum (a 0 on the wire means "no value").
    static std::int16_t Lead(std::int64_t changeSum, std::int64_t codes);

private:
    struct Member {
        std::int32_t reference = 0;
        std::int32_t last = 0;         // 0: no trade yet
        std::int32_t minuteClose = 0;  // the price at the close of the last closed minute
        std::int64_t change = 0;       // (last - reference) in millionths of the reference
        std::int64_t volume = 0, amount = 0;
        std::int32_t bidVolumes = 0, askVolumes = 0;
    };
    struct Group {
        std::uint8_t market = 0;
        std::size_t first = 0, count = 0;  // members: contract indexes [first, first + count)
        Sessions sessions;
        std::vector<Member> members;
        std::vector<Minute> closed;  // minutes 0 .. current - 1
        int current = 0;             // the minute in progress
        Minute running;              // rising, falling, volumes, totals now (adl: as of the last close)
        Minute opening;              // before the first trade
        std::int64_t changeSum = 0;
    };

    Group* GroupOf(std::size_t index);
    const Group* Find(std::uint8_t group) const;
    // Closes minutes up to (not including) `minute`.
    void CloseUpTo(Group& group, int minute);
    // The running state with its lead and the line moved by the moves since the last close.
    Minute Live(const Group& group) const;

    std::array<Group, 2> m_groups;  // 0x10, 0x20
};

}  // namespace qs
