/*
 * Creates a randomly named folder under the system's temporary path on construction and deletes
 * its tree on destruction.
 */
#pragma once
// A fresh temporary folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <random>
#include <string>

class CTempDir
{
public:
    CTempDir()
    {
        std::random_device rd;
        auto base = std::filesystem::temp_directory_path();
        for (;;)
        {
            // create_directory returns false for a name already taken, so another number is drawn
            // until this object has made the folder itself.
            m_path = base / ("vgf-test-" + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(m_path, ec))
                break;
        }
    }
    ~CTempDir()
    {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy's destructor would delete the folder while the other object still uses it.
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Str() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};
