/*
 * Turns a computed channel's definition into the function object that calculates it, and gives the
 * base class its neutral defaults. BuildOnlineFunction first adjusts the definition in place, then
 * classifies its type and sub-type, builds the object directly or asks the function families in
 * turn, and finally hands it the context. IsOnlineFunctionAvailable uses the same classification
 * without building anything. Success is told by the code and not by the pointer, since a function
 * no family builds is replaced by one that yields zeros.
 */
#include "computed/KymOnlineGenericFn.h"

#include "analysis/CompChannelSettings.h"
#include "computed/KymOnlineMOBD_ECGData.h"
#include "computed/KymOnlineRawData.h"
#include "computed/OnlineFunctionFamilies.h"

#include <typeinfo>

CKymOnlineGenericFn::~CKymOnlineGenericFn() = default;

float CKymOnlineGenericFn::Calculate(const float* /*frame*/)
{
    return 0.0f;
}

float CKymOnlineGenericFn::CalculateValue(float /*value*/)
{
    return 0.0f;
}

int32_t CKymOnlineGenericFn::CalculateBlock(const CSampleStore& input, CSampleStore& output)
{
    // Input and output may be the same store; the block is then already in place and the copy is
    // skipped.
    if (&input != &output)
        output = input;
    return vgf::RESULT_OK;
}

void CKymOnlineGenericFn::SetContext(void* context)
{
    m_context = context;
}

void CKymOnlineGenericFn::TakeDisplayRange(int32_t, double, double) {}

// typeid on a polymorphic object gives its dynamic type, so a derived class answers true without
// overriding this.
bool CKymOnlineGenericFn::YieldsWhileRecording() const
{
    // Every function of its own yields its samples; the generic one yields zeros.
    return typeid(*this) != typeid(CKymOnlineGenericFn);
}

std::span<const float> CKymOnlineGenericFn::FinishBlock(int64_t& seen)
{
    // Set even though nothing is returned, so that the caller does not read an old count.
    seen = 0;
    return {};
}

// Level places the centre and width gives the full distance between the thresholds, both in
// percent of the range. For a range of 0 to 200, level 50 and width 10 give 110 and 90. With top
// below bottom the range is negative and the first value becomes the smaller one.
CDisplayedThresholds ThresholdsInRange(double top, double bottom, double level, double width)
{
    const double range = top - bottom;
    const double centre = bottom + range * level / 100.0;
    const double half = range * width / 100.0 * 0.5;
    return {centre + half, centre - half};
}

namespace
{
// What the factory table gives a type and sub-type.
enum class EEntry
{
    Raw,       // type 0: built here
    Beats,     // type 11, sub-type 8: the adaptive beat detector
    Generic,   // the table names the generic function: it is the function
    Family,    // built by a function family (OnlineFunctionFamilies.h), if it has it yet
};

bool In(int32_t value, std::initializer_list<int32_t> values)
{
    for (int32_t v : values)
        if (v == value)
            return true;
    return false;
}

EEntry Classify(int32_t type, int32_t sub)
{
    switch (type)
    {
    case 0:
        return EEntry::Raw;
    case 1:
        return In(sub, {0, 1, 2, 3, 4, 5, 9, 10, 13, 14, 15, 16}) ? EEntry::Family : EEntry::Generic;
    case 4:
        return In(sub, {5, 6}) ? EEntry::Generic : EEntry::Family;
    case 9:
    case 10:
    case 23:
        return EEntry::Generic;
    case 11:
        if (sub == 8)
            return EEntry::Beats;
        // There is no lower bound, so negative sub-types also go to the families, as with type 21;
        // types 12, 14 and 25 start at 0 instead.
        return sub <= 4 || sub == 9 ? EEntry::Family : EEntry::Generic;
    case 12:
        return (sub >= 0 && sub <= 16) ? EEntry::Family : EEntry::Generic;
    case 14:
        return (sub >= 0 && sub <= 6) ? EEntry::Family : EEntry::Generic;
    case 17:
        return sub >= 5 ? EEntry::Family : EEntry::Generic;
    case 21:
        return sub <= 2 ? EEntry::Family : EEntry::Generic;
    case 24:
        return sub == 0 || sub == 2 ? EEntry::Family : EEntry::Generic;
    case 25:
        return (sub >= 0 && sub <= 4) ? EEntry::Family : EEntry::Generic;
    case 2: case 3: case 5: case 6: case 7: case 8: case 13: case 15: case 16:
    case 18: case 19: case 20: case 22: case 100: case 101: case 102: case 103:
        return EEntry::Family;
    // An unknown type is no error: it gets the generic function with RESULT_OK and counts as
    // available.
    default:
        return EEntry::Generic;
    }
}

// Band edges of the EEG band filters and powers (type 12): upper, lower.
struct CBand
{
    // One row serves two sub-types, the filter and the power of the same band; no number occurs
    // twice in the two columns, so the first match is the only one.
    int32_t filterSub;
    int32_t powerSub;
    double upper;
    double lowerFilter;
    double lowerPower;
};
// The two lower edges differ only in the row of sub-types 3 and 10. Its filter edge is a float
// widened to double and therefore slightly above 0.1.
constexpr CBand EEG_BANDS[] = {
    {0, 7, 12.0, 8.0, 8.0},
    {1, 8, 40.0, 12.0, 12.0},
    {2, 9, 7.0, 4.0, 4.0},
    {3, 10, 3.0, static_cast<double>(0.1f), 1.0},
    {4, 11, 15.0, 12.0, 12.0},
    {5, 12, 18.0, 15.0, 15.0},
    {6, 13, 40.0, 18.0, 18.0},
    {14, 15, 100.0, 30.0, 30.0},
};

bool IsEegPower(int32_t sub)
{
    for (const CBand& band : EEG_BANDS)
        if (sub == band.powerSub)
            return true;
    return false;
}

// The changes the factory makes to the channel's definition copy before building.
void PrepareDefinition(CCompChannelSettings& d)
{
    // The changes remain in the caller's definition; preparing it a second time alters nothing
    // more.
    const int32_t type = d.m_functionType;
    const int32_t sub = d.m_functionOption;
    // The sub-types listed are those of type 1 that Classify gives to a family, so a change to one
    // list concerns the other.
    if (type == 1 && In(sub, {0, 1, 2, 3, 4, 5, 9, 10, 13, 14, 15, 16}) && d.m_sourceUnits[1] == nullptr)
    {
        // No trigger channel of its own: the measured signal is its own trigger.
        d.m_sourceUnits[1] = d.m_sourceUnits[0];
        // The channel is replaced together with the units, even if a trigger channel number was
        // set without units.
        d.m_sourceChannels[1] = d.m_sourceChannels[0];
    }
    else if (type == 7 && sub >= 2)
    {
        d.m_parameters[2] = 0.0;
        d.m_parameters[3] = 0.0;
    }
    else if (type == 12)
    {
        d.m_parameters[2] = 51.0;
        // The edges go straight into parameters 0 and 1. Sub-type 3 gets 3.0 and about 0.1 and
        // keeps 51 in parameter 2, while sub-type 10 gets 3.0 and 1.0 and has it set to 1.
        // Sub-type 16 is not in the table and keeps its own edges.
        if (GetEegBandEdges(sub, d.m_parameters[0], d.m_parameters[1]) && IsEegPower(sub))
            d.m_parameters[2] = 1.0;
    }
    else if (type == 16 && d.m_extraParameters.size() < 3)
        d.m_extraParameters = {1.0, 0.5, 0.0};
}
} // namespace

// Leaves both outputs untouched when it returns false; PrepareDefinition relies on this because it
// passes the definition's own parameters.
bool GetEegBandEdges(int32_t subType, double& upper, double& lower)
{
    for (const CBand& band : EEG_BANDS)
        if (subType == band.filterSub || subType == band.powerSub)
        {
            upper = band.upper;
            lower = subType == band.filterSub ? band.lowerFilter : band.lowerPower;
            return true;
        }
    return false;
}

namespace
{
// Has to ask the same families as BuildFromFamilies, otherwise availability and construction would
// disagree.
bool FamilyProvides(int32_t type, int32_t sub)
{
    return ProvidesSecondFunction(type, sub) || ProvidesSensorFunction(type, sub) ||
           ProvidesExpressionFunction(type, sub) || ProvidesSignalFunction(type, sub);
}

// The second family goes first: for function type 4 it claims only the spirometers
// its extra parameters choose, and the sensor family takes the rest.
std::unique_ptr<CKymOnlineGenericFn> BuildFromFamilies(CCompChannelSettings& definition)
{
    if (auto function = BuildSecondFunction(definition))
        return function;
    if (auto function = BuildSensorFunction(definition))
        return function;
    if (auto function = BuildExpressionFunction(definition))
        return function;
    // The last family's answer is passed on as it is, so null here means that none of the four
    // built the function.
    return BuildSignalFunction(definition);
}
} // namespace

bool IsOnlineFunctionAvailable(int32_t functionType, int32_t subType)
{
    return Classify(functionType, subType) != EEntry::Family || FamilyProvides(functionType, subType);
}

std::unique_ptr<CKymOnlineGenericFn> BuildOnlineFunction(CCompChannelSettings& definition, void* context,
                                                         int32_t& code)
{
    code = vgf::RESULT_OK;
    // Done before anything is built, so that the constructors receive the adjusted definition. It
    // leaves the type and sub-type as they are.
    PrepareDefinition(definition);
    const int32_t type = definition.m_functionType;
    // Types 100 and 101 show a result of the first and second online calculation record.
    if (type == 100 || type == 101)
    {
        const size_t needed = type == 100 ? 1u : 2u;
        // With a single record type 100 can be built but type 101 cannot. This is the only path
        // that returns null.
        if (!definition.m_contextCalcData || definition.m_contextCalcData->size() < needed)
        {
            code = vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
            return nullptr;
        }
    }
    std::unique_ptr<CKymOnlineGenericFn> function;
    switch (Classify(type, definition.m_functionOption))
    {
    case EEntry::Raw:
        function = std::make_unique<CKymOnlineRawData>(definition);
        break;
    case EEntry::Beats:
        function = std::make_unique<CKymOnlineMOBD_ECGData>(definition);
        break;
    case EEntry::Family:
        function = BuildFromFamilies(definition);
        if (!function)
        {
            // The error code comes with a usable object that yields zeros, so a caller that tests
            // only the pointer misses the failure.
            code = vgf::ERR_COMPUTED_FUNCTION_NOT_AVAILABLE;
            function = std::make_unique<CKymOnlineGenericFn>(definition);
        }
        break;
    case EEntry::Generic:
        function = std::make_unique<CKymOnlineGenericFn>(definition);
        break;
    }
    // The context arrives after construction, so a constructor cannot use it through m_context.
    function->SetContext(context);
    return function;
}
