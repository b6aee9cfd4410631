#pragma once
// Where the tests find their file fixtures and the application's executable.
// The build writes these absolute paths into one small source file of its own,
// so that every other test file compiles alike in each checkout folder and
// ccache can serve it from another checkout's build.
#include <string>

// The folder tests/fixtures of the source tree.
std::string FixturesFolder();
// The application's executable in the build tree (window tests).
std::string ApplicationExecutable();
// The program that writes the help files (tools/MakeHelpFiles.cpp) in the build tree.
std::string HelpToolExecutable();
