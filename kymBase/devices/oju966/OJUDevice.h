#pragma once
// The OJU966 recorder (model codes 10 and 201) and its variant 969 (model
// 11): four +-10 V inputs whose zero offsets are measured at identification,
// one digital-input channel and four digital outputs, no analog output.
#include <array>

#include "devices/oju966/OjuFamilyDevice.h"

class COJUDevice : public COjuFamilyDevice
{
public:
    static constexpr int MODEL_OJU966 = 10;
    static constexpr int MODEL_969 = 11;
    static constexpr int MODEL_OJU966_B = 201;
    static constexpr float NOMINAL_OFFSET = -10.0f;
    static constexpr uint32_t MEASUREMENT_BYTES = 512;
    static constexpr int MEASUREMENT_READS = 16;

    static bool IsOjuModel(int model) { return model == MODEL_OJU966 || model == MODEL_969 || model == MODEL_OJU966_B; }
    // The zero offsets of a measurement block (4 words per sub-frame, sub-frames
    // 5 to 19 averaged): -20 x mean / 65536 per input.
    static std::array<float, 4> OffsetsOfBlock(const uint8_t* block);

    explicit COJUDevice(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    COJUDevice(int deviceIndex, int model);

    int InitializeDevice() override;
    int StopOutputs() override;
    int SetDigitalOutputs(int bits) override;
    int ChangeOutputCommand(const CSequenceMessage::Command& command) override;

    void CommonInitialization(int model);
    // Measures the zero offsets: 0; 9 when the recorder refuses (the
    // offsets stay nominal); 20 when the block does not arrive whole (the
    // offsets stay nominal rather than come from a partial block).
    int MeasureOffsets();

    const std::array<float, 4>& GetZeroOffsets() const { return m_offsets; }
    uint16_t GetDigitalOutputState() const { return m_digital_output_state; }

protected:
    const wchar_t* ClassName() const override { return L"COJUDevice"; }
    bool StartMustSucceed() const override { return true; }
    int ClearDigitalOutputs() override;

private:
    std::array<float, 4> m_offsets{NOMINAL_OFFSET, NOMINAL_OFFSET, NOMINAL_OFFSET, NOMINAL_OFFSET};
    uint16_t m_digital_output_state = 0;
};
