// The typed text of the window benchmarks.
#pragma once

#include <QString>

// Mixed CJK and Latin text; with `lineLength` > 0 a line break after every
// `lineLength` characters.
inline QString MixedText(int characters, int lineLength) {
    QString text;
    text.reserve(characters);
    for (int i = 0; i < characters; ++i) {
        if (lineLength > 0 && i % lineLength == lineLength - 1) text += u'\n';
        else text += i % 2 ? QChar(u'a' + i % 26) : QChar(char16_t(0x4E00 + (i * 37) % 0x5000));
    }
    return text;
}
