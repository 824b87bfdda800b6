/*
 * Keeps the counts, average change, advance/decline line and totals of two stock groups up to date
 * without rescanning the members at each trade: a trade replaces what its member contributed
 * before. Closed minutes are frozen copies, while the minute in progress and later ones are worked
 * out from the running state on demand. A trade first closes the minutes before its own and then
 * changes the state, so trades must arrive in time order to land in their own minute. Readers get
 * copies, on the group's own axis or mapped by clock time onto another.
 */
#include "MarketBreadth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "MarketHistory.h"

namespace qs {

namespace {

std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
std::int16_t Clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32767, 32767));
}

// A member's change against its reference in millionths of it.
std::int64_t ChangeOf(std::int32_t last, std::int32_t reference) {
    // No trade yet or no usable reference counts as unchanged, which also keeps the division from
    // meeting a zero. The difference is widened first, since times 1000000 it leaves 32 bits from
    // 2148 on. 1050 against 1000 gives 50 * 1000000 / 1000 = 50000, a rise of 5%.
    if (last == 0 || reference <= 0) return 0;
    return (std::int64_t(last) - reference) * 1000000 / reference;
}

int Direction(std::int32_t price, std::int32_t base) {
    if (price == 0) return 0;
    return price > base ? 1 : (price < base ? -1 : 0);
}

}  // namespace

MarketBreadth::MarketBreadth(const Universe& universe) {
    const std::uint8_t groups[] = {Universe::kShanghai, Universe::kShenzhen};
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        Group& group = m_groups[g];
        const auto& boards = universe.Boards(groups[g]);
        group.market = groups[g];
        group.first = boards[1].first;
        // Boards 1 to 3 are taken as one span of contract indexes, so they must follow each other
        // in that order. Boards starting at 10, 30 and 60, the last with 20 contracts, give 60 +
        // 20 - 10 = 70 members.
        group.count = boards[3].first + boards[3].count - boards[1].first;
        group.sessions = Universe::StockSessions();
        group.members.resize(group.count);
        for (std::size_t k = 0; k < group.count; ++k) {
            Member& m = group.members[k];
            m.reference = universe.Contracts()[group.first + k].referencePrice;
            // The first minute's moves are measured against the reference, as there is no earlier
            // close.
            m.minuteClose = m.reference;
        }
        group.running.codes = Clamp16(std::int64_t(group.count));
        group.opening = group.running;
        group.opening.lead = Lead(0, std::int64_t(group.count));
        group.closed.reserve(std::size_t(group.sessions.TradingMinutes() + 1));
    }
}

std::int16_t MarketBreadth::Lead(std::int64_t changeSum, std::int64_t codes) {
    if (codes <= 0) return 0;
    // Millionths to 1/10000 is the factor 100: a sum of 50000 over 2 members gives 50000 / 200 =
    // 250, or 2.5%.
    const auto lead = std::llround(double(changeSum) / (double(codes) * 100.0));
    if (lead == 0) return changeSum < 0 ? -1 : 1;
    return Clamp16(lead);
}

MarketBreadth::Group* MarketBreadth::GroupOf(std::size_t index) {
    for (Group& g : m_groups)
        if (index >= g.first && index < g.first + g.count) return &g;
    return nullptr;
}

const MarketBreadth::Group* MarketBreadth::Find(std::uint8_t group) const {
    for (const Group& g : m_groups)
        if (g.market == group) return &g;
    return nullptr;
}

int MarketBreadth::Points(std::uint8_t group) const {
    const Group* g = Find(group);
    return g ? g->sessions.TradingMinutes() + 1 : 0;
}

MarketBreadth::Minute MarketBreadth::Live(const Group& group) const {
    Minute m = group.running;
    m.lead = Lead(group.changeSum, std::int64_t(group.count));
    std::int32_t moves = 0;
    // A member without a trade has last 0 and adds nothing; the others add +1, 0 or -1 against the
    // last minute close. The sum goes on top of the line as it stood at that close, so calling
    // this repeatedly does not count a move twice.
    for (const Member& member : group.members) moves += Direction(member.last, member.minuteClose);
    m.adl = group.running.adl + moves;
    return m;
}

void MarketBreadth::CloseUpTo(Group& group, int minute) {
    const int last = group.sessions.TradingMinutes();
    minute = std::min(minute, last + 1);
    // A trade stamped earlier than the minute in progress closes nothing and is counted in the
    // current minute.
    if (group.current >= minute) return;
    // Taken before the loop below moves the minute closes; afterwards every member would look
    // unmoved and the line would lose this minute. With current 5 and a trade in minute 8, this
    // one record is stored for 5, 6 and 7.
    const Minute closing = Live(group);
    for (Member& member : group.members)
        if (member.last != 0) member.minuteClose = member.last;
    group.running.adl = closing.adl;
    // Minutes without a trade keep the state the last one closed with.
    while (group.current < minute) {
        group.closed.push_back(closing);
        ++group.current;
    }
}

void MarketBreadth::OnTrade(std::size_t index, std::time_t when, std::int32_t last, std::int64_t volume,
                            std::int64_t amount, std::int32_t bidVolumes, std::int32_t askVolumes) {
    Group* group = GroupOf(index);
    if (!group) return;
    CloseUpTo(*group, MarketHistory::AxisMinute(group->sessions, when));
    Member& m = group->members[index - group->first];
    Minute& r = group->running;
    // Both directions are against the day's reference. A fall from 1010 to 990 around 1000 turns 1
    // into -1: one fewer rising, one more falling.
    const int before = Direction(m.last, m.reference), after = Direction(last, m.reference);
    r.rising = Clamp16(r.rising + (after > 0) - (before > 0));
    r.falling = Clamp16(r.falling + (after < 0) - (before < 0));
    const std::int64_t change = ChangeOf(last, m.reference);
    group->changeSum += change - m.change;
    r.volume += volume - m.volume;
    r.amount += amount - m.amount;
    r.bidVolumes = Clamp32(std::int64_t(r.bidVolumes) + bidVolumes - m.bidVolumes);
    r.askVolumes = Clamp32(std::int64_t(r.askVolumes) + askVolumes - m.askVolumes);
    m.last = last;
    m.change = change;
    m.volume = volume;
    m.amount = amount;
    m.bidVolumes = bidVolumes;
    m.askVolumes = askVolumes;
}

std::vector<MarketBreadth::Minute> MarketBreadth::Minutes(std::uint8_t group, int n) const {
    const Group* g = Find(group);
    if (!g || n <= 0) return {};
    n = std::min(n, Points(group));
    std::vector<Minute> out(g->closed.begin(), g->closed.begin() + std::min<std::ptrdiff_t>(n, std::ptrdiff_t(g->closed.size())));
    // The closed list holds exactly the minutes before the current one. With 30 closed and n = 35,
    // the last five records are the same live state.
    if (int(out.size()) < n) out.resize(std::size_t(n), Live(*g));
    return out;
}

int MarketBreadth::ClockOfPoint(const Sessions& s, int p) {
    const int morning = s.end1 - s.start1;
    return p <= morning ? s.start1 + p : s.start2 + (p - morning);
}

int MarketBreadth::PointOfClock(const Sessions& s, int t) {
    if (t <= s.start1) return 0;
    if (t <= s.end1) return t - s.start1;
    if (t <= s.start2) return s.end1 - s.start1;
    if (t > s.end2) return s.TradingMinutes();
    // The end of session 1 and the start of session 2 share a point. With sessions 570-690 and
    // 780-900, clock 781 gives 781 + 690 - 780 - 570 = 121, and ClockOfPoint turns 121 back into
    // 781.
    return t + s.end1 - s.start2 - s.start1;
}

std::vector<MarketBreadth::Minute> MarketBreadth::MinutesOn(std::uint8_t group, const Sessions& axis, int n) const {
    const Group* g = Find(group);
    if (!g || n <= 0) return {};
    const auto own = Minutes(group, Points(group));
    std::vector<Minute> out;
    out.reserve(std::size_t(n));
    for (int p = 0; p < n; ++p) {
        const int clock = ClockOfPoint(axis, p);
        // The lookup stays in range because the mapped point is at most TradingMinutes() and `own`
        // holds one record more than that.
        out.push_back(clock < g->sessions.start1 ? g->opening : own[std::size_t(PointOfClock(g->sessions, clock))]);
    }
    return out;
}

MarketBreadth::Minute MarketBreadth::Now(std::uint8_t group) const {
    const Group* g = Find(group);
    return g ? Live(*g) : Minute{};
}

}  // namespace qs
