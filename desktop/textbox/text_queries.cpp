/*
 * Answers questions about bare text without any layout: where CR and LF breaks fall and how long
 * they are, where a paragraph starts and ends, how to step off the middle of a surrogate pair,
 * which punctuation ends a word step, and which way a paragraph runs. The position-taking
 * functions read characters only, and out-of-range positions return 0 or come back unchanged
 * instead of indexing past the text.
 */
#include "textbox/text_queries.h"

namespace bbcolour::desktop {

bool HasBreak(QStringView text) { return text.contains(u'\n') || text.contains(u'\r'); }

int BreakLength(QStringView text, int position) {
    if (position < 0 || position >= text.size() || !IsBreak(text[position])) return 0;
    // CR followed by LF counts as one break of length 2, so for "a\r\nb" at 1 the result is 2, and
    // at 2 it is 1.
    return text[position] == u'\r' && position + 1 < text.size() && text[position + 1] == u'\n' ? 2 : 1;
}

int BreakBefore(QStringView text, int position) {
    if (position <= 0 || position > text.size() || !IsBreak(text[position - 1])) return 0;
    // Mirrors BreakLength from the far side: for "a\r\nb" at 3, text[2] is LF and text[1] is CR,
    // so 2.
    return text[position - 1] == u'\n' && position >= 2 && text[position - 2] == u'\r' ? 2 : 1;
}

bool AtParagraphEnd(QStringView text, int position) { return position >= text.size() || IsBreak(text[position]); }

int ParagraphStart(QStringView text, int position) {
    while (position > 0 && !IsBreak(text[position - 1])) --position;
    return position;
}

int ParagraphEnd(QStringView text, int position) {
    while (position < text.size() && !IsBreak(text[position])) ++position;
    return position;
}

int OutsideSurrogatePair(QStringView text, int position, bool forward) {
    if (position <= 0 || position >= text.size()) return position;
    // Only a low surrogate with a high surrogate before it is the middle of a pair.
    if (!text[position].isLowSurrogate() || !text[position - 1].isHighSurrogate()) return position;
    return forward ? position + 1 : position - 1;
}

bool IsWordSeparator(QChar c) {
    switch (c.unicode()) {
        case '.': case ',': case '?': case '!': case '@': case '#': case '$': case ':': case ';': case '-':
        case '<': case '>': case '[': case ']': case '(': case ')': case '{': case '}': case '=': case '/':
        case '+': case '%': case '&': case '^': case '*': case '\'': case '"': case '`': case '~': case '|':
        case '\\':
            return true;
        default:
            return false;
    }
}

bool ParagraphIsRightToLeft(QStringView text, int start) {
    for (int i = start; i < text.size() && !IsBreak(text[i]); ++i) {
        char32_t c = text[i].unicode();
        // A pair becomes one code point so its direction is looked up as a whole; an unpaired
        // surrogate is looked up alone.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[i + 1]), ++i;
        switch (QChar::direction(c)) {
            case QChar::DirL: return false;
            case QChar::DirR: case QChar::DirAL: return true;
            default: break;
        }
    }
    // A paragraph with no strong character before its break, empty ones included, runs left to
    // right.
    return false;
}

}  // namespace bbcolour::desktop
