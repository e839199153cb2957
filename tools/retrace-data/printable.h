// Text from a file or a library made fit to show: what is not printable (control
// characters, bytes that are not UTF-8, as a binary file's bytes quoted by a reader) shows
// as '?', and a long quote is cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rdata {

// `text` with every character that is not printable UTF-8 (a tab excepted) as '?'; cut to
// at most `most` characters, with "..." after, when it is longer.
std::string Printable(std::string_view text, std::size_t most = std::string::npos);

}  // namespace rdata
