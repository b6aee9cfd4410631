// The expression evaluator on a 10-term formula of A to D and T over 10 million
// samples (ten passes over one million samples of four channels at 1 kHz), each next
// to the same formula written as a C++ lambda over the same samples, timed in the
// same iteration (CPU time of the benchmark's thread):
//
// - BM_ExpressionPerSample: ExprParserEvaluateValues once per sample, as the
//   acquisition worker evaluates a channel-math channel.
// - BM_ArithmeticChannel: the channel-math function itself (CKymOnlineArithmeticData,
//   function type 6) on a sample frame per sample: frame reads, time and evaluation.
// - BM_ExpressionBlock: ExprParserEvaluateBlock over the samples, as a block-wise
//   recomputation can evaluate them.
//
// Counters: "Msamples_s" of the evaluator and "lambda_Msamples_s" of the lambda
// measured in the same iteration, and "x_lambda", the evaluator's time over the
// lambda's (goal: at most 10). Each iteration checks that every sample was
// evaluated (count) and that the sum of the results equals the lambda's to 1e-9.
#include "analysis/CompChannelSettings.h"
#include "computed/ExprParser.h"
#include "computed/KymOnlineExpressionFunctions.h"

#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"

#include "CpuTime.h"
#include <wx/init.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int CHANNEL_SAMPLES = 1000 * 1000;
constexpr int PASSES = 10;
constexpr int64_t TOTAL = int64_t{CHANNEL_SAMPLES} * PASSES;
constexpr double RATE = 1000.0;
const wchar_t* const FORMULA = L"A*1.5+B*2-C/4+D*D+A*B-C*0.5+D*3+T*2-B/3+(A-D)*0.25";

double Formula(double a, double b, double c, double d, double t)
{
    return a * 1.5 + b * 2 - c / 4 + d * d + a * b - c * 0.5 + d * 3 + t * 2 - b / 3 + (a - d) * 0.25;
}

struct CInput
{
    std::array<std::vector<float>, 4> channels;
    CInput()
    {
        uint32_t seed = 12345;
        for (int k = 0; k < 4; ++k)
        {
            channels[static_cast<size_t>(k)].resize(CHANNEL_SAMPLES);
            for (int i = 0; i < CHANNEL_SAMPLES; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                channels[static_cast<size_t>(k)][static_cast<size_t>(i)] =
                    static_cast<float>(std::sin(0.001 * i * (k + 1)) + 0.1 * (static_cast<double>(seed >> 8) / (1 << 24)));
            }
        }
    }
};

const CInput& Input()
{
    static const CInput input;
    return input;
}

// The lambda over the same samples: its sum and its CPU seconds.
double LambdaPass(double& seconds)
{
    const CInput& in = Input();
    const auto f = [](double a, double b, double c, double d, double t) { return Formula(a, b, c, d, t); };
    const double t0 = ThreadCpuSeconds();
    double sum = 0.0;
    int64_t n = 0;
    for (int pass = 0; pass < PASSES; ++pass)
        for (int i = 0; i < CHANNEL_SAMPLES; ++i, ++n)
            sum += static_cast<float>(f(in.channels[0][static_cast<size_t>(i)], in.channels[1][static_cast<size_t>(i)],
                                        in.channels[2][static_cast<size_t>(i)], in.channels[3][static_cast<size_t>(i)],
                                        static_cast<double>(n) / RATE));
    benchmark::DoNotOptimize(sum);
    seconds = ThreadCpuSeconds() - t0;
    return sum;
}

// Times `evaluate` (returns the sum of its results and counts its samples) next to
// the lambda, checks it and reports the counters.
template <typename Evaluate>
void Compare(benchmark::State& state, Evaluate evaluate)
{
    double lambdaSeconds = 0.0, evaluatorSeconds = 0.0;
    for (auto _ : state)
    {
        int64_t count = 0;
        const double t0 = ThreadCpuSeconds();
        double sum = evaluate(count);
        const double seconds = ThreadCpuSeconds() - t0;
        bench::SpoilIfRequested(sum);
        state.SetIterationTime(seconds);
        evaluatorSeconds += seconds;
        double lambdaPass = 0.0;
        const double expected = LambdaPass(lambdaPass);
        lambdaSeconds += lambdaPass;
        if (count != TOTAL)
        {
            state.SkipWithError("not every sample was evaluated");
            return;
        }
        if (!(std::fabs(sum - expected) <= 1e-9 * std::fabs(expected)))
        {
            char text[160];
            std::snprintf(text, sizeof text, "sum %.17g differs from the lambda's %.17g", sum, expected);
            state.SkipWithError(text);
            return;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * TOTAL);
    state.counters["Msamples_s"] = static_cast<double>(TOTAL) * iterations / evaluatorSeconds / 1e6;
    state.counters["lambda_Msamples_s"] = static_cast<double>(TOTAL) * iterations / lambdaSeconds / 1e6;
    state.counters["x_lambda"] = evaluatorSeconds / lambdaSeconds;
}

struct CCompiled
{
    ExprParser parser;
    CCompiled()
    {
        ExprParserInit(&parser);
        if (ExprParserCompile(&parser, FORMULA, 5, 'A', 'B', 'C', 'D', 'T') != -1)
            std::fprintf(stderr, "the formula does not compile\n");
    }
    ~CCompiled() { ExprParserFree(&parser); }
};

void BM_ExpressionPerSample(benchmark::State& state)
{
    const CInput& in = Input();
    CCompiled compiled;
    Compare(state, [&](int64_t& n) {
        double sum = 0.0;
        double values[5];
        for (int pass = 0; pass < PASSES; ++pass)
            for (int i = 0; i < CHANNEL_SAMPLES; ++i, ++n)
            {
                for (size_t k = 0; k < 4; ++k)
                    values[k] = in.channels[k][static_cast<size_t>(i)];
                values[4] = static_cast<double>(n) / RATE;
                sum += static_cast<float>(ExprParserEvaluateValues(&compiled.parser, values));
            }
        return sum;
    });
}
BENCHMARK(BM_ExpressionPerSample)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ArithmeticChannel(benchmark::State& state)
{
    const CInput& in = Input();
    CCompChannelSettings definition;
    definition.m_functionType = 6;
    definition.m_expression = FORMULA;
    definition.m_samplingRate = RATE;
    for (int k = 0; k < 4; ++k)
        definition.m_sourceChannels[k] = k;
    if (!CKymOnlineArithmeticData(definition).CompiledOwnExpression())
        state.SkipWithError("the formula does not compile");
    std::array<float, 256> frame{};
    Compare(state, [&](int64_t& n) {
        // A new channel per pass over the samples: its time starts at 0 like the lambda's
        // (building it takes microseconds).
        CKymOnlineArithmeticData function(definition);
        double sum = 0.0;
        for (int pass = 0; pass < PASSES; ++pass)
            for (int i = 0; i < CHANNEL_SAMPLES; ++i, ++n)
            {
                for (size_t k = 0; k < 4; ++k)
                    frame[k] = in.channels[k][static_cast<size_t>(i)];
                sum += function.Calculate(frame.data());
            }
        return sum;
    });
}
BENCHMARK(BM_ArithmeticChannel)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExpressionBlock(benchmark::State& state)
{
    const CInput& in = Input();
    CCompiled compiled;
    std::array<std::vector<double>, 5> columns;
    for (size_t k = 0; k < 4; ++k)
        columns[k].assign(in.channels[k].begin(), in.channels[k].end());
    columns[4].resize(CHANNEL_SAMPLES);
    const double* pointers[5];
    for (size_t k = 0; k < 5; ++k)
        pointers[k] = columns[k].data();
    std::vector<double> results(CHANNEL_SAMPLES);
    std::vector<double> scratch(ExprParserBlockScratchSize(&compiled.parser));
    Compare(state, [&](int64_t& n) {
        double sum = 0.0;
        for (int pass = 0; pass < PASSES; ++pass)
        {
            for (int i = 0; i < CHANNEL_SAMPLES; ++i)
                columns[4][static_cast<size_t>(i)] = static_cast<double>(n + i) / RATE;
            ExprParserEvaluateBlock(&compiled.parser, pointers, CHANNEL_SAMPLES, results.data(), nullptr,
                                    scratch.data());
            for (double r : results)
                sum += static_cast<float>(r);
            n += CHANNEL_SAMPLES;
        }
        return sum;
    });
}
BENCHMARK(BM_ExpressionBlock)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_expression",
                       "every sample evaluated, the sum of the results against the same formula as a C++ lambda to 1e-9; "
                       "timed beside that lambda over the same samples, in the same iteration");
    AddCounterGoal("", "x_lambda", "<=", 10.0);
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Input(); // built before the first timing
    return RunSelectedBenchmarks();
}
