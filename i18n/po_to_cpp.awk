# Turns the gettext catalogues (po/LANGUAGE.po) into C++ tables, for builds
# without gettext (Windows): one Catalogue per file, named after it. A .po
# file's strings are C string literals, which C++ reads the same way, so
# they are copied as they stand. Fuzzy and untranslated entries are left
# out, as msgfmt leaves them out.
function fail(why) {
    print FILENAME ":" FNR ": " why > "/dev/stderr"
    failed = 1
    exit 1
}
function empty(s,    t) {
    t = s
    gsub(/""/, "", t)
    gsub(/[ \t]/, "", t)
    return t == ""
}
function flush() {
    if (state == "msgstr" && !empty(msgid) && !empty(msgstr) && !fuzzy)
        body = body "    {" msgid ",\n     " msgstr "},\n"
    msgid = msgstr = state = ""
    fuzzy = 0
}
function close_catalogue() {
    flush()
    if (language != "") body = body "};\n"
}
FNR == 1 {
    close_catalogue()
    language = FILENAME
    sub(/.*\//, "", language)
    sub(/\.po$/, "", language)
    languages[++count] = language
    body = body "\nconstexpr Message kMessages_" language "[] = {\n"
}
/^#/ {
    if (state == "msgstr") flush()
    if ($0 ~ /^#,.*fuzzy/) fuzzy = 1
    next
}
/^(msgctxt|msgid_plural|msgstr\[)/ { fail("contexts and plural forms are not supported here") }
/^msgid / {
    if (state == "msgstr") flush()
    state = "msgid"
    msgid = substr($0, 7)
    next
}
/^msgstr / {
    if (state != "msgid") fail("msgstr without msgid")
    state = "msgstr"
    msgstr = substr($0, 8)
    next
}
/^[ \t]*"/ {
    if (state == "msgid") msgid = msgid "\n     " $0
    else if (state == "msgstr") msgstr = msgstr "\n     " $0
    else fail("a string outside an entry")
    next
}
/^[ \t]*$/ { flush(); next }
{ fail("unexpected line") }
END {
    if (failed) exit 1
    close_catalogue()
    print "// Generated from i18n/po/*.po by i18n/po_to_cpp.awk: do not edit."
    printf "%s", body
    print "\nconstexpr Catalogue kCatalogues[] = {"
    for (i = 1; i <= count; ++i)
        print "    {\"" languages[i] "\", kMessages_" languages[i] ", std::size(kMessages_" languages[i] ")},"
    print "};"
}
