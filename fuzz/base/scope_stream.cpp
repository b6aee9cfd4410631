// The Analog Discovery scope's answers through the WaveForms runtime (its
// name, serial, input count and top frequency, then for each read the record's
// counts and the samples of each input), through the search, the set-up of a
// recording, the start, reads and the stop. A simulated module answers every
// call the input does not.
// Input: byte 0 the inputs' modes (low nibble input 1, high nibble input 2, 15:
// not recorded), byte 1 the rate (an index into the standard rates), byte 2
// the room of each read in frames; then the bytes the answers take in order
// (texts: a length byte and the text; numbers: four bytes little-endian;
// samples: two bytes each, a 14-bit code over +-10 V, or all ones for a
// number that is not one).
#include "FuzzSupport.h"

#include "acquisition/AcquisitionSettings.h"
#include "data/TextImportParameters.h"
#include "devices/dwf/RARizaDevice.h"
#include "platform/SimulatedDwf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
class CInputScope : public CSimulatedDwf
{
public:
    CInputScope(const uint8_t* data, size_t size) : CSimulatedDwf("discovery:clock=manual"), m_data(data), m_size(size)
    {
    }
    bool EnumDeviceName(int index, char* name, size_t capacity) override
    {
        return Text(name, capacity) || CSimulatedDwf::EnumDeviceName(index, name, capacity);
    }
    bool EnumSerial(int index, char* serial, size_t capacity) override
    {
        return Text(serial, capacity) || CSimulatedDwf::EnumSerial(index, serial, capacity);
    }
    bool AnalogInChannelCount(Handle handle, int& count) override
    {
        return Number(count) || CSimulatedDwf::AnalogInChannelCount(handle, count);
    }
    bool AnalogInFrequencyInfo(Handle handle, double& maxHz) override
    {
        int hz = 0;
        if (!Number(hz))
            return CSimulatedDwf::AnalogInFrequencyInfo(handle, maxHz);
        maxHz = hz;
        return true;
    }
    bool AnalogInStatusRecord(Handle handle, int& available, int& lost, int& corrupt) override
    {
        if (Number(available) && Number(lost) && Number(corrupt))
            return true;
        return CSimulatedDwf::AnalogInStatusRecord(handle, available, lost, corrupt);
    }
    bool AnalogInStatusData(Handle handle, int channel, double* buffer, int count) override
    {
        if (m_at >= m_size)
            return CSimulatedDwf::AnalogInStatusData(handle, channel, buffer, count);
        for (int i = 0; i < count; ++i)
        {
            uint16_t code = 0;
            if (m_at + 2 <= m_size)
            {
                code = static_cast<uint16_t>(m_data[m_at] | m_data[m_at + 1] << 8);
                m_at += 2;
            }
            buffer[i] = code == 0xFFFF ? std::numeric_limits<double>::quiet_NaN()
                                       : (static_cast<int>(code & 0x3FFF) - 8192) * 10.0 / 8192.0;
        }
        return true;
    }
    bool DigitalIOInputStatus(Handle handle, uint32_t& word) override
    {
        int value = 0;
        if (!Number(value))
            return CSimulatedDwf::DigitalIOInputStatus(handle, word);
        word = static_cast<uint32_t>(value);
        return true;
    }
    bool Done() const { return m_at >= m_size; }

private:
    // As the interface promises: cut to the room, terminated inside it.
    bool Text(char* text, size_t capacity)
    {
        if (m_at >= m_size || capacity == 0)
            return false;
        const size_t n = std::min<size_t>({m_data[m_at++], m_size - m_at, capacity - 1});
        std::memcpy(text, m_data + m_at, n);
        text[n] = '\0';
        m_at += n;
        return true;
    }
    bool Number(int& value)
    {
        if (m_at + 4 > m_size)
            return false;
        uint32_t bits = 0;
        for (int i = 3; i >= 0; --i)
            bits = bits << 8 | m_data[m_at + static_cast<size_t>(i)];
        m_at += 4;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    const uint8_t* m_data;
    size_t m_size, m_at = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size >= 3)
    {
        CInputScope scope(data + 3, size - 3);
        CRARizaDevice device(0, scope);
        if (device.FindDevice() >= 0)
        {
            device.SetFirstDevice(true);
            device.SetLastDevice(true);
            CAcquisitionSettings settings;
            if (device.GetDeviceAcquisitionSettings(settings) == 0)
            {
                for (size_t k = 0; k < settings.m_ain_settings.size() && k < 2; ++k)
                {
                    const int mode = (data[0] >> (4 * k)) & 0x0F;
                    settings.m_ain_settings[k].SetModeIndex(mode == 15 ? -1 : mode);
                }
                for (CChannelUnitsSettings& output : settings.m_dac_settings)
                    output.SetModeIndex(-1);
                settings.UpdateChannelMasks(false);
                settings.SetSpeed(SPEED_TABLE[data[1] % SPEED_TABLE.size()]);
                if (device.DeviceSetup(settings, 4096, 1) == 0 && device.PreStartSetup(nullptr) == 0 &&
                    device.StartDevice(0) == 0)
                {
                    const int room = data[2] + 1;
                    std::vector<float> values(static_cast<size_t>(room) * std::max(device.GetActiveTotal(), 1));
                    for (int read = 0; read < 64 && !scope.Done(); ++read)
                    {
                        int frames = 0;
                        CDeviceMark mark;
                        device.ReadData(values.data(), static_cast<int>(values.size()), frames, &mark, nullptr);
                        if (frames < 0 || frames > room)
                            vgf::fuzz::Fail("a read gave more frames than it had room for");
                    }
                }
                device.Stop();
            }
        }
    }
    vgf::fuzz::AfterCall();
    return 0;
}
