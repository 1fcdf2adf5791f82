// bbcolour-cli as a process: what a script sees on its streams and exit status.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "bbcolour/colour_code.h"
#include "bbcolour/charset.h"
#include "encoding.h"

namespace {

// Exit status of the tool, or -1 when it did not exit normally (killed by a signal), with the full
// bytes it wrote to standard output and standard error.
struct Result {
    int status;
    std::string out, err;
};

// Each test gets a fresh folder from mkdtemp, and every Run leaves the files "stdin", "out" and
// "err" in it, which is why the Names checks always expect those three.
class CliTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the template has to be a writable array rather
        // than a pointer to a literal.
        char tmpl[] = "/tmp/bbcolour-cli-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement
        // and the file is complete before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Runs the tool with `args` (shell words) and `stdinBytes` on standard
    // input, in `locale` (whatever the test's own environment says).
    Result Run(const std::string& args, const std::string& stdinBytes = "", const std::string& locale = "C.UTF-8") {
        // Standard input comes from a file rather than a pipe, so input bytes, NULs included,
        // reach the tool exactly and the shell needs no quoting for them.
        const std::string in = Write("stdin", stdinBytes);
        // LANGUAGE is removed so that only LC_ALL picks the messages' language. `args` is pasted
        // into the command unquoted, so callers put paths holding spaces inside single quotes.
        const std::string command = "env -u LANGUAGE LC_ALL=" + locale + " " + BBCOLOUR_CLI + " " + args + " <'" +
                                    in + "' >'" + dir_ + "/out' 2>'" + dir_ + "/err'";
        // std::system returns a wait status, not the exit code: WIFEXITED tells a normal exit from
        // a death by signal.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ + "/out"), Slurp(dir_ + "/err")};
    }

    // The names in the test's folder.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] != '\0' && std::string(e->d_name) != "..")) names.insert(e->d_name);
        closedir(d);
        return names;
    }

    std::string dir_;
};

// Four units ("a", the three-byte UTF-8 character, CR and LF) give four tags. A fresh generator
// starts at 2923BE, and the output comes back in UTF-8.
TEST_F(CliTest, ColoursUtf8FromStandardInput) {
    const Result r = Run("", "a\xE4\xB8\xAD\r\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "[color=#2923BE]a[/color][color=#84E16C]\xE4\xB8\xAD[/color]"
              "[color=#D6AE52]\r[/color][color=#9049F1]\n[/color]");
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, EachRunStartsTheSequenceAfresh) {
    const std::string file = Write("in.txt", "ab");
    const std::string expected = "[color=#2923BE]a[/color][color=#84E16C]b[/color]";
    EXPECT_EQ(Run("'" + file + "'").out, expected);
    // "--" ends the options, so the quoted path is taken as FILE even if it began with "-".
    EXPECT_EQ(Run("--encoding utf-8 -- '" + file + "'").out, expected);
}

TEST_F(CliTest, PassesGbBytesThrough) {
    // A four-byte GB18030 sequence is one unit and passes through byte for byte, as does the
    // two-byte D6 D0.
    const std::string emoji = "\x94\x39\xFC\x36";
    EXPECT_EQ(Run("--encoding gb18030", "\xD6\xD0" + emoji).out,
              "[color=#2923BE]\xD6\xD0[/color][color=#84E16C]" + emoji + "[/color]");
    // "{" followed by a GBK lead byte stays two separate units.
    EXPECT_EQ(Run("--encoding=gbk", "{\xD6\xD0").out, "[color=#2923BE]{[/color][color=#84E16C]\xD6\xD0[/color]");
}

// What Notepad and PowerShell write: UTF-8 with a mark, UTF-16 with a mark
// (both byte orders); and GB18030 with its mark. Each gives the markup of
// the same text, the mark left out, in the encoding --encoding names.
TEST_F(CliTest, MarkedInputGivesTheMarkupOfTheTextAlone) {
    // The same four characters are written once in UTF-8 and once in GB18030 bytes. The UTF-16
    // literals need an explicit length of 10 (a 2-byte mark plus 4 two-byte characters), because
    // their embedded NULs would otherwise end the string.
    const std::string utf8 = "a\xE4\xB8\xAD\r\n", gb = "a\xD6\xD0\r\n";
    const std::string inputs[] = {
        "\xEF\xBB\xBF" + utf8,
        std::string("\xFF\xFE" "a\0\x2D\x4E\r\0\n\0", 10),
        std::string("\xFE\xFF\0a\x4E\x2D\0\r\0\n", 10),
        "\x84\x31\x95\x33" + gb,
    };
    // These reference outputs come from unmarked input, so each marked variant must equal them
    // once its mark is dropped.
    const std::string fromUtf8 = Run("", utf8).out, asGb = Run("--encoding gb18030", gb).out;
    for (const std::string& input : inputs) {
        const Result r = Run("", input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, fromUtf8);
        // With gbk, a marked UTF-8, UTF-16 or GB18030 input is converted into GBK bytes that equal
        // the plain GB18030 run, since every character here exists in GBK.
        EXPECT_EQ(Run("--encoding gbk", input).out, asGb);
    }
}

TEST_F(CliTest, WritesPreviewHtml) {
    // "]" and a four-byte UTF-8 character each become one span. The space before the closing quote
    // is part of the preview HTML's fixed form.
    const Result r = Run("--html", "]\xF0\x9F\x98\x80");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "<span style=\"color:#2923BE \">]</span>"
              "<span style=\"color:#84E16C \">\xF0\x9F\x98\x80</span>");
}

TEST_F(CliTest, LargeInputGivesTheSameCodeAsOneGeneration) {
    // Far more than one internal piece: the sequence must run on unbroken.
    std::string gb, utf8;
    // Each line is 9 UTF-8 bytes or 8 GB18030 bytes, so 40000 lines make 320000 engine bytes,
    // close to five times the 64 KiB piece size.
    for (int i = 0; i < 40000; ++i) {
        gb += "a{b\xD6\xD0~\r\n";
        utf8 += "a{b\xE4\xB8\xAD~\r\n";
    }
    bbcolour::RandomGenerator generator;
    const std::string code = bbcolour::GenerateColourCode(gb, generator);
    std::string expected;
    bbcolour::charset::Gb18030ToUtf8().Append(code, expected);

    const Result r = Run("", utf8);
    ASSERT_EQ(r.status, 0) << r.err;
    // EXPECT_TRUE on == keeps a failure from printing both strings of several hundred kilobytes.
    EXPECT_TRUE(r.out == expected);
    EXPECT_TRUE(Run("--encoding gb18030", gb).out == code);
}

// Every Unicode scalar value but NUL, in one text: the units between the
// tags give back exactly the input.
TEST_F(CliTest, EveryCharacterSurvives) {
    std::string all;
    // 1 through 0x10FFFF without the 2048 surrogates gives 1112063 scalar values.
    for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        bbcolour::charset::AppendUtf8(cp, all);
    }
    const Result r = Run("", all);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string units;
    std::size_t tags = 0;
    // A tag is "[color=#", six hex digits and "]", so the unit starts 15 bytes in. Searching for
    // "[/color]" from byte 16 means each unit has at least one byte.
    for (std::size_t pos = 0; pos < r.out.size(); ++tags) {
        ASSERT_EQ(r.out.compare(pos, 8, "[color=#"), 0) << "at " << pos;
        const std::size_t end = r.out.find("[/color]", pos + 16);
        ASSERT_NE(end, std::string::npos);
        units.append(r.out, pos + 15, end - pos - 15);
        pos = end + 8;
    }
    EXPECT_EQ(tags, 1112063u - 2);  // "{|" and "}~" are units of two bytes
    EXPECT_TRUE(units == all);
}

// --output: the same bytes as standard output, in every form of the option;
// a file that is there is replaced and keeps its permissions.
TEST_F(CliTest, OutputFileHoldsWhatStandardOutputWould) {
    // The output name holds a space and a non-ASCII character, which exercises the quoting and the
    // UTF-8 path.
    const std::string out = dir_ + "/out \xE4\xB8\xAD.txt";
    const struct {
        std::string args, input;
    } cases[] = {
        {"", "a\xE4\xB8\xAD\r\n"},
        {"--html", "]\xF0\x9F\x98\x80"},
        {"--encoding gb18030", "\xD6\xD0\x94\x39\xFC\x36"},
        {"", std::string("\xFF\xFE" "a\0\x2D\x4E", 6)},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string expected = Run(c.args, c.input).out;
        for (const std::string& option : {"-o '" + out + "'", "--output '" + out + "'", "--output='" + out + "'"}) {
            // Each round starts from an old file with mode 0604, so a pass shows the content was
            // replaced and the mode was carried over to the new file.
            Write("out \xE4\xB8\xAD.txt", "old");
            chmod(out.c_str(), 0604);
            const Result r = Run(c.args + " " + option, c.input);
            EXPECT_EQ(r.status, 0) << option << ": " << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(Slurp(out) == expected) << option;
            struct stat info;
            ASSERT_EQ(stat(out.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0604u);
        }
    }
    // After twelve replacements, no hidden temporary may remain beside the output.
    EXPECT_EQ(Names(), (std::set<std::string>{"err", "out", "out \xE4\xB8\xAD.txt", "stdin"}));
    EXPECT_EQ(Run("-o -", "a").out, "[color=#2923BE]a[/color]");  // "-" is standard output
}

// A failure leaves the file that was there, or none, and nothing else.
TEST_F(CliTest, OutputFileOnInvalidInputIsLeftAlone) {
    for (const bool existing : {false, true}) {
        if (existing) Write("kept", "old");
        // The invalid byte 0xFF is at offset 2. Run returns before writing, and the OutputFile
        // destructor discards the new file.
        const Result r = Run("-o '" + dir_ + "/kept'", "ab\xFF");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "bbcolour-cli: input is not valid UTF-8 at byte offset 2\n");
        std::set<std::string> expected{"err", "out", "stdin"};
        if (existing) {
            expected.insert("kept");
            EXPECT_EQ(Slurp(dir_ + "/kept"), "old");
        }
        EXPECT_EQ(Names(), expected);
    }
}

// Killed while it reads: the named file is as it was and no partial file
// is left beside it.
TEST_F(CliTest, OutputFileOfAKilledRunIsLeftAlone) {
    // The tool opens its output first and then blocks reading the FIFO, because the writer stays
    // open and never sends end of file. This pins it mid-read with the new file open.
    const std::string fifo = dir_ + "/input";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Write("kept", "old");
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(fifo.c_str(), O_RDONLY);
        dup2(in, 0);
        // Working in the test folder makes the relative "kept" land there. _exit(127) covers a
        // failed chdir or exec in the child.
        if (chdir(dir_.c_str()) == 0) execl(BBCOLOUR_CLI, BBCOLOUR_CLI, "-o", "kept", static_cast<char*>(nullptr));
        _exit(127);
    }
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "ab", 2), 2);
    // Wait until the program holds its new file, in the folder, open.
    const auto holdsNewFile = [&] {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        DIR* d = opendir(fds.c_str());
        bool found = false;
        while (dirent* e = d ? readdir(d) : nullptr) {
            char target[4096];
            const ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
            const std::string link(target, n > 0 ? static_cast<std::size_t>(n) : 0);
            if (link.starts_with(dir_ + "/") && link != fifo) found = true;
        }
        if (d) closedir(d);
        return found;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!holdsNewFile() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(holdsNewFile());
    // SIGKILL runs no destructor or Discard, so the folder stays clean only because the new file
    // never got a name there.
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
    close(writer);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Slurp(dir_ + "/kept"), "old");
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "kept"}));
}

// `name` becomes the parameterised test's name through the lambda below, and `errorStart` is only
// a prefix of standard error.
struct FailureCase {
    const char* name;
    std::string args;
    std::string input;
    int status;
    std::string errorStart;
};

class CliFailureTest : public CliTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(CliFailureTest, ReportsOnStandardErrorAndWritesNothing) {
    const auto& c = GetParam();
    const Result r = Run(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    // A failure must write nothing at all to standard output.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, c.errorStart.size()), c.errorStart) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CliFailureTest,
    testing::Values(
        FailureCase{"InvalidUtf8", "", "abc\xFF", 1, "bbcolour-cli: input is not valid UTF-8 at byte offset 3\n"},
        FailureCase{"NulByte", "", std::string("a\0", 2), 1, "bbcolour-cli: input holds a NUL byte at byte offset 1\n"},
        FailureCase{"InvalidUtf16", "", std::string("\xFF\xFE" "a\0\x3D\xD8", 6), 1,
                    "bbcolour-cli: input is not valid UTF-16 at byte offset 4\n"},
        FailureCase{"CharacterGbkLacks", "--encoding gbk", "\xEF\xBB\xBF\xF0\x9F\x98\x80", 1,
                    "bbcolour-cli: input holds a character that GBK lacks at byte offset 3\n"},
        FailureCase{"InvalidGbk", "--encoding gbk", "\x94\x39\xFC\x36", 1,
                    "bbcolour-cli: input is not valid GBK at byte offset 0\n"},
        FailureCase{"MissingFile", "/nonexistent/file", "", 1,
                    "bbcolour-cli: cannot read '/nonexistent/file': No such file or directory\n"},
        FailureCase{"Directory", "/", "", 1, "bbcolour-cli: cannot read '/': Is a directory\n"},
        FailureCase{"OutputInMissingFolder", "-o /nonexistent/out", "ab", 1,
                    "bbcolour-cli: cannot write '/nonexistent/out': No such file or directory\n"},
        FailureCase{"OutputIsAFolder", "--output=/tmp", "ab", 1, "bbcolour-cli: cannot write '/tmp': Is a directory\n"},
        FailureCase{"OutputWithoutValue", "-o", "", 2, "bbcolour-cli: option '-o' needs a value\n"},
        FailureCase{"UnknownOption", "--colour", "", 2, "bbcolour-cli: unknown option '--colour'\nUsage: "},
        FailureCase{"UnknownEncoding", "--encoding latin1", "", 2, "bbcolour-cli: unknown encoding 'latin1'\n"},
        FailureCase{"EncodingWithoutValue", "--encoding", "", 2, "bbcolour-cli: option '--encoding' needs a value\n"},
        FailureCase{"TwoFiles", "a b", "", 2, "bbcolour-cli: only one FILE may be given\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(CliTest, HelpAndVersion) {
    const Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 is true only for a prefix, so these checks test the start of the
    // output.
    EXPECT_EQ(help.out.rfind("Usage: bbcolour-cli", 0), 0u);
    const Result version = Run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("bbcolour-cli ", 0), 0u);
}

// English by default; Chinese in a zh_CN locale, from the catalogue that the
// build tree keeps beside the program.
TEST_F(CliTest, SpeaksTheUsersLanguage) {
    EXPECT_EQ(Run("--colour").err.substr(0, 40), "bbcolour-cli: unknown option '--colour'\n");
    // The translated usage error still exits with status 2.
    const Result chinese = Run("--colour", "", "zh_CN.UTF-8");
    EXPECT_EQ(chinese.status, 2);
    EXPECT_EQ(chinese.err,
              "bbcolour-cli: \xE6\x9C\xAA\xE7\x9F\xA5\xE7\x9A\x84\xE9\x80\x89\xE9\xA1\xB9\xE2\x80\x9C--colour"
              "\xE2\x80\x9D\n"  // 未知的选项“--colour”
              "\xE7\x94\xA8\xE6\xB3\x95\xEF\xBC\x9A"                  // 用法：
              "bbcolour-cli [--html] [--encoding utf-8|gb18030|gbk] [-o \xE8\xBE\x93\xE5\x87\xBA\xE6\x96\x87\xE4\xBB\xB6] "
              "[\xE6\x96\x87\xE4\xBB\xB6]\n"  // [-o 输出文件] [文件]
              "\xE8\xAF\xB7\xE7\x94\xA8\xE2\x80\x9C"                  // 请用“
              "bbcolour-cli --help\xE2\x80\x9D\xE6\x9F\xA5\xE7\x9C\x8B\xE6\x9B\xB4\xE5\xA4\x9A\xE4\xBF\xA1\xE6\x81\xAF\xE3\x80\x82\n");
    // The Chinese message gives the same offset, 1, as the English one would.
    EXPECT_EQ(Run("", "a\xFF", "zh_CN.UTF-8").err,
              "bbcolour-cli\xEF\xBC\x9A\xE8\xBE\x93\xE5\x85\xA5\xE4\xB8\x8D\xE6\x98\xAF\xE6\x9C\x89\xE6\x95\x88\xE7\x9A\x84"
              " UTF-8\xEF\xBC\x8C\xE4\xBD\x8D\xE4\xBA\x8E\xE5\xAD\x97\xE8\x8A\x82\xE5\x81\x8F\xE7\xA7\xBB 1 \xE5\xA4\x84\n");
    EXPECT_EQ(Run("--help", "", "zh_CN.UTF-8").out.rfind("\xE7\x94\xA8\xE6\xB3\x95", 0), 0u);  // 用法
}

TEST_F(CliTest, FullOutputDeviceIsAnError) {
    // Every write to /dev/full fails, so the buffered output fails at the latest at the fflush in
    // Run, which gives exit status 1.
    const int raw = std::system((std::string(BBCOLOUR_CLI) + " </etc/hostname >/dev/full 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 1);
}

}  // namespace
