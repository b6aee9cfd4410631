#pragma once
// Where the ERG light settings go, chosen on every call: to the ERG main unit
// as output-parameter changes when it is the master device (model 61), else to
// the stimulator board over the D2XX link when the library is there, else
// nowhere. Runs on the GUI thread; each board operation opens the board, sends
// its messages and closes it again. Messages the board did not take are
// reported through the toolkit's log, never dropped unseen.
#include "acquisition/ERGStimSetting.h"
#include "channels/OutputParamChange.h"
#include "devices/erg/ERGBoardLink.h"

#include <wx/string.h>

#include <array>
#include <functional>

// The D2XX calls the panel's board link makes: the simulated board while
// VGF_SIMULATED_FTDI has an "erg" entry, else the process's library.
IFtdiD2xx& ERGBoardD2xx();

struct ERGRouteHost
{
    // The master device's model code (null: none).
    std::function<int()> master_model;
    // The data module's output changes (null: the changes go nowhere).
    std::function<int(OutputParamChangeList& changes)> change_outputs;
    // An information box with the caption "Message" (null: none).
    std::function<void(const wxString& text)> inform;
};

class CERGStimulatorRoute
{
public:
    static constexpr int ERG_MAIN_UNIT_MODEL = 61;
    static constexpr int32_t KIND_HEATER_TEMPERATURE = 18;
    static constexpr int32_t KIND_CONTINUOUS_LIGHT = 20;
    static constexpr int32_t HEATER_OUTPUT = 4;
    static constexpr int32_t NIR_OUTPUT = 3;
    // The text of the report of messages the board did not take (a catalogue key).
    static const char* const DROPPED_TEXT;

    enum class Route
    {
        MainUnit,
        Board,
        Nothing,
    };

    CERGStimulatorRoute(IFtdiD2xx& d2xx, ERGRouteHost host);

    Route Current() const;

    // "Apply": intensity (0 for a light that is off), duration, delay and
    // background level of White, Green and UV. The main unit takes the record
    // through the acquisition settings, so nothing goes to it here.
    void SendStimParams(const ERGStimSetting& setting);
    // The aiming or light-adaptation level of LED 1 White, 2 Green, 3 UV.
    void SendAiming(int led, int level);
    // The NIR light: its level while nir_state is 2 (on), else 0; the main unit
    // takes the level whatever the state.
    void SendNir(int32_t nir_state, int level);
    // Continuous light of White, Green and UV off; element k is true when the
    // board took the message for LED slot k.
    std::array<bool, 3> TurnOffBackground();
    // The heater temperature, to whatever device is connected.
    void SendHeater(int temperature);

    CERGBoardLink& Link() { return m_link; }
    // The last board exchange (empty before the first).
    const ERGExchangeReport& LastExchange() const { return m_last; }

private:
    void ChangeOutput(int32_t output, int32_t kind, double value);
    ERGExchangeReport Exchange(const std::vector<ERGBoardMessage>& messages);
    void ReportDropped(const ERGExchangeReport& exchange);

    IFtdiD2xx& m_d2xx;
    ERGRouteHost m_host;
    CERGBoardLink m_link;
    ERGExchangeReport m_last;
};
