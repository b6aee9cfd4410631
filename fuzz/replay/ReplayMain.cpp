// The fuzz targets in the test suite, without libFuzzer: each target runs over
// its committed corpus, then over a bounded run of deterministic mutants of it.
// A crash, a sanitizer report or a fault a target detects ends the process; the
// message names the input (corpus file, or mutant number to rebuild with
// --write). A hang shows as the test's timeout.
//
// Usage: fuzzReplay --list
//        fuzzReplay TARGET CORPUS_FOLDER [--mutations N] [--verbose] [--write N FILE]
#include "replay/FuzzTargetTable.h"
#include "replay/Mutator.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// Under AddressSanitizer its report ends the process without a signal.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define VGF_HAVE_SANITIZER_INTERFACE 1
#endif

namespace fs = std::filesystem;

namespace
{
// What runs now, for the last words of a crash (written with write(2) only).
char g_current[512] = "nothing";

void SayCurrent()
{
    const char head[] = "\nfuzzReplay: the fault came with ";
    [[maybe_unused]] ssize_t n = write(2, head, sizeof head - 1);
    n = write(2, g_current, std::strlen(g_current));
    n = write(2, "\n", 1);
}

void OnFatalSignal(int signal)
{
    SayCurrent();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

struct CCorpusFile
{
    std::string name;
    std::string bytes;
};

std::vector<CCorpusFile> ReadCorpus(const fs::path& folder)
{
    std::vector<CCorpusFile> corpus;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        if (!it->is_regular_file())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        corpus.push_back({it->path().filename().string(),
                          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    // Directory order differs between machines; the mutants must not.
    std::sort(corpus.begin(), corpus.end(), [](const CCorpusFile& a, const CCorpusFile& b) { return a.name < b.name; });
    return corpus;
}

// FNV-1a of the target's name: each target its own fixed sequence.
uint64_t SeedOf(const std::string& name)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

int Usage()
{
    std::fprintf(stderr, "usage: fuzzReplay --list | TARGET CORPUS_FOLDER [--mutations N] [--verbose] [--write N FILE]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
    {
        for (const CFuzzTargetEntry& t : FuzzTargetTable())
            std::printf("%s\n", t.name);
        return 0;
    }
    if (argc < 3)
        return Usage();
    const std::string targetName = argv[1];
    const fs::path corpusFolder = argv[2];
    long mutations = 2000;
    bool verbose = false;
    long writeIndex = -1;
    std::string writePath;
    for (int i = 3; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--mutations" && i + 1 < argc)
            mutations = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--write" && i + 2 < argc)
        {
            writeIndex = std::strtol(argv[++i], nullptr, 10);
            writePath = argv[++i];
        }
        else
            return Usage();
    }
    const auto& table = FuzzTargetTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const CFuzzTargetEntry& t) { return targetName == t.name; });
    if (found == table.end())
    {
        std::fprintf(stderr, "fuzzReplay: no target \"%s\"\n", targetName.c_str());
        return 2;
    }
    const std::vector<CCorpusFile> corpus = ReadCorpus(corpusFolder);
    if (corpus.empty())
    {
        std::fprintf(stderr, "fuzzReplay: the corpus %s is empty\n", corpusFolder.string().c_str());
        return 2;
    }

    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, OnFatalSignal);
#ifdef VGF_HAVE_SANITIZER_INTERFACE
    __sanitizer_set_death_callback(SayCurrent);
#endif

    const auto run = [&](const std::string& bytes) {
        if (verbose)
            std::fprintf(stderr, "%s\n", g_current);
        found->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };

    if (writeIndex < 0)
    {
        for (const CCorpusFile& file : corpus)
        {
            std::snprintf(g_current, sizeof g_current, "corpus file %s of target %s", file.name.c_str(),
                          targetName.c_str());
            run(file.bytes);
        }
    }

    size_t largest = 0;
    for (const CCorpusFile& file : corpus)
        largest = std::max(largest, file.bytes.size());
    CMutator mutator(SeedOf(targetName), std::max<size_t>(size_t{64} << 10, 2 * largest));
    for (long n = 0; n < mutations || n <= writeIndex; ++n)
    {
        const size_t a = static_cast<size_t>(n) % corpus.size();
        const size_t b = static_cast<size_t>(n / static_cast<long>(corpus.size()) + a + 1) % corpus.size();
        const std::string mutant = mutator.Mutate(corpus[a].bytes, corpus[b].bytes);
        if (n == writeIndex)
        {
            std::ofstream out(writePath, std::ios::binary | std::ios::trunc);
            out.write(mutant.data(), static_cast<std::streamsize>(mutant.size()));
            return out ? 0 : 1;
        }
        if (writeIndex >= 0)
            continue;
        std::snprintf(g_current, sizeof g_current,
                      "mutant %ld of target %s (of %s, partner %s); rebuild it with: fuzzReplay %s %s --write %ld FILE", n,
                      targetName.c_str(), corpus[a].name.c_str(), corpus[b].name.c_str(), targetName.c_str(),
                      corpusFolder.string().c_str(), n);
        run(mutant);
    }
    std::printf("%s: %zu corpus files and %ld mutants read without a fault\n", targetName.c_str(), corpus.size(),
                mutations);
    return 0;
}
