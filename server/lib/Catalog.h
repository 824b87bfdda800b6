#pragma once
// The fixed name tables the simulated market is built from: the crude-oil
// edition's spot assessments and price series, the metals board, the futures
// families and the word lists stock names are made of. Pure data.

#include <cstdint>
#include <span>

namespace qs::catalog {

struct Named {
    const char* name;    // at most 8 GBK bytes
    const char* pinyin;  // at most 5 letters
};

// A spot or price-series family shown together by one custom layout.
struct SpotFamily {
    const char* layout;  // the custom layout's name
    int layoutIndex;     // its position in the layout list
    std::uint8_t exchange;
    const char* codePrefix;  // 2 letters
    std::uint8_t decimals;
    int lowPrice, highPrice;  // reference price range in whole units
    std::span<const Named> members;
};

struct FuturesFamily {
    const char* name;  // 4 GBK bytes, the month follows
    const char* pinyin;  // 2 letters, the month's last digits follow
    const char* codePrefix;
    std::uint8_t exchange;
    int months;
    std::uint8_t decimals;
    int basePrice;      // front month, in units of 10^-decimals
    int contangoStep;   // added per month further out
    const char* delivery;
    int lastTradeRule;  // months before delivery of the last trading day (0: that month)
};

struct Metal {
    const char* symbol;  // 2 letters
    const char* name;    // one or two GBK characters
    const char* pinyin;
    int price;           // whole units
};

std::span<const SpotFamily> SpotFamilies();
std::span<const FuturesFamily> TermFutures();   // with delivery terms, from contract index 3107
std::span<const FuturesFamily> OtherFutures();  // regional futures without terms, in the spot range
std::span<const Metal> Metals();
std::span<const Named> StockPrefixes();
std::span<const Named> StockSuffixes();
std::span<const Named> FundWords();
std::span<const Named> ShanghaiIndexes();  // board 0 positions as the index pages read them
std::span<const Named> ShenzhenIndexes();

}  // namespace qs::catalog
