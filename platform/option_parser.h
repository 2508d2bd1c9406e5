// A small command-line parser: long options ("--name", "--name VALUE" or "--name=VALUE") from a
// table, and the operands left over. A program adds a row per option; each row's action stores the
// value where the program wants it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One option of a program.
struct OptionSpec {
    std::string name;                      // without the leading "--"
    std::string valueName;                 // empty for a switch; else shown in the help, e.g. "WxH";
                                           // in brackets ("[PORT]") the value may be left out: it is
                                           // then the next argument only when that is no option
    std::string help;                      // one line for --help
    // Stores the value (empty for a switch); returns false with a reason in error for a bad value.
    std::function<bool(const std::string& value, std::string& error)> apply;
};

// Parses argv[1..argc-1]: options from specs, everything else (and all after "--") into operands.
// False with a message naming the option for an unknown option, a missing or bad value.
bool parseOptions(int argc, const char* const* argv, const std::vector<OptionSpec>& specs,
                  std::vector<std::string>& operands, std::string& error);
// The option lines of a help text, one per spec, aligned.
std::string describeOptions(const std::vector<OptionSpec>& specs);
// Parses "WxH" (both 1..65535); false on anything else.
bool parseSize(const std::string& text, int& width, int& height);
// Parses a whole decimal integer in [low, high]; false on anything else.
bool parseInteger(const std::string& text, long low, long high, long& value);
