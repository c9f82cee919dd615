// The one result shape: a value or its reason, never both, and a reason only
// where the code says Failure(...).

#include "platform/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

// kind defaults to None, which is the value ReasonOf gives for a success.
enum class TWhy { None, Missing, Short };

struct TTestReason {
    TWhy kind = TWhy::None;
    int got = 0;
};

// Odd inputs fail with the input kept in got. Even inputs return their half through the implicit
// conversion from int. Example: 7 fails with got 7, and 8 gives 4.
TResult<int, TTestReason> Half(int n)
{
    if (n % 2 != 0)
        return Failure(TTestReason{TWhy::Short, n});
    return n / 2;
}

TResult<void, TTestReason> Check(bool good)
{
    if (!good)
        return Failure(TTestReason{TWhy::Missing, 0});
    // Empty braces are the success of a result without a value.
    return {};
}

} // namespace

TEST(Result, HoldsTheValueOrTheReason)
{
    const auto half = Half(8);
    ASSERT_TRUE(half.Ok());
    EXPECT_TRUE(static_cast<bool>(half));
    EXPECT_EQ(half.Value(), 4);
    EXPECT_EQ(*half, 4);

    const auto odd = Half(7);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.Reason().kind, TWhy::Short);
    EXPECT_EQ(odd.Reason().got, 7);
}

TEST(Result, WithoutAValueIsSuccessOrReason)
{
    EXPECT_TRUE(Check(true).Ok());
    const auto failed = Check(false);
    ASSERT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Reason().kind, TWhy::Missing);
}

TEST(Result, ReasonOfGivesTheNoneReasonOnSuccess)
{
    // For a success, ReasonOf returns a reason whose kind is None, so callers can read a reason
    // without checking Ok first.
    EXPECT_EQ(ReasonOf(Half(2)).kind, TWhy::None);
    EXPECT_EQ(ReasonOf(Half(3)).kind, TWhy::Short);
    EXPECT_EQ(ReasonOf(Check(true)).kind, TWhy::None);
    EXPECT_EQ(ReasonOf(Check(false)).kind, TWhy::Missing);
}

TEST(Result, ValueAndReasonOfTheSameTypeStayApart)
{
    // With the same type on both sides, only the Failure wrapper marks a string as the reason; a
    // plain string becomes the value.
    const TResult<std::string, std::string> good = std::string("value");
    const TResult<std::string, std::string> bad = Failure(std::string("why"));
    EXPECT_TRUE(good.Ok());
    EXPECT_EQ(good.Value(), "value");
    EXPECT_FALSE(bad.Ok());
    EXPECT_EQ(bad.Reason(), "why");
    // A reason never turns into a failure by itself.
    static_assert(!std::is_convertible_v<TTestReason, TResult<int, TTestReason>>);
}

TEST(Result, MovesAValueOut)
{
    TResult<std::unique_ptr<int>, TTestReason> owned = std::make_unique<int>(5);
    // Value on an rvalue result moves the owned pointer out, which a move-only type needs.
    const std::unique_ptr<int> taken = std::move(owned).Value();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 5);
}
