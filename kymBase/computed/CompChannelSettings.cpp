/*
 * Parameter number n, counted from 1, maps to m_parameters[n - 1], so GetParameter(4) reads the
 * last element and number 0 reads none.
 */
#include "computed/CompChannelSettings.h"

CCompChannelSettings::CCompChannelSettings() = default;
CCompChannelSettings::~CCompChannelSettings() = default;

double CCompChannelSettings::GetParameter(int n) const
{
    if (n < 1 || n > PARAMETER_COUNT)
        return 0.0;
    return m_parameters[n - 1];
}

void CCompChannelSettings::SetParameter(int n, double value)
{
    if (n < 1 || n > PARAMETER_COUNT)
        return;
    m_parameters[n - 1] = value;
}
