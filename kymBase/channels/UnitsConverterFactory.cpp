/*
 * Maps a mode's converter code to a newly built units converter and to the bandwidth figures that
 * go with it. The switch picks the class, and the bandwidth helper fills in the band fields, so a
 * case that does not call it leaves the struct's defaults: no bandwidth and a fraction of 1.0. The
 * three mode parameters change meaning from case to case, so read them together with the
 * constructor they are passed to. A code without a case of its own gets the base converter.
 */
#include "channels/UnitsConverterFactory.h"

#include "channels/UnitsConverterFilters.h"
#include "channels/UnitsConverterOximetry.h"

namespace
{
template <class T, class... Args>
std::unique_ptr<CKymHardwareChUnitsConverter> Make(Args&&... args)
{
    return std::make_unique<T>(std::forward<Args>(args)...);
}
} // namespace

CUnitsConverterChoice CreateUnitsConverter(const CChannelMode& mode, float slope, float offset, float rate,
                                           float outputRate)
{
    CUnitsConverterChoice choice;
    const int p1 = mode.m_parameter1;
    const int p2 = mode.m_parameter2;
    const int p3 = mode.m_parameter3;
    // Bandwidth H in hertz; the fraction G defaults to H / (2 x rate).
    auto bandwidth = [&](double h) {
        // Overwrites the fraction on every call, so a case that needs another value must set it
        // afterwards. With h = 40 and rate = 1000 the fraction is 0.02.
        choice.m_hasBandwidth = true;
        choice.m_bandwidth = h;
        choice.m_fraction = h / (2.0 * rate);
    };
    auto base = [&] { return Make<CKymHardwareChUnitsConverter>(slope, offset); };

    switch (mode.m_converterCode)
    {
    case 3:
    case 7:
        choice.m_converter = base();
        bandwidth(p2);
        // Five times the default fraction, while m_bandwidth stays at p2: p2 = 40 at rate 1000
        // gives 0.1.
        choice.m_fraction = 5.0 * p2 / (2.0 * rate);
        break;
    case 101:
        choice.m_converter = p1 > 0 ? Make<CKymHardwareFilterCh>(slope, offset, rate, p1, p3) : base();
        bandwidth(p2);
        break;
    case 4:
        choice.m_converter = p1 <= 0 ? base() : Make<CKymHardwareFilterCh>(slope, offset, rate, p1, p3);
        bandwidth(p2);
        break;
    case 114:
        // For the biquad p3 is the priming argument, but for the FIR it selects the notch (3) or
        // the dropout hold (4).
        if (p1 <= 0)
            choice.m_converter = base();
        else if (p1 > 500)
            choice.m_converter = Make<CKymHardwareFIRFilterCh>(slope, offset, rate, p1, p3);
        else
            choice.m_converter = Make<CKymHardwareFilterCh>(slope, offset, rate, p1, p3);
        bandwidth(p2);
        break;
    case 100:
        // A zero p3 also skips the bandwidth, so the channel's filter stays as it is.
        if (p3 != 0)
        {
            choice.m_converter = Make<CKymHardwareTemperatureCh>(slope, offset, p3);
            // Here p2 counts tenths of a hertz; 5 means 0.5 Hz.
            bandwidth(p2 / 10.0);
        }
        else
            choice.m_converter = base();
        break;
    case 102: choice.m_converter = Make<CKymHardwareGSRCh>(slope, offset); bandwidth(p2 / 10.0); break;
    case 103: choice.m_converter = Make<CKymHardwareLeadOffCh>(slope, offset, rate); break;
    case 104: choice.m_converter = Make<CKymHardwareBioTempCh>(slope, offset); bandwidth(p2 / 10.0); break;
    case 105: choice.m_converter = Make<CKymHardwareMVBIO_OhmCh>(slope, offset); bandwidth(p2 / 10.0); break;
    case 106: choice.m_converter = Make<CKymHardwareOVBIOCh>(slope, offset); bandwidth(p2 / 10.0); break;
    case 107: choice.m_converter = Make<CKymHardwareRespCh>(slope, offset); bandwidth(p2 / 10.0); break;
    case 108: choice.m_converter = Make<CKymHardwareZVBIOCh>(slope, offset); bandwidth(p2 / 10.0); break;
    case 109: choice.m_converter = Make<CKymHardware55xDoutCh>(slope, offset); break;
    case 111: choice.m_converter = Make<CKymHardwareDerivativeCh>(slope, offset); bandwidth(p2 / 10.0); break;
    case 115: choice.m_converter = Make<CKymHardwarePelkoLeadOffCh>(slope, offset); break;
    case 116: choice.m_converter = Make<CKymHardwarePelkoLeadOffPosNegCh>(slope, offset); break;
    case 117: choice.m_converter = Make<CKymHardwareSPO2Ch>(slope, offset, rate); break;
    case 118:
        choice.m_converter = Make<CKymHardwareClampDataCh>(slope, offset, mode.m_top, mode.m_bottom);
        break;
    case 119: choice.m_converter = Make<CKymHardwareTalloRespCh>(slope, offset); bandwidth(p2 / 10.0); break;
    // Here p2 switches the harmonic notch on, so it must not be used as a bandwidth.
    case 120: choice.m_converter = Make<CKymHardwareNotchFilterCh>(slope, offset, rate, p1, p2); break;
    case 122: choice.m_converter = Make<CKymHardwareMU5SPO2Ch>(slope, offset, rate); break;
    case 123: choice.m_converter = Make<CKymHardwareGSR756Ch>(slope, offset); bandwidth(p2 / 10.0); break;
    case 124: choice.m_converter = Make<CKymHardwareAudioBeep>(slope, offset); break;
    case 125:
        choice.m_converter = Make<CKymHardwareMu5PulseCh>(slope, offset, rate);
        // The output samples in 230 ms: 230 of them at an output rate of 1000.
        choice.m_settlingCount = TruncToInt32(outputRate * 230.0 / 1000.0);
        if (choice.m_settlingCount < 0)
            choice.m_settlingCount = 0;
        bandwidth(p2 / 10.0);
        break;
    case 126:
        choice.m_converter = Make<CKymHardwareChMU5NIVO>(slope, offset, rate, p1, p3);
        bandwidth(p2);
        // Has to follow bandwidth(), which would replace it with p2 / (2 x rate).
        choice.m_fraction = 0.25;
        break;
    default: choice.m_converter = base(); break;
    }
    return choice;
}
