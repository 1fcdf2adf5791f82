// bbcolour-cli: the colour code (or its preview HTML) of a text, for scripts.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "bbcolour/charset.h"
#include "bbcolour/colour_code.h"
#include "bbcolour/preview_html.h"
#include "bbcolour/splitter.h"
#include "encoding.h"
#include "i18n.h"
#include "output_file.h"
#ifdef _WIN32
#include "windows_process.h"
#endif

namespace {

using bbcolour::cli::Encoding;

constexpr const char* kUsage =
    N_("Usage: bbcolour-cli [--html] [--encoding utf-8|gb18030|gbk] [-o OUTPUT] [FILE]\n");

constexpr const char* kHelp = N_(
    "Wraps every character of FILE (or standard input) in a BBCode colour tag\n"
    "of its own and writes the markup to standard output. The colours follow\n"
    "one fixed sequence, so the same text always gives the same markup.\n"
    "\n"
    "  --html             write the preview HTML of the markup instead\n"
    "  --encoding NAME    how the input is encoded and the output written:\n"
    "                     utf-8 (default), gb18030 or gbk; with gb18030 and\n"
    "                     gbk the bytes pass through unconverted\n"
    "  -o, --output OUTPUT\n"
    "                     write the output to the file OUTPUT instead, which\n"
    "                     is replaced only once all of the output is written\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "A byte-order mark at the start of the input names its encoding, whatever\n"
    "--encoding says, and is left out: UTF-8, UTF-16 (Notepad's \"Unicode\",\n"
    "PowerShell 5.1's \">\") or GB18030. The output is always in the encoding\n"
    "that --encoding names.\n"
    "\n"
    "Exit status: 0 on success, 1 for unreadable or invalid input or output\n"
    "that cannot be written, 2 for bad usage.\n");

struct Options {
    bool html = false;
    Encoding encoding = Encoding::Utf8;
    const char* file = nullptr;    // standard input when null
    const char* output = nullptr;  // standard output when null
};

// printf into a string, for messages whose translation places the arguments.
template <typename... Arguments>
std::string Format(const char* format, Arguments... arguments) {
    const int n = std::snprintf(nullptr, 0, format, arguments...);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, arguments...);
    out.pop_back();
    return out;
}

// UTF-8 text to standard output or standard error (on Windows, to a
// console as characters).
void Print(std::FILE* stream, std::string_view text) {
#ifdef _WIN32
    bbcolour::cli::Print(stream, text);
#else
    std::fwrite(text.data(), 1, text.size(), stream);
#endif
}

int UsageError(const std::string& problem) {
    Print(stderr, "bbcolour-cli: " + problem + "\n" + _(kUsage) + _("Try 'bbcolour-cli --help' for more information.\n"));
    return 2;
}

// Reads all of `file` (or standard input); false with errno set on failure.
bool ReadAll(std::FILE* file, std::string& out) {
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    return !std::ferror(file);
}

// Generates and writes the output a piece at a time, so a large input never
// exists as a whole in markup, HTML and UTF-8 at once. Pieces end on unit
// boundaries, which gives the same bytes as one generation. `write` takes
// each piece in GB18030.
template <typename Write>
bool WriteColoured(std::string_view text, const Options& options, Write write) {
    constexpr std::size_t kPiece = 64 * 1024;
    bbcolour::RandomGenerator generator;  // fresh: the first unit is always 2923BE
    std::string code;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::string_view rest = text.substr(pos);
        const std::size_t cut = bbcolour::UnitBoundaryFrom(rest, kPiece);
        code.clear();
        bbcolour::AppendColourCode(rest.substr(0, cut), generator, code);
        pos += cut;
        if (options.html) code = bbcolour::ConvertCodeToHtml(code);
        if (!write(std::string_view(code))) return false;
    }
    return true;
}

// The output's bytes, in the chosen encoding, to a stream.
bool WriteBytes(std::string_view text, const Options& options, std::FILE* out) {
    bbcolour::charset::Gb18030ToUtf8 toUtf8;
    std::string utf8;
    return WriteColoured(text, options, [&](std::string_view code) {
        if (options.encoding == Encoding::Utf8) {
            utf8.clear();
            toUtf8.Append(code, utf8);
            code = utf8;
        }
        return std::fwrite(code.data(), 1, code.size(), out) == code.size();
    });
}

// Reads and takes a value option such as --encoding NAME or --encoding=NAME;
// false when the value is missing.
bool TakeValue(std::string_view arg, std::string_view name, int argc, char** argv, int& i,
               std::string_view& value) {
    if (arg == name) {
        if (i + 1 == argc) return false;
        value = argv[++i];
    } else {
        value = arg.substr(name.size() + 1);
    }
    return true;
}

bool IsValueOption(std::string_view arg, std::string_view name) {
    return arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

int Run(int argc, char** argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--help") {
            Print(stdout, std::string(_(kUsage)) + _(kHelp));
            return 0;
        } else if (!optionsEnded && arg == "--version") {
            Print(stdout, "bbcolour-cli " BBCOLOUR_VERSION "\n");
            return 0;
        } else if (!optionsEnded && arg == "--html") {
            options.html = true;
        } else if (!optionsEnded && IsValueOption(arg, "--encoding")) {
            std::string_view name;
            if (!TakeValue(arg, "--encoding", argc, argv, i, name))
                return UsageError(Format(_("option '%s' needs a value"), "--encoding"));
            const auto encoding = bbcolour::cli::ParseEncoding(name);
            if (!encoding) return UsageError(Format(_("unknown encoding '%s'"), std::string(name).c_str()));
            options.encoding = *encoding;
        } else if (!optionsEnded && (arg == "-o" || IsValueOption(arg, "--output"))) {
            std::string_view name;
            if (!TakeValue(arg, arg == "-o" ? "-o" : "--output", argc, argv, i, name))
                return UsageError(Format(_("option '%s' needs a value"), argv[i]));
            if (name.empty()) return UsageError(Format(_("option '%s' needs a value"), "--output"));
            // "-" is standard output, as FILE "-" is standard input.
            options.output = name == "-" ? nullptr : name.data();  // the rest of an argument: NUL-terminated
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return UsageError(Format(_("unknown option '%s'"), argv[i]));
        } else if (options.file) {
            return UsageError(_("only one FILE may be given"));
        } else {
            options.file = argv[i];
        }
    }

    // The output file first: a path that cannot be written is reported
    // before anything is read (or typed).
    bbcolour::cli::OutputFile outputFile;
    if (options.output && !outputFile.Open(options.output)) {
        Print(stderr, Format(_("bbcolour-cli: cannot write '%s': %s\n"), options.output,
                             bbcolour::i18n::ErrorText(errno)));
        return 1;
    }

    std::string input;
    const bool fromStdin = !options.file || std::string_view(options.file) == "-";
#ifdef _WIN32
    // A console gives characters: read as UTF-16, marked as such.
    const bool fromConsole = fromStdin && bbcolour::cli::IsConsole(stdin);
    if (fromConsole && bbcolour::cli::ConsoleOfItsOwn()) {
        // Started from Explorer: nobody will type into this window, which
        // closes as the program ends. It shows how to use the program and
        // stays until a key is pressed, so that this can be read.
        Print(stdout, std::string(_("bbcolour-cli is a command-line program: run it in cmd or PowerShell.\n\n")) +
                          _(kUsage) + _(kHelp) + _("\nPress any key to close this window.\n"));
        bbcolour::cli::WaitForKey();
        return 0;
    }
    std::FILE* in = fromStdin ? stdin : bbcolour::cli::OpenForReading(options.file);
    if (!in || !(fromConsole ? bbcolour::cli::ReadConsoleText(input) : ReadAll(in, input))) {
#else
    std::FILE* in = fromStdin ? stdin : std::fopen(options.file, "rb");
    if (!in || !ReadAll(in, input)) {
#endif
        Print(stderr, Format(_("bbcolour-cli: cannot read '%s': %s\n"), fromStdin ? _("standard input") : options.file,
                             bbcolour::i18n::ErrorText(errno)));
        return 1;
    }
    if (!fromStdin) std::fclose(in);

    const auto prepared = bbcolour::cli::PrepareInput(std::move(input), options.encoding);
    if (prepared.problem) {
        Print(stderr, Format(_("bbcolour-cli: input %s at byte offset %zu\n"), _(prepared.problem->what.c_str()),
                             prepared.problem->offset));
        return 1;
    }
    if (options.output) {
        if (!WriteBytes(prepared.text, options, outputFile.Stream()) || !outputFile.Commit()) {
            Print(stderr, Format(_("bbcolour-cli: cannot write '%s': %s\n"), options.output,
                                 bbcolour::i18n::ErrorText(errno)));
            return 1;
        }
#ifdef _WIN32
    } else if (bbcolour::cli::IsConsole(stdout)) {
        // Characters to a console, whatever the encoding of the bytes.
        if (!WriteColoured(prepared.text, options, [](std::string_view code) {
                return bbcolour::cli::WriteToConsole(stdout, bbcolour::charset::Gb18030ToUtf16(code));
            })) {
            Print(stderr, Format(_("bbcolour-cli: cannot write output: %s\n"), bbcolour::i18n::ErrorText(errno)));
            return 1;
        }
#endif
    } else if (!WriteBytes(prepared.text, options, stdout) || std::fflush(stdout) != 0) {
        Print(stderr, Format(_("bbcolour-cli: cannot write output: %s\n"), bbcolour::i18n::ErrorText(errno)));
        return 1;
    }
    return 0;
}

int Main(int argc, char** argv) {
    bbcolour::i18n::InitTranslations();
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        Print(stderr, std::string("bbcolour-cli: ") + e.what() + "\n");
        return 1;
    }
}

}  // namespace

#ifdef _WIN32
// Windows hands over the command line in UTF-16 (wmain, -municode).
int wmain(int argc, wchar_t** argv) {
    bbcolour::cli::PrepareStandardStreams();
    std::vector<std::string> args = bbcolour::cli::Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    return Main(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
