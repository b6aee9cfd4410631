// Output sequences of older files as macros: which state becomes which step.
#include "macros/MacroVector.h"

#include "channels/DacChannelSettings.h"
#include "channels/OutputSequence.h"
#include "macros/MacroNumbers.h"

namespace
{
// The stimulator parameter and the size of its change, by state value / 2 for
// the values 2 to 27 (the even value increases, the odd one decreases).
enum EStepSize
{
    STEP_AMPLITUDE,
    STEP_ONE,
    STEP_TIME,
    STEP_FREQUENCY
};
struct SStimChange
{
    int32_t parameter;
    EStepSize size;
};
constexpr SStimChange STIM_CHANGES[14] = {
    {0, STEP_ONE},         // (values 0 and 1 are Fire and Off)
    {3, STEP_AMPLITUDE},   // 2, 3 Pulse Amplitude
    {4, STEP_AMPLITUDE},   // 4, 5 Start Amplitude
    {5, STEP_AMPLITUDE},   // 6, 7 Stop Amplitude
    {6, STEP_AMPLITUDE},   // 8, 9 Holding Potential
    {7, STEP_AMPLITUDE},   // 10, 11 Off Amplitude
    {8, STEP_ONE},         // 12, 13 Number of Steps
    {9, STEP_ONE},         // 14, 15 Number of Pulses
    {10, STEP_TIME},       // 16, 17 Step Width
    {11, STEP_TIME},       // 18, 19 Pulse Width
    {12, STEP_FREQUENCY},  // 20, 21 Pulse Frequency
    {13, STEP_TIME},       // 22, 23 Interstep Width
    {16, STEP_TIME},       // 24, 25 Repeat Delay
    {17, STEP_ONE},        // 26, 27 Repeat Count
};

constexpr uint32_t CATEGORY_RECORDING = 32;
constexpr uint32_t CATEGORY_LINE_ON = 33;
constexpr uint32_t CATEGORY_LINE_OFF = 34;
constexpr uint32_t CATEGORY_MARK = 35;
constexpr uint32_t CATEGORY_MESSAGE = 36;
constexpr uint32_t CATEGORY_WAIT_MS = 37;
constexpr uint32_t CATEGORY_WAIT_HOURS = 40;
constexpr uint32_t CATEGORY_SHOW_FILE = 41;
constexpr uint32_t CATEGORY_APPLICATION = 42;
constexpr uint32_t CATEGORY_MEDIA = 43;
constexpr uint32_t CATEGORY_COLOUR = 44;
constexpr uint32_t CATEGORY_WAIT_BETWEEN_MS = 45;
constexpr uint32_t CATEGORY_WAIT_BETWEEN_MINUTES = 47;
constexpr uint32_t CATEGORY_WAIT_FOR_EVENT = 48;
constexpr uint32_t CATEGORY_LOOP = 50;
// Event waits a sequence can name: events 1 to 4.
constexpr int32_t EVENT_WAITS = 4;
// A media step that shows the file it names.
constexpr int32_t MEDIA_NAMED_FILE = 100;

CMacroObject Template(int kind, std::vector<int32_t> ints, std::vector<float> reals = {},
                      std::vector<wxString> texts = {})
{
    CMacroObject step(kind);
    step.m_intParams = std::move(ints);
    step.m_floatParams = std::move(reals);
    step.m_stringParams = std::move(texts);
    return step;
}

void MarkFrom(CMacroObject& step, const COutputState& state)
{
    step.m_addMark = state.m_aux;
    step.m_markText = state.m_value;
}

void NoMark(CMacroObject& step)
{
    step.m_addMark = 0;
    step.m_markText.clear();
}

// v / 1000, and the other scalings of a wait, in single precision.
float Seconds(uint32_t value, double scale)
{
    return static_cast<float>(static_cast<double>(static_cast<float>(value)) * scale);
}
}   // namespace

void CMacroVector::ConvertOutputSequencesToMacros(const COutputSequence& sequence, COutputStateMap states)
{
    const float amplitudeStep = CDacChannelSettings::GetAmplitudeStep();
    const float frequencyStep = CDacChannelSettings::GetFrequencyStep();
    const float timeStep = CDacChannelSettings::GetTimeStep();

    CMacroObject wait = Template(MACRO_WAIT, {0, 0}, {0.0f, 0.0f});
    CMacroObject beginLoop = Template(MACRO_LOOP, {0, 0});
    const CMacroObject endLoop = Template(MACRO_LOOP, {1, 0});
    CMacroObject general = Template(MACRO_GENERAL, {0});
    CMacroObject digital = Template(MACRO_DIGITAL_OUTPUT, {0, 0});
    CMacroObject colour = Template(MACRO_COLOR, {0});
    CMacroObject media = Template(MACRO_MEDIA, {0}, {}, {wxString()});
    CMacroObject message = Template(MACRO_MESSAGE, {0, 0}, {}, {wxString()});
    CMacroObject application = Template(MACRO_APP, {}, {}, {wxString()});

    // Digital line changes are gathered until a wait or the end of the sequence
    // and then given as one step; after it the gathering starts afresh, so that
    // each change is made once.
    bool pending = false;
    uint32_t onMask = 0;
    uint32_t offMask = 0;
    auto appendDigital = [&] {
        digital.m_intParams = {static_cast<int32_t>(onMask), static_cast<int32_t>(offMask)};
        m_steps.push_back(digital);
        pending = false;
        onMask = 0;
        offMask = 0;
    };
    auto state = [&states](int32_t code) -> const COutputState& { return states[code]; };

    m_steps.clear();
    wait.m_intParams[0] = 7;   // Wait until Recording
    m_steps.push_back(wait);
    wait.m_intParams[0] = 0;
    m_name = sequence.m_name;
    const bool loop = sequence.m_repeat_count >= 2;
    if (loop)
    {
        beginLoop.m_intParams[1] = sequence.m_repeat_count;
        m_steps.push_back(beginLoop);
    }

    const std::vector<int32_t>& codes = sequence.m_states;
    for (size_t i = 0; i < codes.size(); ++i)
    {
        const COutputState& s = state(codes[i]);
        const uint32_t code = static_cast<uint32_t>(codes[i]);
        const uint32_t category = code / 1000;
        const uint32_t value = code % 1000;

        if (category < 32)
        {
            int32_t parameter = 0;
            int32_t operation = 0;
            float size = 0.0f;
            if (value == 1)
                parameter = 1;   // Off
            else if (value >= 2 && value <= 27)
            {
                const SStimChange& change = STIM_CHANGES[value / 2];
                parameter = change.parameter;
                operation = value % 2 == 0 ? 1 : 2;
                size = change.size == STEP_AMPLITUDE   ? amplitudeStep
                       : change.size == STEP_TIME      ? timeStep
                       : change.size == STEP_FREQUENCY ? frequencyStep
                                                       : 1.0f;
            }
            CMacroObject stimulator =
                Template(MACRO_STIMULATOR, {static_cast<int32_t>(category), parameter, operation}, {size});
            MarkFrom(stimulator, s);
            m_steps.push_back(stimulator);
            continue;
        }
        switch (category)
        {
        case CATEGORY_RECORDING:
            if (value == 0 || value == 2)
            {
                general.m_intParams[0] = value == 0 ? 1 : 6;   // Stop Recording, Resume
                MarkFrom(general, s);
                m_steps.push_back(general);
            }
            else if (value == 1 && pending)
            {
                MarkFrom(digital, s);
                appendDigital();
            }
            break;
        case CATEGORY_LINE_ON:
        case CATEGORY_LINE_OFF:
        {
            if (value > 32)
                break;
            const uint32_t lines = value == 0 ? ~0u : 1u << (value - 1);
            // Changes gathered into one step happen at once: a line turned on
            // after it was turned off is on, and one turned off after it was
            // turned on is off (the off set wins when the step runs).
            if (category == CATEGORY_LINE_ON)
            {
                onMask |= lines;
                offMask &= ~lines;
            }
            else
                offMask |= lines;
            pending = true;
            MarkFrom(digital, s);
            break;
        }
        case CATEGORY_MARK:
            general.m_intParams[0] = 7;   // Mark Record
            MarkFrom(general, s);
            m_steps.push_back(general);
            break;
        case CATEGORY_MESSAGE:
            message.m_intParams = {0, 1};   // plain text, wait until closed
            message.m_stringParams[0] = s.m_value;
            MarkFrom(message, s);
            m_steps.push_back(message);
            break;
        case CATEGORY_WAIT_MS:
        case CATEGORY_WAIT_MS + 1:
        case CATEGORY_WAIT_MS + 2:
        case CATEGORY_WAIT_HOURS:
        {
            static constexpr double SCALES[] = {0.001, 1.0, 60.0, 3600.0};
            if (pending)
                appendDigital();
            wait.m_intParams[0] = 0;
            wait.m_floatParams[0] = Seconds(value, SCALES[category - CATEGORY_WAIT_MS]);
            m_steps.push_back(wait);
            break;
        }
        case CATEGORY_SHOW_FILE:
            media.m_intParams[0] = MEDIA_NAMED_FILE;
            media.m_stringParams[0] = s.m_value;
            MarkFrom(media, s);
            m_steps.push_back(media);
            break;
        case CATEGORY_APPLICATION:
            application.m_stringParams[0] = s.m_value;
            m_steps.push_back(application);
            break;
        case CATEGORY_MEDIA:
        {
            static const wchar_t* const PATTERNS[] = {L"*.tiff", L"*.bmp", L"*.gif", L"*.png", L"*.jpg"};
            media.m_intParams[0] = value < 984 ? MEDIA_NAMED_FILE : 0;
            media.m_stringParams[0] = value >= 995 ? wxString(PATTERNS[value - 995]) : s.m_value;
            NoMark(media);
            m_steps.push_back(media);
            break;
        }
        case CATEGORY_COLOUR:
            colour.m_intParams[0] = static_cast<int32_t>(value);
            NoMark(colour);
            m_steps.push_back(colour);
            break;
        case CATEGORY_WAIT_BETWEEN_MS:
        case CATEGORY_WAIT_BETWEEN_MS + 1:
        case CATEGORY_WAIT_BETWEEN_MINUTES:
        {
            static constexpr double SCALES[] = {0.001, 1.0, 60.0};
            if (pending)
                appendDigital();
            wait.m_intParams[0] = 1;
            wait.m_floatParams[0] = 0.0f;
            wait.m_floatParams[1] = Seconds(value, SCALES[category - CATEGORY_WAIT_BETWEEN_MS]);
            m_steps.push_back(wait);
            break;
        }
        case CATEGORY_WAIT_FOR_EVENT:
        {
            // The state's index is its event, counted from 0 ("Wait for Event 1"
            // is index 0); the step counts events from 1, as the Events page does.
            // A code the table lacks names no event (its step waits for none).
            if (s.m_index < 0 || s.m_index >= EVENT_WAITS)
                break;
            wait.m_intParams[0] = 2;
            wait.m_intParams[1] = s.IsValid() ? s.m_index + 1 : 0;
            wait.m_floatParams = {0.0f, 0.0f};
            if (i + 1 < codes.size())
            {
                const uint32_t next = static_cast<uint32_t>(codes[i + 1]);
                if (next / 1000 == CATEGORY_WAIT_FOR_EVENT && next % 1000 >= 100)
                {
                    wait.m_floatParams[1] = ParseMacroStepDuration(state(codes[i + 1]).m_value);
                    ++i;
                }
            }
            m_steps.push_back(wait);
            break;
        }
        case CATEGORY_LOOP:
            if (value == 999)
                m_steps.push_back(endLoop);
            else
            {
                beginLoop.m_intParams[1] = static_cast<int32_t>(value);
                m_steps.push_back(beginLoop);
            }
            break;
        default:
            break;   // 49 (gaze messages) and every later category make no step
        }
    }
    if (pending)
        appendDigital();
    if (loop)
        m_steps.push_back(endLoop);
}
