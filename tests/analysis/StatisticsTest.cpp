/*
 * Tests TCustomStatistiCalc::ComputeStatistic, which chooses a statistic by the Stat index of a
 * TDBCalcParm and computes it over the value series in Args. stat() builds that definition and
 * adds a second series only for the indices that StatArgCount says take two. The cases fix what
 * each index yields on a known sample, on degenerate input, on Null, text and date values, and on
 * large values close together.
 */
#include "analysis/FunctionCalc.h"

#include <gtest/gtest.h>

namespace {

std::vector<Variant> numbers(std::initializer_list<double> values)
{
    // Each value becomes a Double variant.
    std::vector<Variant> out;
    for (double v : values)
        out.emplace_back(v);
    return out;
}

class StatisticsFixture : public ::testing::Test {
protected:
    TCustomStatistiCalc calc;

    Variant stat(int index, std::vector<Variant> x, std::vector<Variant> y = {})
    {
        TDBCalcParm parm;
        // The index is cut to 8 bits, so 200 arrives unchanged.
        parm.Stat = quint8(index);
        parm.Args.push_back(std::move(x));
        if (TCustomStatistiCalc::StatArgCount(index) == 2)
            parm.Args.push_back(std::move(y));
        return calc.ComputeStatistic(parm);
    }
};

TEST_F(StatisticsFixture, SampleValuesOfOneSeries)
{
    // The mean is 5, and the deviations -3,-1,-1,-1,0,0,2,4 have squares summing to 32.
    const auto sample = numbers({2, 4, 4, 4, 5, 5, 7, 9});
    struct Expect {
        int index;
        double value;
    };
    // Skewness: sum of cubed standard scores 5.25 times 8 / (7 * 6).
    // Kurtosis: sum of fourth powers 22.25 times 72 / 210, less 3 * 49 / 30.
    const Expect expected[] = {
        {1, 1.0}, {2, 8}, {5, 22.25 * 72 / 210 - 4.9}, {6, 32}, {7, 2}, {8, 9}, {9, 5}, {11, 1.5},
        {12, 1}, {14, 2}, {16, 201600}, {17, 40}, {18, 4},
        {10, 8 / (1.0 / 2 + 3.0 / 4 + 2.0 / 5 + 1.0 / 7 + 1.0 / 9)},
    };
    // On this sample: 2 counts 8, 17 sums 40, 9 gives the mean 5, 8 the maximum 9 and 14 the
    // minimum 2. 16 is the product 201600, 6 the 32 of squared deviations, 18 gives 32/8 = 4 and 7
    // its root 2. 11 is the mean absolute deviation 12/8, and 12 the mean of neighbour differences
    // 2,0,0,1,0,2,2, which is 7/7.
    for (const Expect& e : expected)
        EXPECT_NEAR(stat(e.index, sample).toDouble(), e.value, 1e-12) << e.index;
    // The count stays an Integer, while the sum of Double values is a Double.
    EXPECT_EQ(stat(2, sample).type(), TVarType::Integer);
    EXPECT_EQ(stat(17, sample).type(), TVarType::Double);
}

TEST_F(StatisticsFixture, MeansOfSmallSeries)
{
    // 2*3*4 = 24. The root of 2*8 = 16 is 4, and 2 / (1 + 1/3) = 1.5.
    EXPECT_DOUBLE_EQ(stat(16, numbers({2, 3, 4})).toDouble(), 24);
    EXPECT_DOUBLE_EQ(stat(13, numbers({2, 8})).toDouble(), 4);
    EXPECT_DOUBLE_EQ(stat(10, numbers({1, 3})).toDouble(), 1.5);
    EXPECT_EQ(stat(12, numbers({7})).toDouble(), 0); // one value: no neighbours
    // A zero is skipped by the harmonic mean (its step divides by zero).
    EXPECT_DOUBLE_EQ(stat(10, numbers({0, 2})).toDouble(), 4);
}

TEST_F(StatisticsFixture, TwoSeries)
{
    const auto x = numbers({1, 2, 3});
    const auto y = numbers({2, 4, 6});
    // x deviates by -1,0,1 and y by -2,0,2, so the products sum to 4 and 4/3 follows. The
    // correlation is 1 and the slope 2, and reversing y gives -1.
    EXPECT_DOUBLE_EQ(stat(4, x, y).toDouble(), 4.0 / 3);
    EXPECT_DOUBLE_EQ(stat(3, x, y).toDouble(), 1);
    EXPECT_DOUBLE_EQ(stat(15, x, y).toDouble(), 2);
    EXPECT_DOUBLE_EQ(stat(3, x, numbers({6, 4, 2})).toDouble(), -1);
    // A pair whose value is no number is skipped as a whole.
    auto yText = y;
    yText[1] = Variant(QStringLiteral("n/a"));
    // Dropping (5, "n/a") leaves (1,2) and (3,6), whose slope is 4/2 = 2.
    EXPECT_DOUBLE_EQ(stat(15, numbers({1, 5, 3}), yText).toDouble(), 2);
}

TEST_F(StatisticsFixture, LargeValuesCloseTogetherKeepTheirDigits)
{
    const auto big = numbers({100000001, 100000002, 100000003});
    // Around 1e8 the spread of 1 must survive, so the expected values are those of 1, 2, 3.
    EXPECT_NEAR(stat(18, big).toDouble(), 2.0 / 3, 1e-12);
    EXPECT_NEAR(stat(7, big).toDouble(), std::sqrt(2.0 / 3), 1e-12);
    EXPECT_NEAR(stat(6, big).toDouble(), 2, 1e-9);
    EXPECT_NEAR(stat(3, big, numbers({1e9 + 2, 1e9 + 4, 1e9 + 6})).toDouble(), 1, 1e-12);
    EXPECT_NEAR(stat(15, big, numbers({1e9 + 2, 1e9 + 4, 1e9 + 6})).toDouble(), 2, 1e-9);
    const auto far = numbers({1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 10});
    // Shifting every value by 1e9 must not change the shape statistics.
    EXPECT_NEAR(stat(1, far).toDouble(), stat(1, numbers({1, 2, 3, 10})).toDouble(), 1e-9);
    EXPECT_NEAR(stat(5, far).toDouble(), stat(5, numbers({1, 2, 3, 10})).toDouble(), 1e-9);
}

TEST_F(StatisticsFixture, DegenerateSeriesGiveZero)
{
    const auto same = numbers({3, 3, 3, 3});
    // No spread gives a standard deviation of 0.
    EXPECT_EQ(stat(7, same).toDouble(), 0);
    EXPECT_EQ(stat(1, same).toDouble(), 0); // each standardised step divides by zero
    EXPECT_DOUBLE_EQ(stat(5, same).toDouble(), -3.0 * 9 / 2); // only the correction term is left
    EXPECT_EQ(stat(1, numbers({1, 2})).toDouble(), 0);    // skewness needs three values
    EXPECT_EQ(stat(5, numbers({1, 2, 4})).toDouble(), 0); // kurtosis needs four
    EXPECT_EQ(stat(3, numbers({1, 1}), numbers({1, 2})).toDouble(), 0);
    // 2 times 8 with the sign is -16, whose root is not real.
    EXPECT_EQ(stat(13, numbers({-2, 8})).toDouble(), 0); // no real root of -16
    // Indices without a statistic give an Integer 0.
    for (int index : {0, 19, 200}) {
        const Variant r = stat(index, numbers({1, 2}));
        EXPECT_EQ(r.type(), TVarType::Integer) << index;
        EXPECT_EQ(r.toInt(), 0) << index;
    }
    // An empty series sums to 0, and its mean is an Integer.
    EXPECT_EQ(stat(17, {}).toInt(), 0);
    EXPECT_EQ(stat(9, {}).type(), TVarType::Integer);
}

TEST_F(StatisticsFixture, NullTextsAndDateTimesFollowTheValueRules)
{
    std::vector<Variant> withText = numbers({1, 2});
    withText.emplace_back(QStringLiteral("abc"));
    withText.emplace_back(QStringLiteral("4"));
    // 1 + 2 + 4 = 7, and the maximum is 4.
    EXPECT_DOUBLE_EQ(stat(17, withText).toDouble(), 7); // "abc" is skipped, "4" is a number
    EXPECT_DOUBLE_EQ(stat(8, withText).toDouble(), 4);

    std::vector<Variant> withNull = numbers({1, 2});
    withNull.push_back(Variant::Null());
    // A Null makes these results Null, yet the count includes it and gives 3.
    for (int index : {17, 9, 18, 7, 6, 8, 14})
        EXPECT_TRUE(stat(index, withNull).isNull()) << index;
    EXPECT_EQ(stat(2, withNull).toInt(), 3);

    const std::vector<Variant> dates{Variant::fromDateTime(45000.0), Variant::fromDateTime(45002.0)};
    const Variant mean = stat(9, dates);
    // The mean of two dates stays a date, halfway between them.
    EXPECT_EQ(mean.type(), TVarType::Date);
    EXPECT_DOUBLE_EQ(mean.toDouble(), 45001.0);
    EXPECT_EQ(stat(13, dates).type(), TVarType::Date);
    EXPECT_EQ(stat(8, dates).toDouble(), 45002.0);
    EXPECT_EQ(stat(2, dates).toInt(), 2);

    std::vector<Variant> ints{Variant(2), Variant(3)};
    // Integers sum to an Integer, and 2*3 gives 6.
    EXPECT_EQ(stat(17, ints).type(), TVarType::Integer);
    EXPECT_EQ(stat(16, ints).toInt(), 6);
}

TEST(StatisticArguments, CountsAndCaptions)
{
    // Indices 3, 4 and 15 take two series, index 0 none, and all others one.
    for (int i = 0; i <= 18; ++i)
        EXPECT_EQ(TCustomStatistiCalc::StatArgCount(i), i == 0 ? 0 : (i == 3 || i == 4 || i == 15) ? 2 : 1) << i;
    // There are 19 captions, one for each index 0 to 18.
    EXPECT_EQ(TCustomStatistiCalc::StatisticCaptions().size(), 19);
    EXPECT_EQ(TCustomStatistiCalc::StatisticCaptions()[18], QStringLiteral("VARIANZA"));
}

} // namespace
