#pragma once
// The points of a pressure fall and the three relaxation time constants fitted to
// them: Weiss (P = a e^(b t)), logistic (P = a e^(b t) + c) and Glantz (dP/dt against
// P on a straight line), each -1 / b.
#include <vector>

class CRelaxationFit
{
public:
    // Time constants of fits that fail or give no finite constant.
    static constexpr double NOT_FITTED = -1.0;

    void Add(double time, double pressure, double slope)
    {
        m_times.push_back(time);
        m_pressures.push_back(pressure);
        m_slopes.push_back(slope);
    }
    size_t GetCount() const { return m_times.size(); }

    // Weiss and logistic from (time, pressure), Glantz from (pressure, slope); each
    // NOT_FITTED when its fit fails (fewer than two points, a pressure not above 0
    // under the logarithm, no spread) or its constant would not be a finite number.
    void Fit(double& weiss, double& logistic, double& glantz) const;

private:
    std::vector<double> m_times, m_pressures, m_slopes;
};
