#pragma once
// Which set-up dialog belongs to which channel function. Rows are keyed by the
// function type and a signed range of sub-types; the first row of a type whose
// range holds the sub-type wins. A dialog plugs in with one Register call (see
// FnSetupDialogs.cpp); a function whose dialog is not here yet has a "Later"
// row that tells the user so, and registering its dialog replaces that row.
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <wx/string.h>

class CAcquisitionSettings;
class CCompChannelSettings;
class CDisplayChannel;
class CVgfDocument;
class wxWindow;

// Everything one set-up call hands to a dialog.
struct CFnSetupCall
{
    CAcquisitionSettings& settings; // edited in place
    int index;                      // computed-channel entry (channel number - 128)
    CCompChannelSettings& definition;
    wxWindow* parent;
    CVgfDocument* document;         // null from the preferences page
    CDisplayChannel* raw;           // display channel of the definition's first source, or null
    wxString title;                 // the row's title, translated
};

class CFnSetupRegistry
{
public:
    static constexpr int32_t ANY_LOW = std::numeric_limits<int32_t>::min();
    static constexpr int32_t ANY_HIGH = std::numeric_limits<int32_t>::max();

    enum class Outcome
    {
        Dialog,    // run the handler
        Later,     // tell the user this set-up is not in this version
        Nothing,   // the function has nothing to set up
        TimeShift, // the number prompt of the time-shift function
    };

    // Shows the dialog modally and writes back on OK; the modal result.
    using Handler = std::function<int(CFnSetupCall& call)>;

    struct Row
    {
        int32_t type = 0;
        int32_t low = ANY_LOW;
        int32_t high = ANY_HIGH;
        Outcome outcome = Outcome::Nothing;
        wxString title;          // untranslated; translated when shown
        bool needs_raw = false;  // refuses without the raw display channel
        bool needs_document = false; // silently does nothing without a document
        Handler handler;
    };

    // The program's registry, holding every built-in row.
    static CFnSetupRegistry& Get();

    // Adds the row, or replaces the row with the same type and range in place (so
    // the order of the rows, and therefore which row wins, is kept).
    void Register(Row row);
    // Shorthand for a dialog row.
    void RegisterDialog(int32_t type, int32_t low, int32_t high, const wxString& title, Handler handler,
                        bool needsRaw = false);

    // The winning row, or null for a type that has none ("Not Yet Implemented").
    const Row* Find(int32_t type, int32_t subType) const;
    const std::vector<Row>& GetRows() const { return m_rows; }

    // The text shown for a Later row.
    static wxString LaterMessage(const wxString& title);
    // The same for a window that is not in this version (AppResources::ShowLater).
    static wxString LaterWindowMessage(const wxString& title);

private:
    void RegisterBuiltIn();
    std::vector<Row> m_rows;
};

// Defined in FnSetupDialogs.cpp: registers the set-up dialogs that exist. One
// line per dialog; keeping them in one place keeps the static library from
// dropping self-registering objects.
void RegisterChannelFunctionDialogs(CFnSetupRegistry& registry);
