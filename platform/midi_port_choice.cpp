// Choosing a MIDI port by number or by a part of its name.
#include "platform/midi_input.h"

#include "platform/option_parser.h"

int findMidiPort(const std::vector<std::string>& ports, const std::string& spec, std::string& error) {
    long number = 0;
    // A spec made of digits is taken as a number before any name is looked at: with 3 ports, "2"
    // gives the third port and "3" fails here without a search by name.
    if (parseInteger(spec, 0, 1 << 20, number)) {
        if (number < long(ports.size())) return int(number);
        error = "there is no MIDI input port " + spec + " (" + std::to_string(ports.size()) + " ports)";
        return -1;
    }
    // Case counts, and the lowest index wins when several names contain spec.
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i].find(spec) != std::string::npos) return int(i);
    error = "no MIDI input port is named like '" + spec + "'";
    if (ports.empty()) error += " (there are no ports)";
    return -1;
}
