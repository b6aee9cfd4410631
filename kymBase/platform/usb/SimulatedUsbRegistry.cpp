#include "platform/usb/SimulatedUsbRegistry.h"

#include "foundation/DiagnosticLog.h"
#include "platform/usb/SimulatedBioAmpRecorder.h"
#include "platform/usb/SimulatedClassicRecorder.h"
#include "platform/usb/SimulatedGasAnalyserRecorder.h"
#include "platform/usb/SimulatedKym551Recorder.h"
#include "platform/usb/SimulatedKym55xRecorder.h"
#include "platform/usb/SimulatedKym769Recorder.h"
#include "platform/usb/SimulatedKym9xxRecorder.h"
#include "platform/usb/SimulatedLetterRecorder.h"
#include "platform/usb/SimulatedLns366Recorder.h"
#include "platform/usb/SimulatedMu5Recorder.h"
#include "platform/usb/SimulatedOju966Recorder.h"
#include "platform/usb/SimulatedQv366jRecorder.h"
#include "platform/usb/SimulatedQvNibpSensor.h"
#include "platform/usb/SimulatedTestBench.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// A small non-negative number of an option; fallback when it is not one.
int SmallNumber(const std::string& text, int fallback)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return fallback;
    return std::atoi(text.c_str());
}

bool ManualClock(const SimulatedRecorderSpec& spec)
{
    const auto it = spec.options.find("clock");
    return it != spec.options.end() && it->second == "manual";
}

std::string SerialOf(const SimulatedRecorderSpec& spec)
{
    const auto serial = spec.options.find("serial");
    if (serial != spec.options.end() && !serial->second.empty())
        return serial->second;
    const auto firmware = spec.options.find("firmware");
    return CSimulatedUsbRegistry::DefaultSerial(
        spec.position, SmallNumber(firmware == spec.options.end() ? std::string() : firmware->second, 5));
}

// A family's recorder as make builds it from the entry, on the clock the entry
// asks for (make may refuse the entry with null).
template <class Make>
CSimulatedUsbRegistry::Factory OnClock(Make make)
{
    return [make](const SimulatedRecorderSpec& spec) -> std::shared_ptr<CSimulatedUsbRecorder> {
        std::shared_ptr<CSimulatedUsbRecorder> recorder = make(spec);
        if (!recorder)
            return recorder;
        recorder->SetManualClock(ManualClock(spec));
        // blocks=refuse: every bulk block the host sends fails (stimulator tables among them).
        if (const auto blocks = spec.options.find("blocks"); blocks != spec.options.end() && blocks->second == "refuse")
            recorder->FailNextBulkWrites(std::numeric_limits<int>::max());
        const auto inputs = spec.options.find("inputs");
        if (inputs != spec.options.end() && !recorder->SetTestInputs(inputs->second))
            WriteDiagnosticLog(wxString::Format("%s: inputs=%s does not apply to %s\n", SIMULATED_USB_VARIABLE,
                                                wxString::FromUTF8(inputs->second), wxString::FromUTF8(spec.family)));
        return recorder;
    };
}

// A recorder whose constructor takes the family, the given arguments and the serial.
template <class Recorder, class... Args>
CSimulatedUsbRegistry::Factory Plain(Args... args)
{
    return OnClock([args...](const SimulatedRecorderSpec& spec) {
        return std::make_shared<Recorder>(spec.family, args..., SerialOf(spec));
    });
}

// A family of several models: the entry's model=N (or the default) chooses
// one; a code outside the family makes no recorder.
template <class Recorder>
CSimulatedUsbRegistry::Factory ModelFactory(int defaultModel, int (*channelsOf)(int))
{
    return OnClock([defaultModel, channelsOf](const SimulatedRecorderSpec& spec) -> std::shared_ptr<Recorder> {
        const auto model = spec.options.find("model");
        const int code = SmallNumber(model == spec.options.end() ? std::string() : model->second, defaultModel);
        if (channelsOf(code) == 0)
        {
            WriteDiagnosticLog(wxString::Format("%s: no model %d of %s\n", SIMULATED_USB_VARIABLE, code,
                                                wxString::FromUTF8(spec.family)));
            return nullptr;
        }
        return std::make_shared<Recorder>(spec.family, code, SerialOf(spec));
    });
}

CSimulatedUsbRegistry::Factory Mu5Factory(uint16_t productId)
{
    return OnClock([productId](const SimulatedRecorderSpec& spec) {
        const auto firmware = spec.options.find("firmware");
        const int usbFirmware = SmallNumber(firmware == spec.options.end() ? std::string() : firmware->second, 19);
        return std::make_shared<CSimulatedMu5Recorder>(spec.family, productId, SerialOf(spec),
                                                       std::min(usbFirmware, 255));
    });
}

// A number of an option, read in the C locale whatever the program's; false
// for any other text.
bool OptionNumber(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// The calibration cylinder's gas of calgas=O2/CO2: O2 0 to 100 %, CO2 0 to 10 %.
bool CylinderGas(const std::string& text, double& o2, double& co2)
{
    const size_t slash = text.find('/');
    return slash != std::string::npos && OptionNumber(text.substr(0, slash), o2) &&
           OptionNumber(text.substr(slash + 1), co2) && o2 >= 0.0 && o2 <= 100.0 && co2 >= 0.0 && co2 <= 10.0;
}

// The gas analysers: timescale=N runs the exercise protocol N times faster,
// sample=mouth|chamber says where the analyser samples, calgas=O2/CO2 what the
// calibration cylinder holds (checked by Parse).
CSimulatedUsbRegistry::Factory GasAnalyserFactory(uint16_t productId)
{
    return OnClock([productId](const SimulatedRecorderSpec& spec) {
        auto recorder = std::make_shared<CSimulatedGasAnalyserRecorder>(spec.family, productId, SerialOf(spec));
        CSimulatedBreathing::SOptions options;
        double o2 = CSimulatedGasAnalyserRecorder::DEFAULT_CAL_O2;
        double co2 = CSimulatedGasAnalyserRecorder::DEFAULT_CAL_CO2;
        for (const auto& [key, value] : spec.options)
            if (key == "timescale")
                OptionNumber(value, options.time_scale);
            else if (key == "sample")
                options.chamber = value == "chamber";
            else if (key == "calgas" && !CylinderGas(value, o2, co2))
            {
                o2 = CSimulatedGasAnalyserRecorder::DEFAULT_CAL_O2;
                co2 = CSimulatedGasAnalyserRecorder::DEFAULT_CAL_CO2;
            }
        recorder->SetBreathing(options);
        recorder->SetCalibrationGas(static_cast<float>(o2), static_cast<float>(co2));
        return recorder;
    });
}

// Whether a gas analyser's option has a value it can use; `why` says what it needs.
bool GasOptionValue(const std::string& key, const std::string& value, std::string& why)
{
    if (key == "timescale")
    {
        double scale = 0.0;
        why = "timescale must be a number from 0.1 to 100, not \"" + value + "\"";
        return OptionNumber(value, scale) && scale >= 0.1 && scale <= 100.0;
    }
    if (key == "sample")
    {
        why = "sample must be mouth or chamber, not \"" + value + "\"";
        return value == "mouth" || value == "chamber";
    }
    double o2 = 0.0;
    double co2 = 0.0;
    why = "calgas must be O2/CO2 in percent (O2 0 to 100, CO2 0 to 10), not \"" + value + "\"";
    return CylinderGas(value, o2, co2);
}

} // namespace

CSimulatedUsbRegistry::CSimulatedUsbRegistry()
{
    m_families["kym366"] = Plain<CSimulatedClassicRecorder>(CSimulatedClassicRecorder::PRODUCT_KYM366);
    m_families["kym366p"] = Plain<CSimulatedClassicRecorder>(CSimulatedClassicRecorder::PRODUCT_KYM366P);
    m_families["qv366j"] = Plain<CSimulatedQv366jRecorder>();
    m_families["kym551"] = Plain<CSimulatedKym551Recorder>();
    m_families["kym769"] = ModelFactory<CSimulatedKym769Recorder>(7, &CSimulatedKym769Recorder::ChannelsOf);
    m_families["kym9xx"] = ModelFactory<CSimulatedKym9xxRecorder>(12, &CSimulatedKym9xxRecorder::InputsOf);
    m_families["kym331"] = Plain<CSimulatedLetterRecorder>(CSimulatedLetterRecorder::EModel::Kym331);
    m_families["kym539"] = Plain<CSimulatedLetterRecorder>(CSimulatedLetterRecorder::EModel::Kym539);
    m_families["kym339"] = Plain<CSimulatedLetterRecorder>(CSimulatedLetterRecorder::EModel::Kym339);
    m_families["oju966"] = Plain<CSimulatedOju966Recorder>(CSimulatedOju966Recorder::EModel::Oju966);
    m_families["oju969"] = Plain<CSimulatedOju966Recorder>(CSimulatedOju966Recorder::EModel::Oju969);
    m_families["po2366"] = Plain<CSimulatedOju966Recorder>(CSimulatedOju966Recorder::EModel::Po2366);
    for (const std::string& name : CSimulatedBioAmpRecorder::FamilyNames())
        m_families[name] = OnClock([](const SimulatedRecorderSpec& spec) {
            CSimulatedBioAmpRecorder::Variant variant{};
            CSimulatedBioAmpRecorder::VariantOf(spec.family, variant);
            return std::make_shared<CSimulatedBioAmpRecorder>(spec.family, variant, SerialOf(spec));
        });
    m_families["kym556"] = Plain<CSimulatedKym55xRecorder>(CSimulatedKym55xRecorder::PRODUCT_556);
    m_families["kym553"] = Plain<CSimulatedKym55xRecorder>(CSimulatedKym55xRecorder::PRODUCT_SU171);
    m_families["lns366"] = Plain<CSimulatedLns366Recorder>();
    m_families["ju366"] = GasAnalyserFactory(CSimulatedGasAnalyserRecorder::PRODUCT_JU366);
    m_families["ju566"] = GasAnalyserFactory(CSimulatedGasAnalyserRecorder::PRODUCT_JU566);
    m_families["mu5"] = Mu5Factory(CSimulatedMu5Recorder::PRODUCT_MU_NIVO);
    m_families["mu5su2"] = Mu5Factory(CSimulatedMu5Recorder::PRODUCT_SU2);
    m_families["mu5su2t"] = Mu5Factory(CSimulatedMu5Recorder::PRODUCT_SU2T);
    m_families["mu5dfu"] = Mu5Factory(CSimulatedMu5Recorder::PRODUCT_DFU_MU_NIVO);
    m_families["qvnibp"] = OnClock([](const SimulatedRecorderSpec& spec) {
        const auto polls = spec.options.find("polls");
        auto sensor = std::make_shared<CSimulatedQvNibpSensor>(
            spec.family, SerialOf(spec),
            polls == spec.options.end() ? CSimulatedQvNibpSensor::DEFAULT_POLLS
                                        : SmallNumber(polls->second, CSimulatedQvNibpSensor::DEFAULT_POLLS));
        const auto fault = spec.options.find("fault");
        if (fault != spec.options.end() && fault->second == "refuse")
            sensor->SetFault(CSimulatedQvNibpSensor::EFault::RefuseStart);
        else if (fault != spec.options.end() && fault->second == "silent")
            sensor->SetFault(CSimulatedQvNibpSensor::EFault::Silent);
        return sensor;
    });
}

CSimulatedUsbRegistry& CSimulatedUsbRegistry::Instance()
{
    static CSimulatedUsbRegistry registry;
    return registry;
}

void CSimulatedUsbRegistry::RegisterFamily(const std::string& name, Factory factory)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_families[name] = std::move(factory);
}

bool CSimulatedUsbRegistry::HasFamily(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_families.count(name) != 0;
}

std::string CSimulatedUsbRegistry::DefaultSerial(size_t position, int firmware)
{
    char text[32];
    std::snprintf(text, sizeof text, "2020B60N%03uF%d", static_cast<unsigned>((position + 1) % 1000), firmware);
    return text;
}

std::vector<SimulatedRecorderSpec> CSimulatedUsbRegistry::Parse(const std::string& text,
                                                                std::vector<std::string>* problems) const
{
    std::vector<SimulatedRecorderSpec> specs;
    auto problem = [problems](const std::string& what) {
        if (problems)
            problems->push_back(what);
    };
    if (text.size() > MAX_TEXT)
    {
        problem("text longer than " + std::to_string(MAX_TEXT) + " characters");
        return specs;
    }
    for (const std::string& rawEntry : Split(text, ';'))
    {
        const std::string entry = Trim(rawEntry);
        if (entry.empty())
            continue;
        const size_t colon = entry.find(':');
        SimulatedRecorderSpec spec;
        spec.family = Trim(entry.substr(0, colon));
        if (!HasFamily(spec.family))
        {
            problem("unknown family \"" + spec.family + "\"");
            continue;
        }
        if (colon != std::string::npos)
        {
            for (const std::string& rawOption : Split(entry.substr(colon + 1), ','))
            {
                const std::string option = Trim(rawOption);
                if (option.empty())
                    continue;
                const size_t equals = option.find('=');
                const std::string key = Trim(option.substr(0, equals));
                const std::string value = equals == std::string::npos ? std::string() : Trim(option.substr(equals + 1));
                const bool gasOption = key == "timescale" || key == "sample" || key == "calgas";
                std::string why;
                if (key != "serial" && key != "firmware" && key != "clock" && key != "model" && key != "inputs" &&
                    key != "polls" && key != "fault" && key != "blocks" && !gasOption)
                    problem("unknown option \"" + key + "\" of " + spec.family);
                else if (gasOption && !GasOptionValue(key, value, why))
                    problem(why);
                else if (key == "blocks" && value != "refuse")
                    problem("blocks can only be refuse, not \"" + value + "\"");
                else if (key == "fault" && value != "refuse" && value != "silent")
                    problem("fault must be refuse or silent, not \"" + value + "\"");
                else if (key == "clock" && value != "real" && value != "manual")
                    problem("clock must be real or manual, not \"" + value + "\"");
                else if (key == "inputs" && !CSimulatedTestBench().SetFromOption(value))
                    problem("inputs must be follow, signal, grounded or cable, not \"" + value + "\"");
                else
                    spec.options[key] = value;
            }
        }
        if (specs.size() == MAX_RECORDERS)
        {
            problem("more than " + std::to_string(MAX_RECORDERS) + " recorders");
            break;
        }
        spec.position = specs.size();
        specs.push_back(std::move(spec));
    }
    return specs;
}

std::shared_ptr<CSimulatedUsbBackend> CSimulatedUsbRegistry::BackendFor(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_backend && text == m_text)
            return m_backend;
    }
    std::vector<std::string> problems;
    const auto specs = Parse(text, &problems);
    for (const auto& what : problems)
        WriteDiagnosticLog(wxString::Format("%s: %s\n", SIMULATED_USB_VARIABLE, wxString::FromUTF8(what)));

    auto backend = std::make_shared<CSimulatedUsbBackend>();
    for (const auto& spec : specs)
    {
        Factory factory;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            factory = m_families[spec.family];
        }
        if (factory)
            backend->Plug(factory(spec));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Two callers may have built one at once; the first one stored wins.
    if (m_backend && text == m_text)
        return m_backend;
    m_text = text;
    m_backend = backend;
    return m_backend;
}

void CSimulatedUsbRegistry::ForgetBackend()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text.clear();
    m_backend.reset();
}

std::shared_ptr<CSimulatedUsbBackend> CSimulatedUsbRegistry::CurrentBackend()
{
    const char* value = std::getenv(SIMULATED_USB_VARIABLE);
    if (!value || Trim(value).empty())
        return nullptr;
    return BackendFor(value);
}
