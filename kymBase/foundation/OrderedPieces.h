#pragma once
// An output made in pieces side by side and written in order: worker threads make
// pieces 0 .. count - 1 into a ring of buffers a few pieces ahead of the writing,
// and the calling thread writes each piece as soon as it is made, in order. The
// threads live for the whole output, and the buffers keep their memory from piece
// to piece, so neither is made again for every piece. One thread writes: writes
// into one file wait for each other in the system (the file's lock), and makers
// that wrote their own pieces at their places took a third more processor time
// and were no faster on a busy machine.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Bytes written in place: the maker asks for room, writes, and says where it ended.
// Unlike a string it neither zero-fills on growth nor copies through an extra
// buffer, and cleared it keeps its memory.
class CPieceBuffer
{
public:
    // Room for n more bytes at the end (more may follow without a copy).
    char* Room(size_t n)
    {
        if (m_size + n > m_capacity)
        {
            const size_t capacity = std::max(m_size + n, 2 * m_capacity);
            std::unique_ptr<char[]> grown(new char[capacity]);
            std::copy(m_data.get(), m_data.get() + m_size, grown.get());
            m_data = std::move(grown);
            m_capacity = capacity;
        }
        return m_data.get() + m_size;
    }
    void Commit(const char* end) { m_size = static_cast<size_t>(end - m_data.get()); }
    void Append(const std::string& text) { Commit(std::copy(text.begin(), text.end(), Room(text.size()))); }
    void Clear() { m_size = 0; }
    const char* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Makes and writes `count` pieces with up to `workers` threads (with one or none the
// calling thread makes them itself). `make` fills the cleared buffer with piece p and
// must touch nothing another piece touches; `write` takes the pieces in order.
// Returns false as soon as a write does: nothing more is made or written.
bool MakeAndWriteInOrder(int64_t count, size_t workers, const std::function<void(int64_t, CPieceBuffer&)>& make,
                         const std::function<bool(const CPieceBuffer&)>& write);
