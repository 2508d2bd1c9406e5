/*
 * Turns a command line into calls of the option table's apply actions, and formats the same table
 * as help text. Arguments are handled strictly from left to right, and each option's action runs
 * as soon as its value is known, so options before a faulty one have already taken effect when
 * parsing fails. The number and size parsers are strict helpers that write their outputs only on
 * success.
 */
#include "platform/option_parser.h"

#include <algorithm>
#include <cstdlib>

namespace {
const OptionSpec* findSpec(const std::vector<OptionSpec>& specs, const std::string& name) {
    for (const OptionSpec& spec : specs)
        if (spec.name == name) return &spec;
    return nullptr;
}
}  // namespace

bool parseOptions(int argc, const char* const* argv, const std::vector<OptionSpec>& specs,
                  std::vector<std::string>& operands, std::string& error) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Anything shorter than "--x" or without the two dashes lands here. A lone "-" becomes an
        // operand, while "-v" or "-5" is refused unless "--" came earlier.
        if (optionsEnded || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            if (!optionsEnded && arg == "--") { optionsEnded = true; continue; }
            if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && arg != "--") {
                error = "unknown option " + arg;
                return false;
            }
            operands.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        std::string value;
        bool hasInlineValue = false;
        // Only the first '=' splits, so "--set=a=b" gives the name "set" and the value "a=b".
        size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasInlineValue = true;
        }
        const OptionSpec* spec = findSpec(specs, name);
        if (!spec) {
            error = "unknown option --" + name;
            return false;
        }
        // The empty test must come first, because front() below needs a non-empty valueName.
        if (spec->valueName.empty()) {
            if (hasInlineValue) {
                error = "--" + name + " takes no value";
                return false;
            }
        } else if (!hasInlineValue && spec->valueName.front() == '[') {
            // A next argument starting with '-' is left for the following round and value stays
            // empty, which apply sees just as it sees "--name=".
            if (i + 1 < argc && argv[i + 1][0] != '-') value = argv[++i];
        } else if (!hasInlineValue) {
            if (i + 1 >= argc) {
                error = "--" + name + " needs a value (" + spec->valueName + ")";
                return false;
            }
            // A required value is taken whatever it starts with, so "--shift -5" passes "-5" on.
            value = argv[++i];
        }
        std::string reason;
        if (!spec->apply(value, reason)) {
            error = "--" + name + ": " + (reason.empty() ? "bad value '" + value + "'" : reason);
            return false;
        }
    }
    return true;
}

std::string describeOptions(const std::vector<OptionSpec>& specs) {
    std::vector<std::string> heads;
    size_t width = 0;
    for (const OptionSpec& spec : specs) {
        std::string head = "  --" + spec.name + (spec.valueName.empty() ? "" : " " + spec.valueName);
        // The first pass finds the widest head, the second pads to it plus two spaces: beside "
        // --size WxH" (12 characters), "  --batch" (9) gets 5 spaces.
        width = std::max(width, head.size());
        heads.push_back(head);
    }
    std::string text;
    for (size_t i = 0; i < specs.size(); ++i)
        text += heads[i] + std::string(width - heads[i].size() + 2, ' ') + specs[i].help + "\n";
    return text;
}

bool parseInteger(const std::string& text, long low, long high, long& value) {
    // At most 18 characters, so the digits cannot overflow a 64-bit long in strtol.
    if (text.empty() || text.size() > 18) return false;
    // Checked by hand because strtol would accept leading blanks, a '+' and trailing text.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] >= '0' && text[i] <= '9') && !(i == 0 && text[i] == '-' && text.size() > 1)) return false;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < low || v > high) return false;
    value = v;
    return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    // A second 'x' stays in the right-hand part and fails there, as "1x2x3" does; an empty side
    // fails too.
    if (!parseInteger(text.substr(0, x), 1, 65535, w) || !parseInteger(text.substr(x + 1), 1, 65535, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
