// Translations on Windows: the catalogues compiled in (catalogues.inc, made
// from po/*.po at build time), the language chosen as gettext chooses it.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "i18n.h"

namespace bbcolour::i18n {

namespace {

struct Message {
    const char* original;
    const char* translation;
};
struct Catalogue {
    std::string_view language;
    const Message* messages;
    std::size_t count;
};

#include "catalogues.inc"

const Catalogue* chosen = nullptr;

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The catalogue for a locale or LANGUAGE entry such as zh_CN.UTF-8: its
// language and territory must match, as with gettext.
const Catalogue* CatalogueFor(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    for (const Catalogue& catalogue : kCatalogues)
        if (catalogue.language == name) return &catalogue;
    return nullptr;
}

const Catalogue* Choose() {
    // setlocale(LC_ALL, "") reads LC_ALL, then LC_MESSAGES, then LANG.
    std::string_view locale = Variable("LC_ALL");
    if (locale.empty()) locale = Variable("LC_MESSAGES");
    if (locale.empty()) locale = Variable("LANG");
    // Windows users set none of these: the display language stands in.
    if (locale.empty()) return GetUserDefaultUILanguage() == MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)
                                   ? CatalogueFor("zh_CN")
                                   : nullptr;
    // gettext translates nothing in the C locale, whatever LANGUAGE says
    // (C.UTF-8 is a locale of its own: there LANGUAGE counts).
    if (locale == "C" || locale == "POSIX") return nullptr;
    // Otherwise LANGUAGE, a list such as "en:zh_CN", comes first: its first
    // entry with a catalogue wins.
    std::string_view languages = Variable("LANGUAGE");
    if (languages.empty()) return CatalogueFor(locale);
    while (!languages.empty()) {
        const std::size_t end = std::min(languages.find(':'), languages.size());
        const std::string_view entry = languages.substr(0, end);
        if (entry == "C") return nullptr;
        if (const Catalogue* catalogue = CatalogueFor(entry)) return catalogue;
        languages.remove_prefix(std::min(end + 1, languages.size()));
    }
    return nullptr;
}

// glibc's descriptions of the errors reading and writing files can give on
// Windows (EISDIR is set for a folder given as FILE).
struct ErrorDescription {
    int error;
    const char* english;
    const char* chinese;
};
constexpr ErrorDescription kErrors[] = {
    {ENOENT, "No such file or directory", "没有那个文件或目录"},
    {EACCES, "Permission denied", "权限不够"},
    {EISDIR, "Is a directory", "是一个目录"},
    {EBADF, "Bad file descriptor", "错误的文件描述符"},
    {ENOMEM, "Cannot allocate memory", "无法分配内存"},
    {ENOSPC, "No space left on device", "设备上没有空间"},
    {EPIPE, "Broken pipe", "断开的管道"},
    {EMFILE, "Too many open files", "打开的文件过多"},
    {EINVAL, "Invalid argument", "无效的参数"},
    {EIO, "Input/output error", "输入/输出错误"},
    {EINTR, "Interrupted system call", "被中断的系统调用"},
};

}  // namespace

void InitTranslations() { chosen = Choose(); }

const char* Translate(const char* message) {
    if (!chosen) return message;
    for (const Message* m = chosen->messages; m != chosen->messages + chosen->count; ++m)
        if (std::strcmp(m->original, message) == 0) return m->translation;
    return message;
}

const char* ErrorText(int error) {
    for (const ErrorDescription& e : kErrors)
        if (e.error == error) return chosen && chosen->language == "zh_CN" ? e.chinese : e.english;
    return std::strerror(error);
}

}  // namespace bbcolour::i18n
