#pragma once
// A simulated recorder of the MU5 family (QV-MU-NIVO, QV-SU2, QV-SU2T), or one
// of them waiting in its firmware-download (DFU) identity, where it answers no
// vendor request at all.
//
// It answers the identity block (15 serial characters from byte 2), the
// 16-byte status block (firmware numbers, encoder and switch, barometric
// pressure, the wireless link bit), the 'T'-tagged calibration block and the
// sync probe; it keeps every host-to-device request with its data, collects
// the bulk blocks sent between an announce ('C') and a done ('D') request as
// one download, and from the start request ('6') to the stop request ('5')
// streams sub-frames at 100000 / divider per second laid out as the set-up
// block ('2') asked: a word per recorded analog input, then per recorded
// output, then the digital input.
//
// Words are deterministic: analog input c at sub-frame i sends
// (3000 c + 37 i) mod 65536, except the second BNC input (input 3 of the
// QV-MU-NIVO, input 1 of the others), which is wired to S1 and reads its
// voltage over +-10 V; the digital input sends i mod 256 in its low byte
// and 0xA5 in its high byte. A recorded output sends its monitor, the code it
// plays at that time: S1 and S2 rest at their calibrated zero (calibration
// words 30 and 34), the high-voltage stimulator at 32768 (0 mA, 100 codes a
// mA), the ECG simulator at 32768, the digital port and audio at 0. '9' sets
// an output's kind (off, a constant level, a table loaded); ':' starts the
// outputs of its mask with their header (';') and table ('C' to 'D'), and so
// does the start request for those of the set-up block's byte 10; '<' and
// the stop request stop them. A table plays after the header's delay at its
// delay level, its (level, steps) entries as often as the repeat word says
// (0: until stopped), then the holding level; the high-voltage stimulator its
// pulse words at the header's amplitude. Steps are 0.1 ms (the high-voltage
// stimulator's 50 us) times the header's factor.
#include "platform/usb/SimulatedOutputTrack.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>
#include <map>

struct Mu5Download
{
    uint16_t value = 0;
    uint16_t index = 0;
    std::vector<uint8_t> announce; // the data of the announce request
    std::vector<uint8_t> bytes;    // every bulk byte until the done request
    bool done = false;
};

struct Mu5Transfer
{
    UsbSetupPacket setup;
    std::vector<uint8_t> data;
};

class CSimulatedMu5Recorder : public CSimulatedUsbRecorder
{
public:
    static constexpr uint16_t PRODUCT_MU_NIVO = 0x0203;
    static constexpr uint16_t PRODUCT_SU2 = 0x0205;
    static constexpr uint16_t PRODUCT_SU2T = 0x0208;
    static constexpr uint16_t PRODUCT_DFU_MU_NIVO = 0x0206;
    static constexpr uint16_t PRODUCT_DFU_SU2 = 0x0207;
    static constexpr uint16_t PRODUCT_DFU_SU2T = 0x0209;
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr double CLOCK = 100000.0;

    CSimulatedMu5Recorder(std::string family, uint16_t productId, std::string serial, int usbFirmware);

    bool IsDfu() const;
    // The status block as the recorder reports it now.
    std::array<uint8_t, 16> GetStatus() const;
    void SetStatusByte(size_t index, uint8_t value);
    // The wireless link comes up after this many status reads since the last
    // set-up block; -1: never.
    void SetLinkAfterReads(int reads);
    void SetEncoder(uint8_t value);
    void SetSwitch(bool pressed);
    void SetSyncInput(bool set);
    void SetCalibrationBlock(const std::array<uint8_t, 64>& block);
    std::array<uint8_t, 64> GetCalibrationBlock() const;
    int GetStatusReads() const;

    // Host-to-device requests with their data, in order; the last data of a code.
    std::vector<Mu5Transfer> GetTransfers() const;
    void ClearTransfers();
    std::vector<uint8_t> GetLastData(uint8_t request) const;
    std::vector<Mu5Download> GetDownloads() const;
    bool IsSampling() const;
    uint16_t GetDivider() const;
    uint32_t GetSubFrameWords() const;

    static uint16_t AnalogWord(int input, uint64_t subFrame);
    static uint16_t DigitalWord(uint64_t subFrame);

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    bool OnBulkWrite(const uint8_t* data, uint32_t length) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;

private:
    void LayoutLocked();
    double IdleLevelLocked(int output) const;
    int LoopbackInputLocked() const;
    uint16_t LoopbackWordLocked(uint16_t s1) const;
    void ResetOutputsLocked();
    const std::vector<uint8_t>* TableLocked(int output) const;
    bool ProgramLocked(int output, CSimulatedOutputProgram& program) const;
    void StartOutputsLocked(uint32_t mask);
    void OutputKindLocked(int output, uint16_t value, uint8_t kind);

    int m_model = 47;
    bool m_dfu = false;
    std::array<uint8_t, 16> m_status{};
    std::array<uint8_t, 64> m_cal{};
    int m_linkAfter = 0;
    int m_readsSinceSetup = 0;
    int m_statusReads = 0;
    bool m_syncInput = false;
    std::vector<Mu5Transfer> m_transfers;
    std::map<uint8_t, std::vector<uint8_t>> m_lastData;
    std::vector<Mu5Download> m_downloads;
    bool m_downloading = false;
    bool m_sampling = false;
    std::array<uint8_t, 16> m_setup{};
    // The words of a sub-frame: analog input numbers, then outputs (100 + n), then 200 for the digital input.
    std::vector<int> m_layout;
    // The last header of each output (';' by index) and whether a table is loaded.
    std::map<int, std::vector<uint8_t>> m_headers;
    std::array<bool, 7> m_armed{};
    std::array<CSimulatedOutputTrack, 7> m_tracks;
};
