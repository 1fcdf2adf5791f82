// Translations of the command-line tools' messages (GNU gettext, text
// domain "bbcolour"). English is the default; a zh_CN locale gets Chinese.
// Windows has no gettext: there the catalogues are compiled in, and the
// language is chosen from the same environment variables.
#pragma once

#ifdef _WIN32
#include <cstddef>
#else
#include <libintl.h>

#include <cstring>
#endif

namespace bbcolour::i18n {

// Sets the locale from the environment and finds the catalogues: beside the
// program first (PREFIX/bin/../share/locale, which is also where the build
// tree keeps them), then the folder the build was configured to install to.
// On Windows: picks the catalogue as gettext would from LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG, or, when none is set, from Windows' display language.
void InitTranslations();

// The description of an errno value in the user's language. On Windows in
// glibc's words, so that messages read the same as on Linux.
#ifdef _WIN32
const char* ErrorText(int error);
// `message` in the chosen language, or itself.
const char* Translate(const char* message);
#else
inline const char* ErrorText(int error) { return std::strerror(error); }
#endif

}  // namespace bbcolour::i18n

#ifdef _WIN32
#define _(text) ::bbcolour::i18n::Translate(text)
#else
// A message in the user's language.
#define _(text) gettext(text)
#endif
// Marks a message for translation where it is chosen, translated where shown.
#define N_(text) text
