#pragma once
// Pictures of the screen as the X server holds it, read by ImageMagick's `import`
// (a client of its own, so no copy the toolkit keeps can stand in for the screen),
// and polling until the screen shows what a test expects.
#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

// The rectangle of the screen (an invalid image when it could not be read).
inline wxImage ScreenShot(const wxRect& rect)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("vgf_screen_" + std::to_string(getpid()) + ".png"))
                                 .string();
    const std::string command = "import -silent -window root -crop " + std::to_string(rect.width) + "x" +
                                std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" +
                                std::to_string(rect.y) + " +repage png:" + file + " 2>/dev/null";
    wxImage image;
    if (std::system(command.c_str()) == 0)
        image.LoadFile(file, wxBITMAP_TYPE_PNG);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return image;
}

// Pixels where the images differ (all of the second's when the sizes differ, -1
// when it is missing).
inline int DifferingPixels(const wxImage& a, const wxImage& b)
{
    if (!b.IsOk())
        return -1;
    if (!a.IsOk() || a.GetSize() != b.GetSize())
        return b.GetWidth() * b.GetHeight();
    int differing = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            differing += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                         a.GetBlue(x, y) != b.GetBlue(x, y);
    return differing;
}

// Lets the toolkit run and reads the rectangle until `ready` holds (before each
// read) and `shows` accepts the picture, for up to a minute (a loaded machine can
// be slow to paint); returns the last picture read.
inline wxImage WaitForScreen(const std::function<wxRect()>& rect, const std::function<bool()>& ready,
                             const std::function<bool(const wxImage&)>& shows)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    wxImage screen;
    while (std::chrono::steady_clock::now() < limit)
    {
        wxTheApp->Yield(true);
        if (ready())
        {
            screen = ScreenShot(rect());
            if (screen.IsOk() && shows(screen))
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return screen;
}
