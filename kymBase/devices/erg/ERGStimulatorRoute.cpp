/*
 * Sends light and heater settings to the device that can take them, asking Current again on each
 * light call. Main-unit settings leave as a single output change through the host's callback;
 * board settings become message lists that go through m_link. The outcome of a board exchange is
 * kept in m_last, and ReportDropped warns when messages failed.
 */
#include "devices/erg/ERGStimulatorRoute.h"

#include "devices/erg/SimulatedERGBoard.h"

#include <wx/intl.h>
#include <wx/log.h>

const char* const CERGStimulatorRoute::DROPPED_TEXT = "%d of %d messages did not reach the ERG Stimulation board: %s.";

IFtdiD2xx& ERGBoardD2xx()
{
    if (CSimulatedERGBoard* board = CSimulatedERGBoard::FromEnvironment())
        return *board;
    return FtdiD2xx();
}

CERGStimulatorRoute::CERGStimulatorRoute(IFtdiD2xx& d2xx, ERGRouteHost host)
    : m_d2xx(d2xx), m_host(std::move(host)), m_link(d2xx)
{
}

CERGStimulatorRoute::Route CERGStimulatorRoute::Current() const
{
    // The main unit wins without a look at the D2XX library. IsPresent speaks only for the
    // library, so Route::Board can still end in a failed open.
    if (m_host.master_model && m_host.master_model() == ERG_MAIN_UNIT_MODEL)
        return Route::MainUnit;
    return m_d2xx.IsPresent() ? Route::Board : Route::Nothing;
}

void CERGStimulatorRoute::ChangeOutput(int32_t output, int32_t kind, double value)
{
    if (!m_host.change_outputs)
        return;
    OutputParamChangeList changes;
    OutputParamChange change;
    change.output = output;
    change.kind = kind;
    change.value = value;
    changes.push_back(change);
    m_host.change_outputs(changes);
}

void CERGStimulatorRoute::ReportDropped(const ERGExchangeReport& exchange)
{
    m_last = exchange;
    // After a failed open, results is empty and the failure has its own log entry, so no second
    // warning follows. With 2 of 12 messages failed, the warning names both numbers and gives the
    // first failure as the reason.
    if (exchange.failed == 0 || exchange.results.empty())
        return;
    wxLogWarning(wxGetTranslation(DROPPED_TEXT), exchange.failed, static_cast<int>(exchange.results.size()),
                 wxGetTranslation(ERGLinkResultText(exchange.result)));
}

ERGExchangeReport CERGStimulatorRoute::Exchange(const std::vector<ERGBoardMessage>& messages)
{
    const ERGExchangeReport exchange = m_link.Exchange(messages);
    ReportDropped(exchange);
    return exchange;
}

void CERGStimulatorRoute::SendStimParams(const ERGStimSetting& setting)
{
    if (Current() != Route::Board)
        return;
    uint32_t count = 0;
    m_d2xx.CountDevices(count);
    if (m_host.inform)
        m_host.inform(wxString::Format(wxS(" FTDI devices found: %d"), static_cast<int>(count)));
    FtdiStatus open_status = FTDI_OK;
    // Opening apart from sending lets the open status be shown before any message leaves.
    // SendMessages needs the link still open, so Close comes after it.
    const ERGLinkResult opened = m_link.Open(&open_status);
    if (m_host.inform)
        m_host.inform(wxString::Format(wxS(" FTDI device open status: %d"), static_cast<int>(open_status)));
    if (opened != ERGLinkResult::Ok)
    {
        wxLogMessage("%s", wxGetTranslation(CERGBoardLink::OPEN_ERROR_TEXT));
        ERGExchangeReport failed;
        failed.result = opened;
        failed.open_status = open_status;
        m_last = failed;
        return;
    }
    ERGExchangeReport exchange = m_link.SendMessages(ERGStimParamMessages(setting));
    exchange.open_status = open_status;
    m_link.Close();
    ReportDropped(exchange);
}

void CERGStimulatorRoute::SendAiming(int led, int level)
{
    switch (Current())
    {
    // Outputs count from 0 and LEDs from 1, so LED 2 (Green) is output 1; the board path uses led
    // itself as the channel.
    case Route::MainUnit: ChangeOutput(led - 1, KIND_CONTINUOUS_LIGHT, level); break;
    case Route::Board: Exchange(ERGAimingMessages(led, level)); break;
    case Route::Nothing: break;
    }
}

void CERGStimulatorRoute::SendNir(int32_t nir_state, int level)
{
    switch (Current())
    {
    case Route::MainUnit: ChangeOutput(NIR_OUTPUT, KIND_CONTINUOUS_LIGHT, level); break;
    case Route::Board: Exchange(ERGNirMessages(nir_state, level)); break;
    case Route::Nothing: break;
    }
}

std::array<bool, 3> CERGStimulatorRoute::TurnOffBackground()
{
    std::array<bool, 3> off{};
    if (Current() != Route::Board)
        return off;
    const ERGExchangeReport exchange = Exchange(ERGBackgroundOffMessages());
    // Result k answers for slot k because the messages go out in slot order. Slots without a
    // result stay false, as after a failed open.
    for (size_t k = 0; k < off.size() && k < exchange.results.size(); ++k)
        off[k] = exchange.results[k] == ERGLinkResult::Ok;
    return off;
}

void CERGStimulatorRoute::SendHeater(int temperature)
{
    // Current is not asked here, so the change goes out on every route as long as the host has
    // change_outputs.
    ChangeOutput(HEATER_OUTPUT, KIND_HEATER_TEMPERATURE, temperature);
}
