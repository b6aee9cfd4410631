// Drawing a 16-channel chart of one million samples per channel into a bitmap
// 1920 pixels wide, offscreen as the window and the copy command do. Goal: a
// frame in under 16 ms. Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymMultiChart.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int CHANNELS = 16;
constexpr int SAMPLES = 1000000;

// Signal shapes: a slow wave with a little noise (a few percent of the height per
// pixel column, like most recorded traces) or a fast wave that fills nearly the
// whole height of every column (the worst case for the rasteriser).
float Sample(int shape, int c, int i)
{
    if (shape == 0)
        return static_cast<float>(std::sin(i * 3e-5 * (c + 1)) * 0.8 + ((i * 7919) % 101) * 0.0005);
    return static_cast<float>(std::sin(i * 0.001 * (c + 1)) * 0.8 + (i % 97) * 0.001);
}

void BM_MultiChartFrame(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    std::vector<CChannelUnitsSettings> settings(CHANNELS);
    std::vector<std::unique_ptr<CDisplayChannel>> channels;
    std::vector<CDisplayChannel*> view;
    for (int c = 0; c < CHANNELS; ++c)
    {
        settings[static_cast<size_t>(c)].SetTop(1.0);
        settings[static_cast<size_t>(c)].SetBottom(-1.0);
        settings[static_cast<size_t>(c)].SetColour(wxColour(static_cast<unsigned char>(15 * c), 0, 128));
        auto channel = std::make_unique<CDisplayChannel>(static_cast<uint32_t>(c), DISPLAY_KIND_ANALOG,
                                                         &settings[static_cast<size_t>(c)]);
        for (int i = 0; i < SAMPLES; ++i)
            channel->AppendValue(Sample(shape, c, i));
        view.push_back(channel.get());
        channels.push_back(std::move(channel));
    }
    DisplayState().m_num_data_points = SAMPLES;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* chart = new CKymMultiChart(frame, wxID_ANY);
    chart->SetViewChannels(view);
    for (auto _ : state)
    {
        wxBitmap bitmap = chart->RenderBitmap(1920, 1080);
        benchmark::DoNotOptimize(bitmap);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(CHANNELS) * SAMPLES);
    frame->Destroy();
}
BENCHMARK(BM_MultiChartFrame)->ArgName("dense")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}   // namespace

int main(int argc, char** argv)
{
    // A real application object: windows and bitmaps need the GUI toolkit started.
    wxApp::SetInstance(new wxApp);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
