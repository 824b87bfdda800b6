#include <gtest/gtest.h>

#include "Options.h"
#include "PriceModel.h"

namespace {

const qs::Universe& TheUniverse() {
    static const qs::Universe universe(3, *qs::ParseClock("2026-12-18T10:30:00"));
    return universe;
}

}  // namespace

TEST(PriceModel, MovesOnlyInsideSessionsAndRepeatsForTheSeed) {
    const auto& u = TheUniverse();
    const std::time_t start = *qs::ParseClock("2026-12-18T11:30:00");  // stocks pause at 11:30
    qs::PriceModel a(u, 5, start), b(u, 5, start);
    a.AdvanceTo(start + 90 * 60);  // the whole midday break
    b.AdvanceTo(start + 90 * 60);
    const std::size_t stock = u.Boards(0x10)[1].first;
    const std::size_t lme = qs::Universe::kMetalsFirst;  // LME opens at 16:00
    EXPECT_EQ(a.At(stock).last, u.Contracts()[stock].referencePrice);
    EXPECT_EQ(a.At(lme).last, u.Contracts()[lme].referencePrice);
    EXPECT_EQ(a.At(stock).volume, 0);
    bool anyMoved = false;
    for (std::size_t i = 0; i < a.Size(); ++i) {
        EXPECT_EQ(a.At(i).last, b.At(i).last) << i;
        anyMoved = anyMoved || a.At(i).last != u.Contracts()[i].referencePrice;
    }
    EXPECT_TRUE(anyMoved) << "the spot and Brent sessions run at that hour";
    a.AdvanceTo(start + 3 * 3600);  // into the afternoon session
    EXPECT_GT(a.At(stock).volume, 0);
    EXPECT_GE(a.At(stock).high, a.At(stock).last);
    EXPECT_LE(a.At(stock).low, a.At(stock).last);
    EXPECT_GT(a.At(stock).last, 0);
}
