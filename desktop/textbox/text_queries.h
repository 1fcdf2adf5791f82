// What the code box asks of its text alone, with no layout: line breaks and
// paragraphs, surrogate pairs, the characters that end Qt's word steps, and
// a paragraph's direction. Qt Core only.
#pragma once

#include <QStringView>

namespace bbcolour::desktop {

// CR and LF end a paragraph; a line separator (U+2028) does not.
inline bool IsBreak(QChar c) { return c == u'\n' || c == u'\r'; }
bool HasBreak(QStringView text);

// Length of the line break at `position`: 2 for CR LF, 1 for CR or LF, 0.
int BreakLength(QStringView text, int position);
// Length of the line break that ends just before `position`, likewise.
int BreakBefore(QStringView text, int position);
bool AtParagraphEnd(QStringView text, int position);
int ParagraphStart(QStringView text, int position);
// Where the paragraph holding `position` ends, before its break.
int ParagraphEnd(QStringView text, int position);

// `position` moved off the middle of a surrogate pair: back to its start,
// or with `forward` on to its end. Elsewhere it stays.
int OutsideSurrogatePair(QStringView text, int position, bool forward = false);

// Characters at which Qt's word steps stop, besides white space.
bool IsWordSeparator(QChar c);

// Whether the paragraph that starts at `start` runs right to left: its
// first strong character decides, as for Qt's text blocks.
bool ParagraphIsRightToLeft(QStringView text, int start);

}  // namespace bbcolour::desktop
