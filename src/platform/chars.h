// The character rule of the program's text, without Qt, so that the batch front end can use it.
// Private to src/platform.
#pragma once

namespace platform {

// Bytes of the character at p (1 to 4), p before pEnd: a well-formed UTF-8 sequence of two to
// four bytes is one character; any other byte is one character of its own, read as Latin-1.
int charBytes(const unsigned char *p, const unsigned char *pEnd);

// The code point of the character charBytes found at p.
char32_t charCode(const unsigned char *p, int nBytes);

} // namespace platform
