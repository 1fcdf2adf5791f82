#include "window/text_codec.h"

#include "bbcolour/charset.h"
#include "handlers/line_breaks.h"

namespace bbcolour::desktop {

Text UnicodeToText(const QString& text) {
    // The same converter as the command line's, so both give the same bytes.
    return charset::Utf16ToGb18030(
        TypedLineBreaks({reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())}));
}

QString TextToUnicode(const Text& text) {
    QString unicode(static_cast<qsizetype>(text.size() + 1), Qt::Uninitialized);
    unicode.resize(static_cast<qsizetype>(charset::Gb18030ToUtf16(text, reinterpret_cast<char16_t*>(unicode.data()))));
    return unicode;
}

}  // namespace bbcolour::desktop
