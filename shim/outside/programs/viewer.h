// What the stand-in programs share: one top-level window of a class and title of
// theirs showing lines of text, shown as the parent's start-up record asks, a
// message loop until it is closed.
#pragma once

#include "base/types.h"

#include <string>
#include <vector>

int runViewer(const char* className, const std::string& title, DWORD style, const std::vector<std::string>& lines,
              int x, int y, int width, int height);
// The text of a file through the drive map; false when it cannot be read.
bool readText(const std::string& path, std::string& text);
std::vector<std::string> splitLines(const std::string& text);
