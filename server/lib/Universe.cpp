/*
 * Builds the table of contracts from a seed, a trade day and the catalog, and turns its entries
 * into the records sent to clients. A contract's index is its position in m_contracts, so the
 * constructor's build steps must run in their order, and two checks make sure the blocks start
 * where the constants say. Prices and volumes come from one random sequence, so an added, dropped
 * or moved draw changes all that follow. Links between contracts and the page layouts are made
 * last, from the first indexes noted while building. The record and lookup methods then only read
 * the table.
 */
#include "Universe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Catalog.h"

namespace qs {

namespace {

// A row's place in kExchanges is the exchange number that catalog families and contracts use; the
// market byte is a separate value.
struct ExchangeSpec {
    std::uint8_t market;
    const char* shortCode;
    const char* name;
    // Added to local time to give Beijing time: 01:00 in London plus 8 is 09:00, and 09:00 in
    // Tokyo minus 1 is 08:00. BuildExchanges turns it into seconds.
    std::int32_t timeOffset;  // hours
    // Two pairs of start and end in minutes after midnight. New York's 09:00 to 14:30 is 22:00 to
    // 03:30 in Beijing, hence 0 to 210 and 1320 to 1440.
    Sessions sessions;
};

// Each exchange's main trading hours in Beijing time, the terminal's clock,
// with London and New York on winter time. Two sessions of one day express
// them: hours that run past midnight become the day's early part and its
// evening part.
const ExchangeSpec kExchanges[] = {
    {0x01, "IP", "伦敦石油", 8, {0, 420, 540, 1440}},      // ICE Brent 01:00-23:00 London
    {0x02, "NY", "纽约商品", 13, {0, 210, 1320, 1440}},    // NYMEX floor 09:00-14:30 New York
    {0x03, "SG", "新加坡", 0, {540, 690, 780, 1020}},      // 09:00-11:30, 13:00-17:00
    {0x04, "SF", "上海期货", 0, {540, 690, 810, 900}},     // 09:00-11:30, 13:30-15:00
    {0x05, "XH", "原油现货", 0, {540, 720, 780, 1020}},    // assessments through the Asian day
    {0x06, "CP", "成品油", 0, {540, 720, 780, 1020}},
    {0x07, "AP", "API指数", 0, {540, 720, 780, 1020}},
    {0x08, "TC", "东京工业", -1, {480, 600, 690, 870}},    // 09:00-11:00, 12:30-15:30 Tokyo
    {0x15, "LM", "伦敦金属", 8, {0, 180, 540, 1440}},      // LME 01:00-19:00 London
    {0x10, "SS", "上海证券", 0, {570, 690, 780, 900}},
    {0x20, "SZ", "深圳证券", 0, {570, 690, 780, 900}},
};
// These are positions in kExchanges, not market bytes, and must be changed along with the table
// when a row is inserted or moved.
constexpr std::int8_t kIpe = 0, kNymex = 1, kSingapore = 2, kSpotCrudeExchange = 4;
constexpr std::int8_t kLme = 8, kShanghaiExchange = 9, kShenzhenExchange = 10;

// Prices are in whole units and RandomPrice scales them by the decimals. The index boards leave
// them at 0, since their levels come from the tables below.
struct BoardSpec {
    std::size_t count;
    const char* firstCode;  // codes count up from it
    int lowPrice, highPrice;
    std::uint8_t decimals;
};
// Boards 0 to 3: indexes (in thousandths), A shares, B shares, funds (B shares and indexes divide by 1000).
const BoardSpec kShanghaiBoards[] = {
    {10, "000001", 0, 0, 3}, {1100, "600000", 3, 60, 2}, {50, "900901", 0, 3, 3}, {60, "500001", 1, 2, 2}};
// Shenzhen codes have four characters (the key blank-pads them to six).
const BoardSpec kShenzhenBoards[] = {
    {10, "9001", 0, 0, 3}, {1500, "0001", 3, 60, 2}, {56, "2011", 0, 3, 3}, {90, "4688", 1, 2, 2}};
// These codes do not run in sequence, so they are listed. This table and both level tables are
// read with the index's position on board 0, so each needs as many entries as that board's count.
const char* const kShenzhenIndexCodes[] = {"9001", "9002", "9003", "9106", "9107",
                                           "9108", "9110", "9120", "9130", "9004"};
constexpr int kShanghaiIndexLevels[] = {3000, 3150, 300, 2600, 2400, 2200, 2500, 2800, 9000, 5000};
constexpr int kShenzhenIndexLevels[] = {11000, 10500, 6000, 1900, 2000, 1100, 1700, 1500, 1800, 4500};

// The code i places after first, with as many digits as first has.
std::string CountedCode(const char* first, std::size_t i) {
    // Base 10 is given to strtol so that leading zeros are not read as octal: "0001" plus 9 gives
    // "0010". The buffer holds seven digits and the terminator; the longest codes here have six.
    char code[8];
    std::snprintf(code, sizeof code, "%0*ld", static_cast<int>(std::strlen(first)),
                  std::strtol(first, nullptr, 10) + static_cast<long>(i));
    return code;
}

std::string Yymm(int year, int month) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d", year % 100, month);
    return text;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Counting months from year 0 lets n be negative or cross years: January 2009 minus 1 is 24107
// months, which gives 2008 and month 12.
void AddMonths(int& year, int& month, int n) {
    const int total = year * 12 + (month - 1) + n;
    year = total / 12;
    month = total % 12 + 1;
}

// Fills a fixed-width field: shorter text is padded, longer text is cut at width bytes, and no
// terminator is added when the text fills the field.
void CopyText(char* out, std::size_t width, const std::string& text, char pad) {
    std::memset(out, pad, width);
    std::memcpy(out, text.data(), std::min(width, text.size()));
}

}  // namespace

Universe::Universe(std::uint32_t seed, std::time_t tradeDay) : m_random(0x9E3779B97F4A7C15ull ^ seed) {
    std::tm tm{};
    localtime_r(&tradeDay, &tm);
    m_tradeYear = tm.tm_year + 1900;
    m_tradeMonth = tm.tm_mon + 1;
    // The date as one decimal number: 12 March 2009 becomes 20090312.
    m_tradeDate = m_tradeYear * 10000 + m_tradeMonth * 100 + tm.tm_mday;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    // With -1 mktime works out itself whether summer time applies at that midnight; the flag left
    // from tradeDay's hour could be wrong on a day the clocks change.
    tm.tm_isdst = -1;
    m_tradeDayStart = std::mktime(&tm);

    BuildExchanges();
    BuildSpot();
    BuildOtherFutures();
    BuildContinuous();
    // The spot, other futures and continuous contracts must fill the indexes up to kMetalsFirst
    // exactly. A catalog edit that adds or drops one would shift every later contract, so it stops
    // the construction here.
    if (m_contracts.size() != kMetalsFirst) throw std::logic_error("the catalog no longer fills the spot range");
    BuildMetals();
    BuildStocks(kShanghai);
    BuildStocks(kShenzhen);
    // The 35 metal lines from 196 end at 231, Shanghai's 1220 contracts end at 1451 and Shenzhen's
    // 1656 at 3107. A changed board count in either table shows up here.
    if (m_contracts.size() != kTermsFirst) throw std::logic_error("the stock boards no longer end before 3107");
    BuildTermFutures();
    // Needs the first indexes of both futures groups, so it cannot run before BuildTermFutures.
    LinkContinuous();
    BuildLayouts();
}

// Each call moves m_random on, so a value depends on how many draws came before it. The result is
// bits 16 to 47 of the mixed state.
std::uint32_t Universe::Next() {
    // splitmix64: the same sequence on every platform and library.
    std::uint64_t z = (m_random += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
}

// Takes whole units and returns the price in its smallest unit, both ends included: 3 to 60 with 2
// decimals has a span of 5701 and gives 300 to 6000. High must not be below low; when they are
// equal the result is low scaled.
std::int32_t Universe::RandomPrice(int low, int high, std::uint8_t decimals) {
    int scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const std::uint32_t span = static_cast<std::uint32_t>((high - low) * scale) + 1;
    return low * scale + static_cast<std::int32_t>(Next() % span);
}

void Universe::BuildExchanges() {
    for (const auto& spec : kExchanges)
        m_exchanges.push_back({spec.market, spec.shortCode, spec.name, spec.timeOffset * 3600, spec.sessions});
}

void Universe::BuildSpot() {
    for (const auto& family : catalog::SpotFamilies()) {
        // Noted before the family's first member is added, so a family is the run of members from
        // this index. BuildLayouts relies on that.
        m_spotFirst.push_back(m_contracts.size());
        int n = 0;
        for (const auto& member : family.members) {
            Instrument c;
            c.exchange = static_cast<std::int8_t>(family.exchange);
            c.market = m_exchanges[family.exchange].market;
            // Numbering starts again in each family: its first member gets the prefix and 0001,
            // the second 0002.
            c.code = std::string(family.codePrefix) + CountedCode("0001", n++);
            c.name = member.name;
            c.pinyin = member.pinyin;
            c.abbreviation = c.pinyin.substr(0, 4);
            c.decimals = family.decimals;
            c.referencePrice = RandomPrice(family.lowPrice, family.highPrice, family.decimals);
            c.sessions = m_exchanges[family.exchange].sessions;
            m_contracts.push_back(std::move(c));
        }
    }
}

// One delivery month of a futures family: everything but its prices and volume.
template <class Family>
Instrument Universe::MonthContract(const Family& family, int year, int month) const {
    // For March 2009 this is "0903": the code and name take all of it, the pinyin "903" and the
    // abbreviation only the month, "03".
    const std::string yymm = Yymm(year, month);
    Instrument c;
    c.exchange = static_cast<std::int8_t>(family.exchange);
    c.market = m_exchanges[family.exchange].market;
    c.code = std::string(family.codePrefix) + yymm;
    c.name = std::string(family.name) + yymm;
    c.pinyin = std::string(family.pinyin) + yymm.substr(1);
    c.abbreviation = std::string(family.codePrefix) + yymm.substr(2);
    // This value makes ticks carry open interest and new positions, and makes pushes use the
    // futures form with its extension.
    c.flags = '1';
    c.decimals = family.decimals;
    c.sessions = m_exchanges[family.exchange].sessions;
    return c;
}

void Universe::BuildOtherFutures() {
    for (const auto& family : catalog::OtherFutures()) {
        m_otherFirst.push_back(m_contracts.size());
        int year = m_tradeYear, month = m_tradeMonth;
        for (int i = 0; i < family.months; ++i) {
            // The month advances before its contract is made, so the front contract is for the
            // month after the trade day's: a trade day in December starts with January.
            AddMonths(year, month, 1);
            Instrument c = MonthContract(family, year, month);
            // Each later month costs one contangoStep more, plus a random 0 to 49. The price is
            // drawn before the volume, and swapping the two would change both.
            c.referencePrice = family.basePrice + family.contangoStep * i + static_cast<std::int32_t>(Next() % 50);
            c.averageVolume = static_cast<std::int32_t>(1000 + Next() % 20000);
            m_contracts.push_back(std::move(c));
        }
    }
}

void Universe::BuildContinuous() {
    // A continuous series follows the front month of its family; the families
    // with terms are built later, so their front prices come from the catalog.
    const auto add = [this](const catalog::FuturesFamily& family) {
        Instrument c;
        c.exchange = static_cast<std::int8_t>(family.exchange);
        c.market = m_exchanges[family.exchange].market;
        c.code = std::string(family.codePrefix) + "0000";
        c.name = std::string(family.name) + "连续";
        c.pinyin = std::string(family.pinyin) + "LX";
        c.abbreviation = std::string(family.codePrefix) + "00";
        c.flags = '1';
        c.decimals = family.decimals;
        // Only a provisional price: LinkContinuous replaces it with the front month's, which
        // includes that contract's random part.
        c.referencePrice = family.basePrice;
        c.sessions = m_exchanges[family.exchange].sessions;
        m_continuous.push_back(m_contracts.size());
        m_contracts.push_back(std::move(c));
    };
    // Term families come first, then the others. LinkContinuous and FamilyMonths join their lists
    // in the same order and match by position alone.
    for (const auto& family : catalog::TermFutures()) add(family);
    for (const auto& family : catalog::OtherFutures()) add(family);
}

void Universe::BuildMetals() {
    struct Kind {
        const char* letter;
        const char* prefix;  // in front of the metal's name
        const char* suffix;  // behind it
        const char* pinyin;
    };
    // In contract index order: 196 premium or discount, then three months,
    // cash, on-floor (217) and off-floor (224), seven metals each.
    const Kind kinds[] = {{"P", "", "升贴", "ST"}, {"M", "三月", "", "SY"}, {"C", "现货", "", "XH"},
                          {"F", "场内", "", "CN"}, {"O", "场外", "", "CW"}};
    const std::size_t metals = catalog::Metals().size();
    // All cash prices are drawn before any contract is made, because the premium lines come first
    // and already need them. Each lies between the catalog price and 5 % above it.
    std::vector<std::int32_t> cash(metals);
    for (std::size_t m = 0; m < metals; ++m)
        cash[m] = RandomPrice(catalog::Metals()[m].price, catalog::Metals()[m].price * 21 / 20, 2);
    // Three months over cash (a contango of 0.3 %); the floor lines quote three months.
    const auto months = [&](std::size_t m) { return cash[m] + cash[m] * 3 / 1000; };
    // Kinds form the outer loop so that each kind is one unbroken block with a line per metal, in
    // the catalog's order.
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        const Kind& kind = kinds[k];
        for (std::size_t m = 0; m < metals; ++m) {
            const auto& metal = catalog::Metals()[m];
            // Both indexes follow from the order of kinds: three months is the second block, cash
            // the third. With seven metals the first metal's are 196 + 7 = 203 and 196 + 14 = 210.
            // Moving a kind means changing these offsets too.
            const std::size_t cashIndex = kMetalsFirst + 2 * metals + m, monthsIndex = kMetalsFirst + metals + m;
            Instrument c;
            c.exchange = kLme;
            c.market = m_exchanges[kLme].market;
            c.code = std::string(metal.symbol) + kind.letter;
            c.name = std::string(kind.prefix) + metal.name + kind.suffix;
            c.pinyin = std::string(kind.pinyin) + metal.pinyin;
            c.abbreviation = c.code;
            c.flags = '1';
            switch (*kind.letter) {
            case 'P':
                // Cash minus three months, so it is negative in a contango: cash 200000 gives
                // three months 200600 and a premium of -600. The link names the two legs in the
                // same order.
                c.referencePrice = cash[m] - months(m);
                c.follows = {Relation::Kind::Spread, cashIndex, monthsIndex};
                break;
            case 'C':
                // Cash follows nothing; the other kinds all point to it, directly or as a leg of
                // the spread.
                c.referencePrice = cash[m];
                break;
            case 'O':  // off the floor a little under the ring
                // Three months of 200600 less 200600 / 2000 = 100 gives 200500.
                c.referencePrice = months(m) - months(m) / 2000;
                c.follows = {Relation::Kind::Scaled, cashIndex, 0};
                break;
            default:
                c.referencePrice = months(m);
                c.follows = {Relation::Kind::Scaled, cashIndex, 0};
            }
            c.averageVolume = static_cast<std::int32_t>(500 + Next() % 5000);
            c.sessions = m_exchanges[kLme].sessions;
            m_contracts.push_back(std::move(c));
        }
    }
}

void Universe::BuildStocks(std::uint8_t group) {
    const bool shanghai = group == kShanghai;
    const auto& specs = shanghai ? kShanghaiBoards : kShenzhenBoards;
    auto& boards = shanghai ? m_shanghai : m_shenzhen;
    const auto indexes = shanghai ? catalog::ShanghaiIndexes() : catalog::ShenzhenIndexes();
    const auto prefixes = catalog::StockPrefixes();
    const auto suffixes = catalog::StockSuffixes();
    const auto funds = catalog::FundWords();
    // Shenzhen names follow Shanghai's in the same sequence, so no name repeats.
    const std::size_t nameBase = shanghai ? 0 : kShanghaiBoards[1].count + kShanghaiBoards[2].count;
    for (std::size_t b = 0; b < 4; ++b) {
        const BoardSpec& spec = specs[b];
        // The board number is added to the group to form the market byte, and first is the table's
        // present size, so the four boards lie one after another. GroupSize depends on that.
        boards[b] = {static_cast<std::uint8_t>(group + b), m_contracts.size(), spec.count,
                     static_cast<std::uint16_t>(spec.decimals == 3 ? 1000 : 100)};
        for (std::size_t i = 0; i < spec.count; ++i) {
            Instrument c;
            c.exchange = shanghai ? kShanghaiExchange : kShenzhenExchange;
            c.market = boards[b].market;
            c.decimals = spec.decimals;
            c.sessions = StockSessions();
            // A stock's flags byte is 0: its deals are listed by minute with the book's prices.
            c.flags = 0;
            c.code = (b == 0 && !shanghai) ? kShenzhenIndexCodes[i] : CountedCode(spec.firstCode, i);
            if (b == 0) {
                c.name = indexes[i].name;
                c.pinyin = indexes[i].pinyin;
                // In thousandths, as the index headlines read them.
                c.referencePrice = (shanghai ? kShanghaiIndexLevels : kShenzhenIndexLevels)[i] * 1000 +
                                   static_cast<std::int32_t>(Next() % 100000);
            } else if (b == 3) {
                const auto& word = funds[i % funds.size()];
                // The first pass through the fund words gets the plain fund ending, the second the
                // number 2, the third 3, so a reused word still gives a new name.
                const std::size_t series = i / funds.size();
                c.name = std::string(word.name) + (series == 0 ? std::string("基金") : std::to_string(series + 1) + "号");
                c.pinyin = std::string(word.pinyin) + (series == 0 ? std::string("JJ") : std::to_string(series + 1));
                c.referencePrice = RandomPrice(spec.lowPrice, spec.highPrice, spec.decimals);
            } else {
                // Walk prefix x suffix pairs with a stride prime to their count: every name once.
                const std::size_t pairs = prefixes.size() * suffixes.size();
                // Shanghai's A shares take places 0 to 1099 and its B shares 1100 to 1149,
                // Shenzhen's 1150 to 2649 and 2650 to 2705. A pair comes up at most once only
                // while there are at least 2706 pairs and their number is no multiple of 7919.
                const std::size_t k = ((nameBase + (b == 2 ? specs[1].count : 0) + i) * 7919) % pairs;
                const auto& p = prefixes[k / suffixes.size()];
                const auto& s = suffixes[k % suffixes.size()];
                c.name = std::string(p.name) + s.name;
                c.pinyin = std::string(p.pinyin) + s.pinyin;
                if (b == 2) {
                    // The B ending replaces whatever follows the first six bytes of the name;
                    // substr counts bytes, not characters.
                    c.name = c.name.substr(0, 6) + "B";
                    c.pinyin = c.pinyin.substr(0, 3) + "B";
                }
                c.referencePrice = RandomPrice(spec.lowPrice, spec.highPrice, spec.decimals);
            }
            c.abbreviation = c.pinyin.substr(0, 4);
            c.averageVolume = static_cast<std::int32_t>(1000 + Next() % 200000);
            m_contracts.push_back(std::move(c));
        }
    }
}

void Universe::BuildTermFutures() {
    for (const auto& family : catalog::TermFutures()) {
        // Months of a family stay adjacent from this index on, which FamilyMonths and the layouts
        // rely on.
        m_termFirst.push_back(m_contracts.size());
        int year = m_tradeYear, month = m_tradeMonth;
        for (int i = 0; i < family.months; ++i) {
            AddMonths(year, month, 1);
            Instrument c = MonthContract(family, year, month);
            c.referencePrice = family.basePrice + family.contangoStep * i + static_cast<std::int32_t>(Next() % 40);
            // Volume falls by 900 with each later month, and max keeps the base at 100 from i = 89
            // on, where 80000 - 80100 would be negative. A random 0 to 999 is added.
            c.averageVolume = static_cast<std::int32_t>(std::max(100, 80000 - 900 * i) + Next() % 1000);
            c.delivery = family.delivery;
            // Works on copies, because year and month carry the loop from one delivery month to
            // the next.
            int lastYear = year, lastMonth = month;
            // The rule is the number of months before delivery. For March 2009, rule 1 gives the
            // 20th of February, 20090220, while rule 2 gives the last day of January, 20090131.
            AddMonths(lastYear, lastMonth, -family.lastTradeRule);
            const int day = family.lastTradeRule == 1 ? 20 : DaysInMonth(lastYear, lastMonth);
            char date[16];
            std::snprintf(date, sizeof date, "%04d%02d%02d", lastYear, lastMonth, day);
            c.lastTradeDate = date;
            m_contracts.push_back(std::move(c));
        }
    }
}

// A continuous series is its family's front month: the same reference, the same prices.
void Universe::LinkContinuous() {
    // The same order as in BuildContinuous: entry k here is the front month of the k-th continuous
    // series.
    std::vector<std::size_t> fronts = m_termFirst;
    fronts.insert(fronts.end(), m_otherFirst.begin(), m_otherFirst.end());
    for (std::size_t k = 0; k < m_continuous.size() && k < fronts.size(); ++k) {
        Instrument& c = m_contracts[m_continuous[k]];
        // The front contract's reference already has its random part, so copying it makes both
        // start from one price.
        c.referencePrice = m_contracts[fronts[k]].referencePrice;
        c.follows = {Relation::Kind::Scaled, fronts[k], 0};
    }
}

// Finds the family of a month contract or of its continuous series and lists its months from the
// front. In a family of 12 starting at 3107, contract 3110 gives 3107 to 3118. Spot, metal and
// stock contracts belong to no such family and give an empty list.
std::vector<std::size_t> Universe::FamilyMonths(std::size_t contract) const {
    std::vector<std::size_t> firsts = m_termFirst;
    firsts.insert(firsts.end(), m_otherFirst.begin(), m_otherFirst.end());
    std::vector<int> months;
    for (const auto& family : catalog::TermFutures()) months.push_back(family.months);
    for (const auto& family : catalog::OtherFutures()) months.push_back(family.months);
    for (std::size_t k = 0; k < firsts.size() && k < months.size(); ++k) {
        const std::size_t first = firsts[k], count = std::size_t(months[k]);
        // A continuous series lies outside its family's index range, so it is recognised by its
        // place in m_continuous.
        const bool continuous = k < m_continuous.size() && m_continuous[k] == contract;
        if (!continuous && (contract < first || contract >= first + count)) continue;
        std::vector<std::size_t> out(count);
        for (std::size_t i = 0; i < count; ++i) out[i] = first + i;
        return out;
    }
    return {};
}

void Universe::BuildLayouts() {
    const auto range = [](std::size_t first, std::size_t n) {
        std::vector<std::size_t> out(n);
        for (std::size_t i = 0; i < n; ++i) out[i] = first + i;
        return out;
    };
    const auto families = catalog::SpotFamilies();
    // Sized up front because the pages are set by number, not in order; a number that nothing sets
    // keeps an empty layout. Each spot family's layoutIndex must be below 25.
    m_layouts.resize(25);
    m_layouts[0] = {"自选版面", {m_termFirst[0], m_termFirst[1], m_spotFirst[0], m_spotFirst[0] + 1, m_termFirst[6]}};
    // The range is not checked against the family's size, so the family must have at least 12
    // months or the page would run on into the next contracts.
    m_layouts[1] = {"伦敦原油", range(m_termFirst[0], 12)};
    m_layouts[2] = {"纽约原油", range(m_termFirst[1], 12)};
    m_layouts[20] = {"新加坡燃料油", range(m_termFirst[6], 12)};
    // Each assignment replaces a whole page, so the futures for pages 15 and 16 can be appended
    // only after this loop.
    for (std::size_t f = 0; f < families.size(); ++f)
        m_layouts[families[f].layoutIndex] = {families[f].layout, range(m_spotFirst[f], families[f].members.size())};
    // The heating-oil and world-diesel pages show the futures next to the assessments.
    for (std::size_t i = 0; i < 6; ++i) m_layouts[15].contracts.push_back(m_termFirst[3] + i);
    for (std::size_t i = 0; i < 6; ++i) m_layouts[16].contracts.push_back(m_termFirst[2] + i);
}

Sessions Universe::BoardSessions(std::uint8_t market) const {
    // The high nibble decides for Shenzhen before the low one is looked at, so all its boards keep
    // stock hours.
    if ((market & 0xF0) == kShenzhen) return StockSessions();
    // The futures markets read the 0x10 block too, by the low nibble of
    // their market byte (4 and above read board 0). One board serves several
    // markets, so it carries the hours of the one that fits most of them:
    // board 0 the spot assessments (also the markets 0x04 to 0x08 and 0x15,
    // and around the Shanghai indexes' hours), boards 1 to 3 the exchanges
    // 0x01 to 0x03.
    static constexpr std::int8_t kBoardExchange[] = {kSpotCrudeExchange, kIpe, kNymex, kSingapore};
    // Market 0x15 has low nibble 5 and falls back to board 0 with the spot hours, while 0x13 is
    // board 3 and gets Singapore's.
    const std::uint8_t board = market & 0x0F;
    return m_exchanges[static_cast<std::size_t>(kBoardExchange[board < 4 ? board : 0])].sessions;
}

const std::array<StockBoard, 4>& Universe::Boards(std::uint8_t group) const {
    // Every group but Shenzhen gets Shanghai's boards, so callers that must tell a stock market
    // from others need IsStockMarket first.
    return (group & 0xF0) == kShenzhen ? m_shenzhen : m_shanghai;
}

// 09:30 to 11:30 and 13:00 to 15:00, in minutes after midnight.
Sessions Universe::StockSessions() { return {570, 690, 780, 900}; }

// The high nibble alone is not enough: London metals have 0x15 and so share Shanghai's, but board
// 5 rules them out.
bool Universe::IsStockMarket(std::uint8_t market) {
    const std::uint8_t group = market & 0xF0, board = market & 0x0F;
    return (group == kShanghai || group == kShenzhen) && board < 4;
}

std::size_t Universe::GroupSize(std::uint8_t group) const {
    const auto& boards = Boards(group);
    // Measures from the first board's start to the last one's end, which is the sum of the counts
    // as the boards adjoin: 10 + 1100 + 50 + 60 = 1220 for Shanghai.
    return boards[3].first + boards[3].count - boards[0].first;
}

CODERECORD Universe::CodeRecord(std::size_t index) const {
    // An index beyond the table throws std::out_of_range here, as in the other record methods.
    const Instrument& c = m_contracts.at(index);
    CODERECORD r;
    r.market = c.market;
    CopyText(r.code, sizeof r.code, c.code, ' ');
    r.exchange = c.exchange;
    CopyText(r.shortName, sizeof r.shortName, c.name, ' ');
    // The name field is filled in three parts: 8 bytes of name, 5 of pinyin from offset 8 and 3
    // blanks from 13. The offsets must go on adding up, or old bytes would remain between the
    // parts.
    CopyText(r.name, 8, c.name, ' ');
    CopyText(r.name + 8, 5, c.pinyin, ' ');
    CopyText(r.name + 13, 3, "", ' ');
    r.flags = c.flags;
    r.decimals = c.decimals;
    CopyText(r.abbreviation, sizeof r.abbreviation, c.abbreviation, ' ');
    r.referencePrice = c.referencePrice;
    return r;
}

MARKETCODERECORD Universe::MarketCodeRecord(std::size_t index) const {
    const Instrument& c = m_contracts.at(index);
    MARKETCODERECORD r;
    CopyText(r.name, sizeof r.name, c.name, ' ');
    r.key.market = c.market;
    CopyText(r.key.code, sizeof r.key.code, c.code, ' ');
    r.referencePrice = c.referencePrice;
    r.averageVolume = c.averageVolume;
    CopyText(r.abbreviation, sizeof r.abbreviation, c.abbreviation, ' ');
    return r;
}

EXCHANGERECORD Universe::ExchangeRecord(std::size_t index) const {
    const Exchange& e = m_exchanges.at(index);
    EXCHANGERECORD r;
    r.market = e.market;
    CopyText(r.shortCode, sizeof r.shortCode, e.shortCode, ' ');
    // Already in seconds: 8 hours for London is sent as 28800.
    r.timeOffset = e.timeOffset;
    return r;
}

SERVERBLOCKRECORD Universe::ServerBlockRecord(std::size_t index) const {
    const Instrument& c = m_contracts.at(index);
    SERVERBLOCKRECORD r;
    // Padded with zero bytes, unlike the blank-padded records. Only term futures have these two
    // texts, so other contracts give fields of zeros.
    CopyText(r.delivery, sizeof r.delivery, c.delivery, '\0');
    CopyText(r.date, sizeof r.date, c.lastTradeDate, '\0');
    return r;
}

}  // namespace qs
