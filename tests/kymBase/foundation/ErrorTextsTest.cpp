/*
 * Checks GetErrorText against a table of codes and then under a translation installed while the
 * program runs. For the second test, COneEntryLoader builds a message catalog in memory that
 * translates a single text, so no catalog file is needed. The translation object is global to
 * wxWidgets and is removed again before the results are compared.
 */
#include "foundation/ErrorTexts.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/translation.h>
#include <climits>
#include <memory>

namespace ErrorTextsTestFile
{

TEST(ErrorTexts, GivesTheTextOfEachCode)
{
    // Texts are compared to the last space and newline. Codes next to the ends of the known ranges
    // pin the fallbacks: 79 has its own text and 80 does not, and the same goes for -8 and -9, and
    // for -14 and -15.
    const struct
    {
        int code;
        const char* text;
    } cases[] = {
        {0, "No Error\n"},
        {1, "Error: division by zero   \n"},
        {7, "No Device Found\n"},
        {15, "Error: Opening File for Writing\n"},
        {16, "Error: Opening File for Reading\n"},
        {17, "Error  Communicating With Hardware\n"},
        {20, "Error: Insufficient Data to fulfil request\n"},
        {22, "Error: Channel Information not available\n"},
        {31, "Error: Downloading Dac Settings \n SendDacValues Failed\n"},
        {39, "Error: Invalid Block Selected \n"},
        {43, "Error: Invalid Channel Selected \n"},
        {44, "Error: Invalid Mark Selected \n"},
        {47, "Error: Creating Folder to Save Online data\n"},
        {50, "Error: Adding Mark: Need atleast one cursor on Screen for mark location\n"},
        {57, "Find Find Operation : End of Block Reached, check for end of Doc\n"},
        {62, "USB DEVICE ERROR: Creating Plgin \n"},
        {65, "USB DEVICE ERROR: geting Descriptor \n"},
        {75, "No Script Found. \n"},
        {76, "InValid Error Code\n"},
        {77, "Error! Selection across Blocks.\n"},
        {78, "Error! Saving Data File.\n"},
        {79, "Error: Time in the Text File out of Range\n"},
        {80, "InValid Error Code\n"},
        {1000, "InValid Error Code\n"},
        {INT_MAX, "InValid Error Code\n"},
        {-1, "Warning:\n"},
        {-2, "Trigger"},
        {-8, "Warning:No Recording in Process\n"},
        {-9, "Invalid Warning Code\n"},
        {-10, "Calibration Cancelled\n"},
        {-14, "Warning: Invalid Cursor Index"},
        {-15, "Invalid Warning Code\n"},
        {INT_MIN, "Invalid Warning Code\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetErrorText(c.code), wxString::FromUTF8(c.text)) << c.code;
}

namespace {
// Serves one catalog with one entry, standing in for a chosen language.
class COneEntryLoader : public wxTranslationsLoader
{
public:
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override
    {
        if (lang != wxT("de"))
            return nullptr;
        // A minimal .mo file (little-endian): one message, no header entry.
        static const char orig[] = "No Device Found\n";
        static const char trans[] = "Kein Geraet gefunden\n";
        // 44 bytes are the eleven 32-bit words of `header`: seven of the file header, then a
        // length and an offset for each of the two strings.
        std::string mo(44, '\0');
        // Writes the lowest byte first on any processor: 28 becomes 1C 00 00 00.
        auto put = [&mo](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                mo[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        const size_t origAt = mo.size();
        // sizeof takes in the closing zero byte, which the format wants after each string. The
        // original starts at 44 and takes 17 bytes, so the translation starts at 61.
        mo.append(orig, sizeof orig);
        const size_t transAt = mo.size();
        mo.append(trans, sizeof trans);
        // The string tables follow the seven header words: the original's entry at 7 * 4 = 28, the
        // translation's 8 bytes later at 36. The lengths leave out the closing zero, hence the -
        // 1.
        const uint32_t header[] = {0x950412de, 0, 1, 28, 36, 0, 0,
                                   sizeof orig - 1, uint32_t(origAt), sizeof trans - 1, uint32_t(transAt)};
        for (size_t i = 0; i < std::size(header); ++i)
            put(4 * i, header[i]);
        // The buffer only points at the bytes of `mo`, so `mo` must stay alive and unchanged
        // during the call.
        return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(mo.data(), mo.size()), domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override
    {
        wxArrayString langs;
        langs.Add(wxT("de"));
        return langs;
    }
};
} // namespace

TEST(ErrorTexts, FollowsTheLanguageChosenAfterStart)
{
    EXPECT_EQ(GetErrorText(7), wxT("No Device Found\n"));
    auto* translations = new wxTranslations;
    // The translations object takes ownership of the loader.
    translations->SetLoader(new COneEntryLoader);
    translations->SetLanguage(wxT("de"));
    ASSERT_TRUE(translations->AddCatalog(wxT("vgftest")));
    wxTranslations::Set(translations);   // takes ownership
    const wxString translated = GetErrorText(7);
    // Code 15 has no entry in the catalog, so its text must come back as it is.
    const wxString untranslated = GetErrorText(15);
    // Deletes the installed object and its catalog; the last check below sees the plain text
    // again.
    wxTranslations::Set(nullptr);
    EXPECT_EQ(translated, wxT("Kein Geraet gefunden\n"));
    EXPECT_EQ(untranslated, wxT("Error: Opening File for Writing\n"));
    EXPECT_EQ(GetErrorText(7), wxT("No Device Found\n"));
}

}  // namespace ErrorTextsTestFile
