// Other files of a face, found through fontconfig. Private to src/platform.
#pragma once

#include <QRawFont>

#include <string>
#include <vector>

namespace platform {

// The TrueType and OpenType files fontconfig holds for the face raw is, when raw's own file is
// another kind (a Type 1 font, say): the same family, weight, slant and width as raw's file,
// those of raw's style name first. Debian installs such faces side by side in both kinds.
std::vector<std::string> outlineFilesOf(const QRawFont &raw);

} // namespace platform
