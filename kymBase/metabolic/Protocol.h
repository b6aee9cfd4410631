#pragma once
// An exercise-test protocol: equipment, the message shown before the test, the
// baseline, the stages with their loads and the recovery setting; the built-in
// protocols and the protocol text block of "metabolic_protocol.txt".
#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

class wxCLocaleTextInputStream;
class wxCLocaleTextOutputStream;

struct ProtocolStage
{
    int m_stage_number = 0;      // warm-up stages carry 0
    float m_time = 0.0f;         // minutes
    float m_param1 = 0.0f;       // treadmill: grade in percent; otherwise watts
    float m_param2 = -1.0f;      // treadmill: speed; bike with cadence: RPM; -1 none

    // "%d^%.2f^%.2f^%.2f" in the C locale.
    wxString ToLine() const;
    // True (and the four values taken) only when the line holds an integer and
    // three C-locale numbers, each complete, separated by "^".
    bool FromLine(const wxString& line);
    bool operator==(const ProtocolStage& other) const = default;
};

class CMetabolicProtocol
{
public:
    enum EEquipment
    {
        TREADMILL = 0,
        BIKE = 1,
        ERGOMETER = 2,
        NO_EQUIPMENT = 3,
        BIKE_WITH_CADENCE = 4
    };
    static constexpr int BUILT_IN_COUNT = 21;
    // Bounds of what a file may hold; more is a damaged file.
    static constexpr size_t MAX_STAGES = 10000;
    static constexpr size_t MAX_PROTOCOLS = 10000;

    CMetabolicProtocol() { Reset(); }
    CMetabolicProtocol(const CMetabolicProtocol&) = default;
    CMetabolicProtocol& operator=(const CMetabolicProtocol&) = default;
    virtual ~CMetabolicProtocol() = default;
    bool operator==(const CMetabolicProtocol& other) const = default;

    void Reset();

    void CreateRMRProtocol();
    void CreateBruceProtocol();
    void CreateModifiedBruceProtocol();
    void CreateGerkinProtocol();
    void CreateModifiedBalkeProtocol();
    void CreateModifiedAstrandProtocol();
    // A parametric protocol: warm-up stage (when both its load and length are
    // above 0), then the work stages, each followed by a rest stage when the
    // rest length is above 0.
    void CreateProtocol(int equipment, int startLoad, int increment, float stageLength, int restSeconds,
                        int workStages, int warmUpLoad, float warmUpLength);

    // 0, or 28 (with a line in the diagnostic log) when the stream is not usable.
    int WriteFile(wxCLocaleTextOutputStream& out) const;
    // 0 when a protocol was read (or the input ended), -1 when the list's end
    // line came first, 29 when the stream is not usable. Keys match whole line
    // keys (the text before the first "^"), so that no name or message ends a block.
    int ReadFile(wxCLocaleTextInputStream& in);

    wxString m_name;
    int m_baseline = 10;               // seconds
    wxString m_baseline_message;
    wxString m_prestart_message;
    int m_type = 0;                    // 1 built-in (read-only), 0 user protocol
    int m_equipment = TREADMILL;
    std::vector<ProtocolStage> m_stages;
    double m_recovery = 0.0;
    int m_speed_units = 0;             // 0 mph, 1 kph
};

// The list's closing line in "metabolic_protocol.txt".
extern const char* const PROTOCOL_LIST_END;

// The 21 built-in protocols in list order.
std::vector<CMetabolicProtocol> CreateBuiltInProtocols();
// Every protocol of the list, then the list's end line.
void WriteProtocolList(wxCLocaleTextOutputStream& out, const std::vector<CMetabolicProtocol>& protocols);
// Reads the protocols of a list written by WriteProtocolList. Refuses (false,
// nothing appended, error naming the line and what is wrong) a list that is not
// closed, a protocol without its closing line, a stage or value that is not a
// number, an equipment or speed unit outside its codes, or counts beyond the bounds.
bool ReadProtocolList(const wxArrayString& lines, std::vector<CMetabolicProtocol>& protocols, wxString& error);
