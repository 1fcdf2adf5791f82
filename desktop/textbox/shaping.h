// Which text needs the font's shaping to be drawn right.
#pragma once

#include <QFont>
#include <QStringView>

namespace bbcolour::desktop {

// Latin, Greek, Cyrillic, punctuation and the CJK scripts look the same
// without shaping (but for kerning), and laying them out unshaped is much
// faster: the code switches script at every character. Joined and marked
// scripts (Hebrew, Arabic, the Indic scripts...), combining marks, joiners
// and emoji need it; Qt's PreferNoShaping would leave even Arabic unjoined.
inline bool NeedsShaping(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain =
            u < 0x0300 || (u >= 0x0370 && u < 0x0483) || (u >= 0x048A && u < 0x0591) ||
            (u >= 0x1E00 && u < 0x200C) || (u >= 0x200E && u < 0x20D0) || (u >= 0x2100 && u < 0x302A) ||
            (u >= 0x3030 && u < 0x3099) || (u >= 0x309B && u < 0xA4D0) || (u >= 0xAC00 && u < 0xD7A4) ||
            (u >= 0xF900 && u < 0xFB00) || (u >= 0xFE30 && u < 0xFE50) || (u >= 0xFF00 && u < 0xFFF0) ||
            (u >= 0xD840 && u < 0xD8C0) ||  // CJK extensions, by their high halves
            c.isLowSurrogate();             // judged with its high half
        if (!plain) return true;
    }
    return false;
}

// `font` as text that needs no shaping is drawn with it.
inline QFont WithoutShaping(QFont font) {
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

}  // namespace bbcolour::desktop
