#include "metabolic/Protocol.h"

#include "foundation/CFormat.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/MemberLines.h"

#include <wx/intl.h>

#include <memory>

const char* const PROTOCOL_LIST_END = "End_of_Protocols_Created";

namespace
{
const char* const BEGIN_PROTOCOL = "BEGIN_INDIVIDUAL_METABOLIC_PROTOCOL";
const char* const END_PROTOCOL = "END_INDIVIDUAL_METABOLIC_PROTOCOL";
const char* const BEGIN_STAGES = "BEGIN_PROTOCOL_STAGES";
const char* const END_STAGES = "END_PROTOCOL_STAGES";
const char* const KEY_NAME = "METABOLIC_PROTOCOL_NAME";
const char* const KEY_PRESTART = "PRESTART_MESSAGE";
const char* const KEY_BASELINE = "BASELINE";
const char* const KEY_TYPE = "METABOLIC_TYPE";
const char* const KEY_EQUIPMENT = "METABOLIC_EQUIPMENT";
const char* const KEY_UNITS = "TREADMILL_SPEED_UNITS";
const char* const KEY_RECOVERY = "RECOVERY_SPEED";

wxString Trimmed(const wxString& text)
{
    wxString copy(text);
    return copy.Trim(true).Trim(false);
}

// Line breaks of a message travel as "~" on its one line.
wxString MessageToLine(const wxString& text)
{
    wxString line(text);
    line.Replace(wxS("\r\n"), wxS("~"));
    line.Replace(wxS("\n"), wxS("~"));
    line.Replace(wxS("\r"), wxS("~"));
    return line;
}

wxString LineToMessage(const wxString& text)
{
    wxString message(text);
    message.Replace(wxS("~"), wxS("\n"));
    return message;
}

// The text after the n-th "^" of the line, whole: a name or message keeps a "^" of its own.
wxString RestAfterSeparator(const wxString& line, int n)
{
    size_t pos = 0;
    for (int i = 0; i < n; ++i)
    {
        pos = line.find('^', pos);
        if (pos == wxString::npos)
            return wxString();
        ++pos;
    }
    return line.substr(pos);
}

// One protocol block, line by line. In strict mode every value that does not
// parse is an error; otherwise it is passed over, as the tolerant reader of a
// single block does.
class CProtocolBlockParser
{
public:
    enum EStep
    {
        MORE,
        DONE,
        LIST_END,
        FAILED
    };

    CProtocolBlockParser(CMetabolicProtocol& protocol, bool strict) : m_protocol(protocol), m_strict(strict) {}

    EStep Line(const wxString& line, wxString& error)
    {
        const wxString whole = Trimmed(line);
        if (whole == PROTOCOL_LIST_END)
            return LIST_END;
        const bool ended = whole == END_PROTOCOL;
        const wxString key = Trimmed(LineKey(line, wxS("^")));
        const std::vector<wxString> fields = SplitFields(line, '^');
        if (whole == END_STAGES)
        {
            m_in_stages = false;
            return MORE;
        }
        if (m_in_stages && !ended)
        {
            ProtocolStage stage;
            if (stage.FromLine(line))
            {
                if (m_protocol.m_stages.size() >= CMetabolicProtocol::MAX_STAGES)
                    return Fail(error, wxString::Format("more than %zu stages", CMetabolicProtocol::MAX_STAGES));
                m_protocol.m_stages.push_back(stage);
            }
            else if (m_strict && !whole.empty())
                return Fail(error, wxS("the stage \"") + line + wxS("\" is not four numbers"));
            return MORE;
        }
        if (m_in_header && !ended)
        {
            if (key == KEY_BASELINE && fields.size() > 1)
            {
                int32_t seconds = 0;
                if (ParseMemberInt(fields[1], seconds) && seconds >= 0)
                    m_protocol.m_baseline = seconds;
                else if (m_strict)
                    return Fail(error, wxS("the baseline \"") + fields[1] + wxS("\" is not a number of seconds"));
                m_protocol.m_baseline_message = LineToMessage(RestAfterSeparator(line, 2));
                return MORE;
            }
            if (whole == BEGIN_STAGES)
            {
                m_in_stages = true;
                m_in_header = false;
                return MORE;
            }
        }
        const wxString value = fields.size() > 1 ? fields[1] : wxString();
        if (key == KEY_NAME)
        {
            m_protocol.m_name = Trimmed(RestAfterSeparator(line, 1));
            m_in_header = true;
        }
        else if (key == KEY_TYPE)
        {
            int32_t type = 0;
            const bool number = ParseMemberInt(value, type);
            if (!number && m_strict)
                return Fail(error, wxS("the type \"") + value + wxS("\" is not a number"));
            m_protocol.m_type = number && type == 1 ? 1 : 0;
        }
        else if (key == KEY_EQUIPMENT || key == KEY_UNITS)
        {
            const bool equipment = key == KEY_EQUIPMENT;
            const int32_t highest = equipment ? CMetabolicProtocol::BIKE_WITH_CADENCE : 1;
            int32_t code = 0;
            if (ParseMemberInt(value, code) && code >= 0 && code <= highest)
                (equipment ? m_protocol.m_equipment : m_protocol.m_speed_units) = code;
            else if (m_strict)
                return Fail(error, wxString::Format("the %s \"", equipment ? "equipment" : "speed unit") + value +
                                       wxString::Format("\" is not a code from 0 to %d", highest));
        }
        else if (key == KEY_RECOVERY)
        {
            double recovery = 0.0;
            if (ParseMemberDouble(value, recovery))
                m_protocol.m_recovery = recovery;
            else if (m_strict)
                return Fail(error, wxS("the recovery \"") + value + wxS("\" is not a number"));
        }
        else if (key == KEY_PRESTART)
            m_protocol.m_prestart_message = LineToMessage(RestAfterSeparator(line, 1));
        return ended ? DONE : MORE;
    }

private:
    static EStep Fail(wxString& error, const wxString& what)
    {
        error = what;
        return FAILED;
    }

    CMetabolicProtocol& m_protocol;
    const bool m_strict;
    bool m_in_header = false;
    bool m_in_stages = false;
};

struct ParametricRow
{
    int equipment, startLoad, increment;
    float stageLength;
    int rest, workStages, warmUpLoad;
    float warmUpLength;
};

const ParametricRow PARAMETRIC_PROTOCOLS[] = {
    {2, 50, 50, 3.0f, 60, 5, 0, 0.0f},       {2, 25, 25, 3.0f, 60, 5, 0, 0.0f},
    {2, 50, 50, 2.0f, 30, 5, 0, 0.0f},       {2, 25, 25, 2.0f, 30, 5, 0, 0.0f},
    {1, 25, 25, 1.0f, 0, 20, 0, 0.0f},       {1, 100, 20, 3.0f, 0, 17, 80, 2.0f},
    {1, 110, 20, 4.0f, 0, 20, 100, 2.0f},    {1, 120, 20, 3.0f, 0, 20, 100, 2.0f},
    {1, 125, 25, 3.0f, 0, 20, 100, 2.0f},    {1, 150, 25, 3.0f, 0, 20, 130, 2.0f},
    {1, 100, 5, 0.25f, 0, 60, 80, 2.0f},     {1, 140, 5, 0.25f, 0, 60, 100, 2.0f},
    {1, 150, 5, 0.25f, 0, 60, 130, 2.0f},    {1, 120, 5, 0.15f, 0, 80, 100, 2.0f},
    {1, 150, 5, 0.15f, 0, 80, 130, 2.0f},
};
} // namespace

wxString ProtocolStage::ToLine() const
{
    return FormatCLocale("%d^%.2f^%.2f^%.2f", m_stage_number, static_cast<double>(m_time),
                         static_cast<double>(m_param1), static_cast<double>(m_param2));
}

bool ProtocolStage::FromLine(const wxString& line)
{
    const std::vector<wxString> fields = SplitFields(line, '^');
    if (fields.size() < 4)
        return false;
    int32_t number = 0;
    double values[3] = {};
    if (!ParseMemberInt(fields[0], number))
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (!ParseMemberDouble(fields[i + 1], values[i]))
            return false;
    m_stage_number = number;
    m_time = static_cast<float>(values[0]);
    m_param1 = static_cast<float>(values[1]);
    m_param2 = static_cast<float>(values[2]);
    return true;
}

void CMetabolicProtocol::Reset()
{
    m_name = _("Protocol");
    m_baseline = 10;
    m_baseline_message.clear();
    m_prestart_message = _("Disconnect the large tubing connected to the mask from the mixing chamber \n When the "
                           "counter reaches zero\n Reconnect the large tubing to the mixing chamber");
    m_type = 0;
    m_equipment = TREADMILL;
    m_stages.clear();
    m_recovery = 0.0;
    m_speed_units = 0;
}

void CMetabolicProtocol::CreateRMRProtocol()
{
    Reset();
    m_name = _("RMR");
    m_type = 1;
    m_equipment = NO_EQUIPMENT;
    m_stages = {{0, 15.0f, 0.0f, 3.5f}};
}

void CMetabolicProtocol::CreateBruceProtocol()
{
    Reset();
    m_name = _("Bruce");
    m_type = 1;
    const float speeds[] = {1.7f, 2.5f, 3.4f, 4.2f, 5.0f, 5.5f, 6.0f, 6.5f, 7.0f, 7.5f};
    for (int k = 1; k <= 10; ++k)
        m_stages.push_back({k, 3.0f * k, 8.0f + 2.0f * k, speeds[k - 1]});
}

void CMetabolicProtocol::CreateModifiedBruceProtocol()
{
    Reset();
    m_name = _("Modified Bruce");
    m_type = 1;
    m_stages = {{0, 3, 0, 1.7f},   {0, 6, 5, 1.7f},   {1, 9, 10, 1.7f},  {2, 12, 12, 2.5f}, {3, 15, 14, 3.4f},
                {4, 18, 16, 4.2f}, {5, 21, 18, 5.0f}, {6, 24, 20, 5.5f}, {7, 27, 22, 6.0f}};
}

void CMetabolicProtocol::CreateGerkinProtocol()
{
    Reset();
    m_name = _("Gerkin");
    m_type = 1;
    m_stages.push_back({0, 3.0f, 0.0f, 3.5f});
    for (int k = 1; k <= 14; ++k)
        m_stages.push_back({k, 3.0f + k, 2.0f * (k / 2), 4.5f + 0.5f * ((k - 1) / 2)});
}

void CMetabolicProtocol::CreateModifiedBalkeProtocol()
{
    Reset();
    m_name = _("Modified Balke");
    m_type = 1;
    m_stages.push_back({0, 5.0f, 0.0f, 3.0f});
    for (int k = 1; k <= 6; ++k)
        m_stages.push_back({k, 2.0f, 2.0f * k, 3.0f});
    float speed = 3.0f;
    for (int k = 7; k <= 26; ++k)
    {
        speed += 0.2f;
        m_stages.push_back({k, 2.0f, 12.0f, speed});
    }
}

void CMetabolicProtocol::CreateModifiedAstrandProtocol()
{
    Reset();
    m_name = _("Modified Astrand");
    m_type = 1;
    m_stages.push_back({0, 3.0f, 0.0f, 6.0f});
    float grade = 0.0f;
    for (int k = 1; k <= 8; ++k)
    {
        grade += 2.5f;
        m_stages.push_back({k, 2.0f, grade, 6.0f});
    }
}

void CMetabolicProtocol::CreateProtocol(int equipment, int startLoad, int increment, float stageLength,
                                        int restSeconds, int workStages, int warmUpLoad, float warmUpLength)
{
    Reset();
    m_type = 1;
    m_baseline = 10;
    m_equipment = equipment;
    const bool bike = equipment == BIKE || equipment == BIKE_WITH_CADENCE;
    const char* kind = nullptr;
    switch (equipment)
    {
    case TREADMILL: kind = wxTRANSLATE("Treadmill"); break;
    case BIKE:
    case BIKE_WITH_CADENCE: kind = wxTRANSLATE("Bike"); break;
    case ERGOMETER: kind = wxTRANSLATE("Rowing"); break;
    case NO_EQUIPMENT: kind = wxTRANSLATE("Misc"); break;
    default: break;
    }
    if (kind)
        m_name = wxGetTranslation(kind) + FormatCLocale(" %g-%d-%d", static_cast<double>(stageLength), increment,
                                                        bike ? startLoad : restSeconds);
    float time = 0.0f;
    int number = -1;
    if (warmUpLength > 0.0f && warmUpLoad > 0)
    {
        m_stages.push_back({0, warmUpLength, static_cast<float>(warmUpLoad), -1.0f});
        time = warmUpLength;
        number = 0;
    }
    for (int k = 1; k <= workStages; ++k)
    {
        time += stageLength;
        m_stages.push_back({++number, time, static_cast<float>(startLoad + k * increment), -1.0f});
        if (restSeconds > 0)
        {
            time += static_cast<float>(restSeconds) / 60.0f;
            m_stages.push_back({++number, time, 0.0f, -1.0f});
        }
    }
}

int CMetabolicProtocol::WriteFile(wxCLocaleTextOutputStream& out) const
{
    if (!out.GetOutputStream().IsOk())
    {
        if (IsDiagnosticLogOn())
            WriteDiagnosticLog(wxS("CMetabolicProtocol::WriteFile: Error creating file"));
        return 28;
    }
    out << BEGIN_PROTOCOL << " \n";
    out << KEY_NAME << "^" << OneLineField(m_name, wxEmptyString) << "\n";
    out << KEY_PRESTART << "^" << MessageToLine(m_prestart_message) << "\n";
    out << KEY_BASELINE << "^" << static_cast<int32_t>(m_baseline) << "^" << MessageToLine(m_baseline_message)
        << "\n";
    out << KEY_TYPE << "^" << static_cast<uint32_t>(m_type) << "\n";
    out << KEY_EQUIPMENT << "^" << static_cast<int32_t>(m_equipment) << "\n";
    out << KEY_UNITS << "^" << static_cast<int32_t>(m_speed_units) << "\n";
    out << KEY_RECOVERY << "^" << m_recovery << "\n";
    out << BEGIN_STAGES << "\n";
    for (const ProtocolStage& stage : m_stages)
        out << stage.ToLine() << "\n";
    out << END_STAGES << "\n";
    out << END_PROTOCOL << " \n";
    return 0;
}

int CMetabolicProtocol::ReadFile(wxCLocaleTextInputStream& in)
{
    if (!in.GetInputStream().IsOk())
        return 29;
    Reset();
    CProtocolBlockParser parser(*this, false);
    wxString ignored;
    while (in.GetInputStream().IsOk())
    {
        const wxString line = in.ReadLine();
        const CProtocolBlockParser::EStep step = parser.Line(line, ignored);
        if (step == CProtocolBlockParser::LIST_END)
            return -1;
        if (step == CProtocolBlockParser::DONE)
            return 0;
    }
    return 0;
}

std::vector<CMetabolicProtocol> CreateBuiltInProtocols()
{
    std::vector<CMetabolicProtocol> list;
    using Builder = void (CMetabolicProtocol::*)();
    for (Builder build : {&CMetabolicProtocol::CreateRMRProtocol, &CMetabolicProtocol::CreateBruceProtocol,
                          &CMetabolicProtocol::CreateModifiedBruceProtocol, &CMetabolicProtocol::CreateGerkinProtocol,
                          &CMetabolicProtocol::CreateModifiedBalkeProtocol,
                          &CMetabolicProtocol::CreateModifiedAstrandProtocol})
    {
        CMetabolicProtocol protocol;
        (protocol.*build)();
        list.push_back(protocol);
    }
    for (const ParametricRow& row : PARAMETRIC_PROTOCOLS)
    {
        CMetabolicProtocol protocol;
        protocol.CreateProtocol(row.equipment, row.startLoad, row.increment, row.stageLength, row.rest,
                                row.workStages, row.warmUpLoad, row.warmUpLength);
        list.push_back(protocol);
    }
    return list;
}

void WriteProtocolList(wxCLocaleTextOutputStream& out, const std::vector<CMetabolicProtocol>& protocols)
{
    for (const CMetabolicProtocol& protocol : protocols)
        protocol.WriteFile(out);
    out << PROTOCOL_LIST_END << "\n";
}

bool ReadProtocolList(const wxArrayString& lines, std::vector<CMetabolicProtocol>& protocols, wxString& error)
{
    std::vector<CMetabolicProtocol> read;
    std::unique_ptr<CProtocolBlockParser> parser;
    size_t opened = 0;   // line number of the open block
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const wxString& line = lines[i];
        const wxString where = wxString::Format("line %zu: ", i + 1);
        if (!parser)
        {
            const wxString whole = Trimmed(line);
            if (whole == PROTOCOL_LIST_END)
            {
                protocols.insert(protocols.end(), read.begin(), read.end());
                return true;
            }
            if (whole.empty())
                continue;
            if (whole != BEGIN_PROTOCOL)
            {
                error = where + wxS("\"") + line + wxS("\" is not the start of a protocol");
                return false;
            }
            if (read.size() >= CMetabolicProtocol::MAX_PROTOCOLS)
            {
                error = wxString::Format("more than %zu protocols", CMetabolicProtocol::MAX_PROTOCOLS);
                return false;
            }
            read.emplace_back();
            parser = std::make_unique<CProtocolBlockParser>(read.back(), true);
            opened = i + 1;
            continue;
        }
        wxString what;
        switch (parser->Line(line, what))
        {
        case CProtocolBlockParser::MORE: break;
        case CProtocolBlockParser::DONE: parser.reset(); break;
        case CProtocolBlockParser::FAILED:
            error = where + wxS("protocol \"") + read.back().m_name + wxS("\": ") + what;
            return false;
        case CProtocolBlockParser::LIST_END:
            error = where + wxString::Format("the protocol begun at line %zu", opened) + wxS(" (\"") +
                    read.back().m_name + wxS("\") has no closing line");
            return false;
        }
    }
    if (parser)
        error = wxString::Format("the protocol begun at line %zu", opened) + wxS(" (\"") + read.back().m_name +
                wxS("\") has no closing line");
    else
        error = wxS("the list has no closing line ") + wxString(PROTOCOL_LIST_END);
    return false;
}
