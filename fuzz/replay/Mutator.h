#pragma once
// A deterministic mutator for the replay in the test suite: from a fixed seed it
// derives the same inputs on every machine and every run, so that a fault it
// finds is found again by number. Mutations: bit flips, byte changes, inserts
// and deletions, truncation, integer fields set to their extremes (binary, both
// byte orders, and decimal numbers in text), copies of a chunk, and splices of
// two inputs.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

class CMutator
{
public:
    CMutator(uint64_t seed, size_t maxSize) : m_random(seed), m_max_size(maxSize) {}

    // One mutant of `input`; `other` is the partner of a splice.
    std::string Mutate(const std::string& input, const std::string& other);

private:
    size_t Below(size_t n); // 0 <= result < n; 0 when n is 0
    void FlipBit(std::string& s);
    void SetByte(std::string& s);
    void InsertBytes(std::string& s);
    void DeleteBytes(std::string& s);
    void Truncate(std::string& s);
    void BinaryExtreme(std::string& s);
    void DecimalExtreme(std::string& s);
    void CopyChunk(std::string& s);
    void Splice(std::string& s, const std::string& other);

    std::mt19937_64 m_random;
    size_t m_max_size;
};
