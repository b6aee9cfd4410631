#pragma once
// What the KYM769 and KYM9xx drivers share: identification through the
// classic information block, vendor requests with the family's reply length,
// the digital output byte and the output command of the data module (steps of
// each output, then the digital bits to set and keep).
#include <array>
#include <cstdint>

#include "acquisition/Device.h"
#include "devices/kym366/ClassicProtocol.h"

class CTenVoltRecorderDevice : public CDevice
{
public:
    static constexpr uint16_t IDENTIFY_VALUE = 0x0BF0;
    static constexpr size_t MAX_OUTPUTS = 16;

    using CDevice::CDevice;

    int ChangeOutputCommand(const CSequenceMessage::Command& command) override;
    uint16_t GetReplyLength() const { return m_reply_length; }
    uint16_t GetDigitalOutputState() const { return m_digital_output_state; }

protected:
    // The family's tables for a model code (nothing for another code).
    virtual void BuildTables(int model) = 0;
    // Channels of a model of the family; 0 for any other code.
    virtual int ModelChannels(int model) const = 0;

    // Closes and reopens the transport, checks the model, builds its tables,
    // optionally quiets the recorder (Stop) and reads the information block:
    // 0 with the serial and firmware number set; 7 for another model (name
    // "None"); 13 when the block is refused (model -1, transport closed).
    int OpenAndIdentify(const wxString& className, bool stopFirst);
    // One vendor request with the reply length; the reply is zeroed first.
    bool Request(uint8_t code, uint16_t value, uint16_t index);
    // Digital outputs := bits AND 0xFF with the family's request: 0; 9 when it
    // fails; 8 when the transport is not open.
    int SendDigitalOutputs(int bits, uint8_t request);

    uint16_t m_reply_length = 0;
    uint16_t m_digital_output_state = 0;
    std::array<uint8_t, 64> m_reply{};
};
