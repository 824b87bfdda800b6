#pragma once
// Unpacking the saved download packages into the external analysis tree (or,
// for a new program file, into the download folder). A package comes from
// the server, so every count, length and terminator in it is checked
// against the bytes that are really there; an item that does not fit ends
// its package, and no name in it can reach outside its folder.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "download/ExternalTree.h"

struct UnpackContext {
    ExternalTreePaths paths;
    // Progress: kind (0: as before), status text, size and done of the package.
    std::function<void(std::uint16_t kind, const std::string& text, std::int32_t size, std::int32_t done)> progress;
    // Lets the window breathe; false when the conversion is to stop.
    std::function<bool()> pump;
    // Shows the program package's message, or the failure.
    std::function<void(const std::string& text)> notify;
};

// Converts every "ph<N>.tmp" of the package folder (a program path ending in
// a separator) in the order of N, deleting each; false when a stop was asked.
bool UnpackDownloadFiles(const std::string& folder, UnpackContext& context);

// One package; false when a stop was asked.
bool DispatchDownloadPackage(std::span<const std::uint8_t> package, UnpackContext& context);

// Writers of the package families.
bool WriteDownloadedBars(std::span<const std::uint8_t> package, UnpackContext& context, std::uint16_t kind);
bool WriteDownloadedTend(std::span<const std::uint8_t> package, UnpackContext& context);
bool WriteDownloadedText(std::span<const std::uint8_t> package, UnpackContext& context, std::uint16_t kind);
void WriteProgramUpdate(std::span<const std::uint8_t> package, UnpackContext& context);

// A program file name fit to be written: [A-Za-z0-9._-] only, no leading
// dot, and none of the terminal's own files.
bool IsPlainProgramName(const std::string& name);
