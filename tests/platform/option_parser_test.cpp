/*
 * Runs the option parser on small command lines. A table of options is built around a result
 * struct, each handler stores its value there, and the tests compare the struct, the leftover
 * operands and the error text.
 */
#include "platform/option_parser.h"

#include <gtest/gtest.h>

namespace {
struct Parsed {
    bool flag = false;
    std::string name;
    int width = 0, height = 0;
};

// The handlers hold a reference to p, so it must outlive the returned table.
std::vector<OptionSpec> specsFor(Parsed& p) {
    return {
        {"flag", "", "a switch", [&p](const std::string&, std::string&) { p.flag = true; return true; }},
        {"name", "TEXT", "a value", [&p](const std::string& v, std::string&) { p.name = v; return true; }},
        {"size", "WxH", "a size", [&p](const std::string& v, std::string& e) {
             // The handler words only its own complaint; the parser puts the option's name in
             // front, giving "--size: expected WxH, got '640'".
             if (!parseSize(v, p.width, p.height)) { e = "expected WxH, got '" + v + "'"; return false; }
             return true;
         }},
    };
}

bool parse(std::vector<const char*> args, Parsed& p, std::vector<std::string>& operands, std::string& error) {
    // The first argument is taken as the program's name and not parsed, so one is put in front of
    // the test's own.
    args.insert(args.begin(), "prog");
    return parseOptions(static_cast<int>(args.size()), args.data(), specsFor(p), operands, error);
}
}  // namespace

TEST(OptionParser, OptionsValuesAndOperandsInAnyOrder) {
    Parsed p;
    std::vector<std::string> operands;
    std::string error;
    // A value may follow as the next argument or after an equals sign. The bare -- ends the
    // options, so the second --flag is an operand.
    ASSERT_TRUE(parse({"a", "--flag", "--name", "x y", "b", "--size=640x480", "--", "--flag", "-"}, p, operands, error)) << error;
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.name, "x y");
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(operands, (std::vector<std::string>{"a", "b", "--flag", "-"}));
}

TEST(OptionParser, ErrorsNameTheOption) {
    struct Case {
        std::vector<const char*> args;
        const char* expected;
    };
    const Case cases[] = {
        {{"--nope"}, "unknown option --nope"},
        {{"-x"}, "unknown option -x"},
        {{"--name"}, "--name needs a value (TEXT)"},
        {{"--flag=1"}, "--flag takes no value"},
        {{"--size", "640"}, "--size: expected WxH, got '640'"},
    };
    for (const Case& c : cases) {
        Parsed p;
        std::vector<std::string> operands;
        std::string error;
        EXPECT_FALSE(parse(c.args, p, operands, error)) << c.expected;
        EXPECT_EQ(error, c.expected);
    }
}

TEST(OptionParser, SizesAndIntegers) {
    int w = 0, h = 0;
    EXPECT_TRUE(parseSize("1x65535", w, h));
    EXPECT_EQ(h, 65535);
    // The refused forms include a zero side, a sign, an upper-case X, an inner space and a number
    // too large for an int.
    for (const char* bad : {"", "x", "640x", "x480", "0x480", "640x480x2", "-640x480", "640X480", "64 0x480", "99999999999999999999x1"})
        EXPECT_FALSE(parseSize(bad, w, h)) << bad;
    long v = 0;
    EXPECT_TRUE(parseInteger("-5", -10, 10, v));
    EXPECT_EQ(v, -5);
    // 11 is a well-formed integer, refused only for lying above the upper bound of 10.
    EXPECT_FALSE(parseInteger("11", -10, 10, v));
    EXPECT_FALSE(parseInteger("1.5", -10, 10, v));
}
