#pragma once
// One plug-in sensor module on a sensor port of a host recorder. The host
// driver owns the module (it deletes the modules of its list in its
// destructor) and drives it through the operations below. A module kind with
// behaviour of its own overrides them; this record is what every module has:
// its type code, its name, the port it sits on and its barometric reading.
//
// The base answers honestly for what a plain module cannot do: no pump, no gas
// calibration, no channels of its own.
#include <cstdint>
#include <vector>

#include <wx/string.h>

class CAnalogInChannel;
class CDacChannel;
class CUSB;

class COstraDev
{
public:
    // The host request that carries a command to the module at a position.
    static constexpr uint8_t REQ_MODULE_COMMAND = 100;
    static constexpr uint16_t COMMAND_STOP = 2;

    COstraDev(int typeCode, int port, CUSB* host);
    virtual ~COstraDev();
    COstraDev(const COstraDev&) = delete;
    COstraDev& operator=(const COstraDev&) = delete;

    int GetTypeCode() const { return m_type_code; }
    int GetPort() const { return m_port; }
    const wxString& GetName() const { return m_name; }
    // Non-zero when the module has a barometric reading.
    int GetBarometricFlag() const { return m_barometric_flag; }
    int GetBarometricPressure() const { return m_barometric_pressure; }
    void SetBarometricPressure(int mmHg);

    // The name a module of a type code is listed under.
    static wxString NameOfType(int typeCode);

    // Appends the module's report (plain text, or an HTML line when plain is false).
    virtual void AppendDeviceInfo(wxString& text, bool plain) const;
    // A positive result means the module took the request; a plain module has
    // no pump (-1).
    virtual int SetPumpSpeed(double speed, uint8_t flag);
    // 11 (not supported) for a module without a pump.
    virtual int SetPumpState(int state);
    // One gas-calibration step; 11 for a module without a gas sensor.
    virtual int HardwareCalibration(double a, double b);
    // Appends the module's channels to the host's lists (none for a plain module).
    virtual int ConfigureChannels(std::vector<CAnalogInChannel>& inputs, std::vector<CDacChannel>& outputs);
    // The module's set-up before a recording (nothing to send for a plain module).
    virtual int PreStartSetup(int converterRate, int samplingRate, std::vector<CAnalogInChannel>& inputs,
                              std::vector<CDacChannel>& outputs, uint32_t analogMask, uint32_t outputMask);
    // Host request 100 with value 2 at the module's position; 0, 9 when refused,
    // 8 without a host transport.
    virtual int StopModule();

protected:
    int m_type_code;
    int m_port;
    CUSB* m_host; // the host's transport, not owned
    wxString m_name;
    int m_barometric_flag = 0;
    int m_barometric_pressure = 0;
};
