/*
 * Finds the threshold as the crossing of two fitted lines. One of the two segment methods has to
 * run first: it turns bounds in x into the first and last row of each segment. Calculate then fits
 * the rows between those indices, including any whose own x lies outside the bounds, and passes
 * the crossing on through at_x to UpdateHrAtThreshold.
 */
#include "analysis/MetabolicThreshold.h"

#include "analysis/CurveFit.h"

#include <algorithm>
#include <cmath>

void CMetabolicThreshold::SetDefaultSegments(const SRows& rows, double minRelVo2, double maxRelVo2)
{
    const int N = rows.Count();
    // First = N with last = -1 marks an empty segment: any row found then replaces both, and no
    // row lies between them.
    pre_first = post_first = N;
    pre_last = post_last = -1;
    // The lower bounds start at the maximum and the upper ones at 0, so that the first rows of a
    // zone pull them into place.
    cursor[0] = cursor[2] = static_cast<float>(maxRelVo2);
    cursor[1] = cursor[3] = 0.0f;
    for (int i = 0; i < N; ++i)
    {
        const int z = i < static_cast<int>(rows.zone.size()) ? rows.zone[static_cast<size_t>(i)] : -1;
        const double x = rows.x[static_cast<size_t>(i)];
        auto take = [&](int& first, int& last, float& lo, float& hi) {
            if (first == N)
                first = i;
            last = i;
            if (x < lo)
                lo = static_cast<float>(x);
            if (x > hi)
                hi = static_cast<float>(x);
        };
        // Zone indices count from 0, so 1 is Zone2 and 3 is Zone4.
        if (z == 1)
            take(pre_first, pre_last, cursor[0], cursor[1]);
        else if (z == 3)
            take(post_first, post_last, cursor[2], cursor[3]);
    }
    // A difference of 3 spans four rows, the least that Calculate accepts for the first segment.
    if (pre_first != N && pre_last != -1 && post_first != N && post_last != -1 && pre_last - pre_first >= 3 &&
        post_last - post_first >= 3)
        return;

    // With a range of 10 to 60 the step is 10, and the segments run from 20 to 30 and from 48 to
    // 58.
    const float step = static_cast<float>((maxRelVo2 - minRelVo2) / 5.0);
    const double lo = minRelVo2;
    cursor[0] = static_cast<float>(lo + step);
    cursor[1] = static_cast<float>(lo + 2.0 * step);
    cursor[2] = static_cast<float>(lo + 3.8 * step);
    cursor[3] = static_cast<float>(lo + 4.8 * step);
    for (int i = 0; i < N; ++i)
    {
        const double x = rows.x[static_cast<size_t>(i)];
        if (cursor[0] < x && x < cursor[1])
        {
            pre_first = std::min(pre_first, i);
            pre_last = std::max(pre_last, i);
        }
        if (cursor[2] < x && x < cursor[3])
        {
            post_first = std::min(post_first, i);
            post_last = std::max(post_last, i);
        }
    }
    // Last resort by row position: with 40 rows the first segment becomes rows 0 to 10 and the
    // second rows 30 to 39. A segment still empty gives a negative difference and lands here too.
    if (pre_last - pre_first < 3)
    {
        pre_first = 0;
        pre_last = N / 4;
    }
    if (post_last - post_first < 3)
    {
        post_last = N - 1;
        post_first = 3 * N / 4;
    }
}

void CMetabolicThreshold::SetSegmentsFromBounds(const SRows& rows, float pre1, float pre2, float post1, float post2)
{
    const int N = rows.Count();
    cursor = {pre1, pre2, post1, post2};
    pre_first = post_first = N;
    pre_last = post_last = -1;
    for (int i = 0; i < N; ++i)
    {
        // Narrowed to float like the bounds, so that a row lying exactly on a bound counts. As a
        // float 23.1 is slightly larger than as a double, and a lower bound of 23.1 would
        // otherwise shut out its own row.
        const float x = static_cast<float>(rows.x[static_cast<size_t>(i)]);
        if (pre1 <= x && x <= pre2)
        {
            pre_first = std::min(pre_first, i);
            pre_last = std::max(pre_last, i);
        }
        if (post1 <= x && x <= post2)
        {
            post_first = std::min(post_first, i);
            post_last = std::max(post_last, i);
        }
    }
}

bool CMetabolicThreshold::Calculate(const SRows& rows)
{
    at_x = 0.0;
    at_row = -1;
    std::vector<double> px, py, qx, qy;
    for (int i = 0; i < rows.Count(); ++i)
    {
        const double x = rows.x[static_cast<size_t>(i)], y = rows.y[static_cast<size_t>(i)];
        if (pre_first <= i && i <= pre_last)
        {
            px.push_back(x);
            py.push_back(y);
        }
        if (post_first <= i && i <= post_last)
        {
            qx.push_back(x);
            qy.push_back(y);
        }
    }
    if (px.size() < 4)
    {
        hr_at_at = -1;
        return false;
    }
    CCurveFit fit;
    double r = 0.0, sse = 0.0;
    std::vector<double> pre, post;
    // Degree 0 of the result is the intercept and entry 1 the slope. A failed fit leaves that
    // line's members at their former values.
    const bool preOk = fit.Fit(0, px, py, r, sse, pre) == 0 && pre.size() >= 2;
    const bool postOk = fit.Fit(0, qx, qy, r, sse, post) == 0 && post.size() >= 2;
    if (preOk)
    {
        pre_intercept = pre[0];
        pre_slope = pre[1];
    }
    if (postOk)
    {
        post_intercept = post[0];
        post_slope = post[1];
    }
    // Parallel lines (or a line that could not be fitted) do not cross: no threshold.
    if (preOk && postOk && pre_slope != post_slope)
    {
        // Setting both lines equal gives x. For 1 + 0.8x and -11 + 1.2x it is -12 / -0.4 = 30,
        // where both lines reach 25.
        const double x = (post_intercept - pre_intercept) / (pre_slope - post_slope);
        at_x = std::isfinite(x) ? x : 0.0;
    }
    UpdateHrAtThreshold(rows);
    // True means that both lines were fitted, not that they cross: parallel lines return true with
    // at_x at 0.
    return preOk && postOk;
}

void CMetabolicThreshold::UpdateHrAtThreshold(const SRows& rows)
{
    hr_at_at = -1;
    // Written as a negation so that a NaN is turned away along with 0 and negative values.
    if (!(at_x > 0.0))
        return;
    at_row = -1;
    // Takes the first row in row order that reaches the threshold, not the nearest one. When no
    // row does, row and heart rate both stay -1.
    for (int i = 0; i < rows.Count(); ++i)
        if (rows.x[static_cast<size_t>(i)] >= at_x)
        {
            at_row = i;
            const double h = i < static_cast<int>(rows.hr.size()) ? rows.hr[static_cast<size_t>(i)] : 0.0;
            hr_at_at = std::isfinite(h) ? static_cast<int>(std::trunc(h)) : -1;
            break;
        }
}
