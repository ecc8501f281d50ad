/*
 * Maps stored encoding numbers to display and iconv names, and builds the menu for choosing a
 * default subtitle encoding. One constant table backs the lookups, and iconv is asked at run time
 * which of its charsets it can convert. The chosen number lives in the user defaults;
 * readerEncodingName turns a number into the name for the subtitle reader, or into an empty one
 * when it cannot be used.
 */
#include "SubtitleDefaultEncoding.h"

#include "Localizer.h"
#include "UserDefaults.h"

#include <QHash>

#include <iconv.h>

#include <mutex>

namespace {

// The number is what gets stored and used as menu tag, so it must stay unique and unchanged; the
// charset is passed to iconv as written.
struct Encoding
{
    int number;
    const char *displayName;
    const char *charset;
};

// Menu order; grouped by script, the groups are not shown. Names without a glibc converter (most Mac
// OS encodings) stay in the list so stored numbers keep their meaning; they are simply unavailable.
constexpr Encoding kEncodings[] = {
    {134217984, "Unicode (UTF-8)", "UTF-8"},
    {268435712, "Unicode (UTF-16BE)", "UTF-16BE"},
    {335544576, "Unicode (UTF-16LE)", "UTF-16LE"},
    {402653440, "Unicode (UTF-32BE)", "UTF-32BE"},
    {469762304, "Unicode (UTF-32LE)", "UTF-32LE"},
    {518, "Arabic (ISO 8859-6)", "ISO-8859-6"},
    {1286, "Arabic (Windows)", "WINDOWS-1256"},
    {4, "Arabic (Mac OS)", "x-mac-arabic"},
    {516, "Baltic (ISO 8859-4)", "ISO-8859-4"},
    {525, "Baltic (ISO 8859-13)", "ISO-8859-13"},
    {1287, "Baltic (Windows)", "WINDOWS-1257"},
    {526, "Celtic (ISO 8859-14)", "ISO-8859-14"},
    {39, "Celtic (Mac OS)", "x-mac-celtic"},
    {514, "Central European (ISO Latin 2)", "ISO-8859-2"},
    {528, "Central European (ISO Latin 10)", "ISO-8859-16"},
    {1281, "Central European (Windows Latin 2)", "WINDOWS-1250"},
    {29, "Central European (Mac OS)", "MAC-CENTRALEUROPE"},
    {1586, "Chinese (GB 18030)", "GB18030"},
    {2096, "Chinese (ISO 2022-CN)", "ISO-2022-CN"},
    {2352, "Simplified Chinese (EUC)", "EUC-CN"},
    {1057, "Simplified Chinese (Windows, DOS)", "CP936"},
    {25, "Simplified Chinese (Mac OS)", "x-mac-simp-chinese"},
    {2563, "Traditional Chinese (Big 5)", "BIG5"},
    {2566, "Traditional Chinese (Big 5 HKSCS)", "BIG5-HKSCS"},
    {2353, "Traditional Chinese (EUC)", "EUC-TW"},
    {1059, "Traditional Chinese (Windows, DOS)", "CP950"},
    {2, "Traditional Chinese (Mac OS)", "x-mac-trad-chinese"},
    {517, "Cyrillic (ISO 8859-5)", "ISO-8859-5"},
    {1282, "Cyrillic (Windows)", "WINDOWS-1251"},
    {7, "Cyrillic (Mac OS)", "MAC-CYRILLIC"},
    {2562, "Cyrillic (KOI8-R)", "KOI8-R"},
    {2568, "Ukrainian (KOI8-U)", "KOI8-U"},
    {519, "Greek (ISO 8859-7)", "ISO-8859-7"},
    {1283, "Greek (Windows)", "WINDOWS-1253"},
    {6, "Greek (Mac OS)", "x-mac-greek"},
    {520, "Hebrew (ISO 8859-8)", "ISO-8859-8"},
    {1285, "Hebrew (Windows)", "WINDOWS-1255"},
    {5, "Hebrew (Mac OS)", "x-mac-hebrew"},
    {2561, "Japanese (Shift JIS)", "SHIFT_JIS"},
    {2080, "Japanese (ISO 2022-JP)", "ISO-2022-JP"},
    {2336, "Japanese (EUC)", "EUC-JP"},
    {1056, "Japanese (Windows, DOS)", "CP932"},
    {1, "Japanese (Mac OS)", "x-mac-japanese"},
    {2112, "Korean (ISO 2022-KR)", "ISO-2022-KR"},
    {2368, "Korean (EUC)", "EUC-KR"},
    {1058, "Korean (Windows, DOS)", "CP949"},
    {3, "Korean (Mac OS)", "x-mac-korean"},
    {515, "Western (ISO Latin 3)", "ISO-8859-3"},
    {523, "Thai (ISO 8859-11)", "ISO-8859-11"},
    {1053, "Thai (Windows, DOS)", "CP874"},
    {21, "Thai (Mac OS)", "x-mac-thai"},
    {521, "Turkish (ISO Latin 5)", "ISO-8859-9"},
    {1284, "Turkish (Windows Latin 5)", "WINDOWS-1254"},
    {35, "Turkish (Mac OS)", "x-mac-turkish"},
    {1288, "Vietnamese (Windows)", "WINDOWS-1258"},
    {30, "Vietnamese (Mac OS)", "x-mac-vietnamese"},
    {513, "Western (ISO Latin 1)", "ISO-8859-1"},
    {527, "Western (ISO Latin 9)", "ISO-8859-15"},
    {1280, "Western (Windows Latin 1)", "WINDOWS-1252"},
    {0, "Western (Mac OS Roman)", "MACINTOSH"},
};

// Returns a pointer into the constant table, valid for the whole run, or null for a number that is
// not listed. Callers must test it.
const Encoding *find(int number)
{
    for (const Encoding &e : kEncodings) {
        if (e.number == number)
            return &e;
    }
    return nullptr;
}

// Tries a conversion to UTF-8 and closes it at once. iconv_open reports failure as (iconv_t)-1,
// not as null, so a null test would miss it.
bool iconvCanOpen(const char *charset)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

} // namespace

const QList<int> &SubtitleDefaultEncoding::defaultEncodingList()
{
    static const QList<int> list = [] {
        QList<int> numbers;
        for (const Encoding &e : kEncodings)
            numbers << e.number;
        return numbers;
    }();
    return list;
}

QString SubtitleDefaultEncoding::displayName(int number)
{
    const Encoding *e = find(number);
    return e ? QString::fromLatin1(e->displayName) : QString();
}

// Gives the name even when iconv has no converter for it; readerEncodingName is the variant that
// checks.
QString SubtitleDefaultEncoding::charsetName(int number)
{
    const Encoding *e = find(number);
    return e ? QString::fromLatin1(e->charset) : QString();
}

bool SubtitleDefaultEncoding::isAvailable(int number)
{
    const Encoding *e = find(number);
    if (!e)
        return false;
    // The mutex guards the hash, so each listed number is probed once even when several threads
    // ask. Failures are remembered like successes; unlisted numbers return earlier and are not
    // stored.
    static std::mutex mutex;
    static QHash<int, bool> known;
    std::lock_guard lock(mutex);
    const auto it = known.constFind(number);
    if (it != known.constEnd())
        return *it;
    const bool available = iconvCanOpen(e->charset);
    known.insert(number, available);
    return available;
}

QString SubtitleDefaultEncoding::readerEncodingName(int number)
{
    // Unlisted and unavailable numbers both give an empty name, which
    // SubtitleChoice::chooseExternal takes as a request to guess the encoding.
    return isAvailable(number) ? charsetName(number) : QString();
}

int SubtitleDefaultEncoding::current()
{
    const QVariant value = UserDefaults::standard().value(QString::fromLatin1(kUserDefaultsKey));
    bool ok = false;
    const int number = value.toInt(&ok);
    // The flag decides, not the number: 0 is a real table entry, "Western (Mac OS Roman)", while a
    // missing or non-numeric value also converts to 0. The number is not checked against the table
    // here.
    return ok ? number : kAutomatic;
}

void SubtitleDefaultEncoding::setCurrent(int number)
{
    UserDefaults::standard().setValue(QString::fromLatin1(kUserDefaultsKey), number);
}

// Puts "Automatic" first and then one entry per given number, in the given order. Numbers without
// a converter stay in the menu but are disabled.
QList<SubtitleDefaultEncoding::MenuEntry> SubtitleDefaultEncoding::menuEntries(const QList<int> &numbers, int current)
{
    QList<MenuEntry> entries;
    MenuEntry automatic;
    automatic.title = Localizer::string(QStringLiteral("Automatic"));
    entries << automatic;
    bool ticked = false;
    for (int number : numbers) {
        MenuEntry entry;
        entry.displayName = displayName(number);
        entry.title = Localizer::string(entry.displayName);
        entry.tag = number;
        entry.enabled = isAvailable(number);
        // Only the first match is ticked, so a number listed twice does not give two ticks. A
        // disabled entry can still carry the tick.
        if (!ticked && number == current) {
            entry.checked = true;
            ticked = true;
        }
        entries << entry;
    }
    // With numbers {4, 518} and current 1286 nothing matched, so "Automatic" gets the tick. It is
    // always the first entry, which keeps first() valid even for an empty list of numbers.
    if (!ticked)
        entries.first().checked = true;
    return entries;
}
