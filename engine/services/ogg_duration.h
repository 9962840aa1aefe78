// Length of an Ogg Vorbis file from its headers alone: the sample rate of the identification header and the
// granule position (samples played) of the stream's last page. No decoding, no audio device.
#pragma once
#include <optional>
#include <string>

namespace eng::ogg {

// Seconds, or nothing (with no log line) when the file is missing or not Ogg Vorbis.
std::optional<double> vorbisDuration(const std::string& fullPath);

}  // namespace eng::ogg
