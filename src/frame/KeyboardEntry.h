#pragma once
// Keyboard entry of the main frame: the few characters typed into any pane,
// how Enter reads them (typed text, or a contract a quote table prepared),
// and what Enter, Esc, Home, End and the function keys open from the active
// page. The decisions are pure: given the active page's descriptor, the
// frame's current descriptor and the contract tables they say which page to
// show, so they are tested without a window. The frame only carries them out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/PageRecords.h"
#include "platform/Types.h"
#include "session/ContractTables.h"

// What a key asks the frame to do.
struct EntryOutcome {
    enum Action {
        kNothing,
        kShow,             // make `param` the current descriptor and show it
        kHandToPage,       // the active page changes its contract to `param`'s key
        kToggleStockMode,  // F9: the stock mode flips, no page is shown
        kShowChooser,      // make `param` the current descriptor and show the chooser `chooser`
    };
    Action action = kNothing;
    PAGEPARAM param;
    PAGEPARAM chooser;
};

// The frame state a decision reads besides the tables.
struct EntryContext {
    PAGEPARAM active;   // the active page's descriptor; all zero without a page
    PAGEPARAM current;  // the frame's current descriptor
    int period = 0;     // the terminal's analysis period, 0 tick .. 10 monthly
    CONTRACTKEY chosen{0, {0, 0, 0, 0, 0, 0}};  // the active chooser's choice
};

// One line of a code list split at its tab.
struct CodeListChoice {
    std::string entry;  // the text Enter reads, or the 4-byte contract index for mode 2
    int mode = 0;
};

class CKeyboardEntry {
public:
    static constexpr std::size_t kMaxBytes = 6;
    // Entry modes: how Enter reads the entry.
    static constexpr int kModeTyped = 0;
    static constexpr int kModeCode = 1;      // a stock quote table's code
    static constexpr int kModeIndex = 2;     // a contract index: the futures chart
    static constexpr int kModeKLine = 3;     // a contract index and a list kind: the futures K-line
    static constexpr int kListStocks = 1;
    static constexpr int kListFutures = 2;
    static constexpr int kMacdIndicator = 1;       // MACD's number among the indicators
    static constexpr int kStartIndicator = 13;     // the indicator new K-line pages start with
    static constexpr int kMaxPeriod = 10;

    // ---- the entry ----
    const std::string& Text() const { return text_; }
    int Mode() const { return mode_; }
    // Appends a typed byte. A double-byte character goes in whole or not at
    // all: its lead byte only when both fit, its trail byte only after an
    // accepted lead. False when the byte was not taken.
    bool Append(unsigned char c);
    // Drops the last character (both bytes of a double-byte one); false when empty.
    bool DropLast();
    // A lead byte is in and its trail byte still to come.
    bool Pending() const { return inCharacter_; }
    void Clear();
    // Text a quote table prepares for Enter: modes 0 and 1 cut to 6 bytes on a
    // character boundary with trailing blanks removed; modes 2 and 3 carry a
    // contract index in binary and are kept as given.
    void SetText(const std::string& text, int mode);

    // ---- switches ----
    bool StockMode() const { return stockMode_ != 0; }
    void SetStockMode(bool on);
    void ToggleStockMode() { SetStockMode(!StockMode()); }
    int ListKind() const { return listKind_; }
    bool ShowListWhileTyping() const { return showList_; }
    void ToggleShowList() { showList_ = !showList_; }
    int Period() const { return period_; }
    void SetPeriod(int period);
    int IndicatorNumber() const { return indicator_; }
    void SetIndicatorNumber(int number) { indicator_ = number; }

    // ---- decisions (pure) ----
    // Enter with this entry, mode and list kind.
    EntryOutcome Enter(const EntryContext& context, const CContractTables& tables) const;
    // A key other than Enter.
    static EntryOutcome Key(platform::UINT vk, const EntryContext& context, const CContractTables& tables);
    // A code-list line chosen: what the entry becomes before Enter.
    static CodeListChoice ChooseLine(const std::string& line, int listKind, bool stockMode,
                                     const CContractTables& tables);
    // Whether Enter after a code-list choice goes to the active page (which
    // hands it on) rather than straight to the frame.
    static bool EnterGoesToPage(std::int32_t activeKind);

private:
    std::string text_;
    int mode_ = kModeTyped;
    bool dropTrail_ = false;  // the lead byte before was refused, so is its trail
    bool inCharacter_ = false;  // the last byte taken was a lead byte
    int stockMode_ = 0;
    int listKind_ = kListFutures;
    bool showList_ = true;
    int period_ = 0;
    int indicator_ = kStartIndicator;
};

// Pure lookups the decisions share, exposed for tests and the benchmark.
namespace keyentry {
// Stock processing of a typed or prepared entry.
EntryOutcome StockEntry(std::string_view entry, const EntryContext& context, const CContractTables& tables);
// Futures processing of a typed entry.
EntryOutcome FuturesEntry(std::string_view entry, const EntryContext& context, const CContractTables& tables);
// The leading decimal digits of a text as a number ("01" is 1, "7x" is 7).
int LeadingNumber(std::string_view text);
// Enter with an empty entry on the chooser: the page the current descriptor
// names with the chosen contract, or the chooser's next step.
EntryOutcome ChooserChoice(const EntryContext& context);
}  // namespace keyentry
