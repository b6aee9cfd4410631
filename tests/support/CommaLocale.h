#pragma once
// Switches the process to a comma-decimal locale for the life of the object, so
// that a test proves a reader or writer does not depend on the user's locale.
#include <gtest/gtest.h>
#include <clocale>
#include <string>

class CScopedCommaLocale
{
public:
    CScopedCommaLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_old = old ? old : "C";
        m_ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (m_ok)
        {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.1f", 1.5);
            m_ok = std::string(buf) == "1,5";
        }
    }
    ~CScopedCommaLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    CScopedCommaLocale(const CScopedCommaLocale&) = delete;
    CScopedCommaLocale& operator=(const CScopedCommaLocale&) = delete;

    // The locale is installed by scripts/deps.sh; its absence is a broken set-up, not a skip.
    bool IsActive() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

#define VGF_REQUIRE_COMMA_LOCALE(guard) \
    ASSERT_TRUE((guard).IsActive()) << "de_DE.UTF-8 is not installed (run scripts/deps.sh)"
