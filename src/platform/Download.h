#pragma once
// Fetching one small file over HTTP, in bounded time, on the GUI thread: the
// event loop keeps running while it waits, so timers and repaints go on.

#include <cstddef>
#include <string>

namespace platform {

inline constexpr int kDownloadTimeoutMs = 10000;
inline constexpr std::size_t kDownloadMaxBytes = 16u << 20;

// Fetches `url` (http or https) into the file `path` (a program path). Only a
// 200 answer within the time and size bounds is kept; it replaces the file
// through a temporary name, so a failed or partial fetch leaves the old file
// as it was. No redirect is followed to another scheme.
bool DownloadToFile(const std::string& url, const std::string& path, int timeoutMs = kDownloadTimeoutMs);

}  // namespace platform
