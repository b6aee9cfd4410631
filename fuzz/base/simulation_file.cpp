// A waveform simulation file (".kymsim") as the stimulator's ECG simulator reads it.
#include "FuzzSupport.h"

#include "channels/SimulationFile.h"

// Reads the input as a simulation file and checks the sample count against one derived from the
// input's size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        SimulationFile file;
        const int32_t count = file.Read(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymsim", data, size));
        // Leftover bytes are dropped: 11 after the header give 2 samples. Testing the size first
        // keeps the unsigned subtraction from wrapping.
        const size_t whole = size >= SimulationFile::HEADER_BYTES ? (size - SimulationFile::HEADER_BYTES) / 4 : 0;
        if (count != SimulationFile::READ_FAILED && file.GetSamples().size() != std::min(whole, SimulationFile::MAX_SAMPLES))
            vgf::fuzz::Fail("the samples read are not the whole words the file holds");
    }
    vgf::fuzz::AfterCall();
    return 0;
}
