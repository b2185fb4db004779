#pragma once
// The entry point's arguments, as UTF-8 texts.

#include <string>
#include <vector>

namespace host {

// Every argument after the program name, in order; one that is not valid UTF-8 becomes "" in its place.
std::vector<std::string> CollectEntrypointArguments(int argc, char** argv);
// The text when it is valid UTF-8, else the empty text; a null text gives the empty text.
std::string ToUtf8(const char* text);

}  // namespace host
