/*
 * Holds the special-key menu's data as untranslated UTF-8 literals and translates them only when
 * they are shown. Each QT_TRANSLATE_NOOP3 marks a caption for Qt's translation tools and expands
 * to a brace pair of source text and comment, which fills a Caption. key() then lays that out as a
 * TKeyAndName, so a row's group string serves both as its submenu caption and as the
 * disambiguation that shownKeyName passes back to the translator. KeyGroups holds the same group
 * strings letter for letter, in the order their first rows come in KeyNames, under a translation
 * context of its own. Separator rows carry "-" and code 0, and isSeparator tells them apart by
 * that text.
 */
#include "key_names.h"

#include <QCoreApplication>

#include <cstring>

namespace telvorin {
namespace {

// A key's caption marked for translation with its group beside it, since one caption may
// name two keys ("Dalej" of the web browser and of the media player).
struct Caption {
    // This is the source text exactly as marked. shownKeyName looks its translation up by these
    // bytes, so a changed caption has no translation until one is made for the new text.
    const char* name;
    // Filled from the mark's comment argument, so one string is both the disambiguation
    // shownKeyName passes and the row's Group. The top-level rows give "" here.
    const char* group;
};

// Calls no translator: the table keeps only the raw literals. For example, the Escape row becomes
// {"", 0x1B, "Escape"}.
constexpr TKeyAndName key(Caption caption, std::uint8_t code) {
    // Caption lists name before group because NOOP3 gives the source text first and the comment
    // second. Swapping Caption's members would make every row's Group its caption.
    return {caption.group, code, caption.name};
}

// A menu divider inside `group`, with code 0 and the bare "-" caption that isSeparator tests for.
// The dash is not marked for translation, so shownKeyName gives it back unchanged unless a
// translation for "-" with that group exists.
constexpr TKeyAndName separator(const char* group) {
    return {group, 0, "-"};
}

} // namespace

// Compares text, not pointers, since equal "-" literals need not share one address. Any row whose
// caption is exactly "-" counts as a divider. The numeric pad's minus row is written " - ", which
// strcmp sees as different, so it stays a key. Name must not be null here.
bool TKeyAndName::isSeparator() const {
    return std::strcmp(Name, "-") == 0;
}

// Uses the context "KeyGroups" with no disambiguation, so each group caption is one translation
// entry, separate from a key caption of the same words in "KeyNames". For example, the application
// key "Odtwarzacz multimedialny" and the group of that name translate independently. The top-level
// group "" has no entry here.
const std::array<const char*, 16> KeyGroups = {
    QT_TRANSLATE_NOOP("KeyGroups", "Przeglądarka internetowa"),
    QT_TRANSLATE_NOOP("KeyGroups", "Odtwarzacz multimedialny"),
    QT_TRANSLATE_NOOP("KeyGroups", "OEM"),
    QT_TRANSLATE_NOOP("KeyGroups", "IME"),
    QT_TRANSLATE_NOOP("KeyGroups", "Klawisze aplikacji"),
    QT_TRANSLATE_NOOP("KeyGroups", "Klawisze dodatkowe"),
    QT_TRANSLATE_NOOP("KeyGroups", "Klawisze myszy"),
    QT_TRANSLATE_NOOP("KeyGroups", "Klawisze specjalne"),
    QT_TRANSLATE_NOOP("KeyGroups", "Klawisze nawigacyjne"),
    QT_TRANSLATE_NOOP("KeyGroups", "Klawisze systemowe"),
    QT_TRANSLATE_NOOP("KeyGroups", "Klawisze przełączające"),
    QT_TRANSLATE_NOOP("KeyGroups", "Klawisze numeryczne"),
    QT_TRANSLATE_NOOP("KeyGroups", "Klawisze funkcyjne"),
    QT_TRANSLATE_NOOP("KeyGroups", "Strzałki"),
    QT_TRANSLATE_NOOP("KeyGroups", "0 - 9"),
    QT_TRANSLATE_NOOP("KeyGroups", "A - Z"),
};

// Looks up the context "KeyNames" with the row's Group as disambiguation, the same pair the NOOP3
// marks recorded. With no matching translation, Qt returns Name itself, decoded as UTF-8. For
// example, "Clear" at the top level (0x0C) and "Clear" under "OEM" (0xFE) are two separate
// lookups.
QString shownKeyName(const TKeyAndName& key) {
    return QCoreApplication::translate("KeyNames", key.Name, key.Group);
}

// Matches the plain QT_TRANSLATE_NOOP marks of KeyGroups, so it expects one of those strings or a
// key row's Group.
QString shownKeyGroup(const char* group) {
    return QCoreApplication::translate("KeyGroups", group);
}

// The rows of a group stand together in the order the menu lists them, with the top-level keys
// (empty group) first. Codes are not unique: Kana and Hangul share 0x15, and Hanja and Kanji share
// 0x19, so a code alone does not name one row. Separators split "Klawisze specjalne" into the
// either-side modifiers and the left and right ones, the numeric pad into digits and operators,
// and the function keys into F1–F12 and F13–F24.
const std::array<TKeyAndName, 175> KeyNames = {{
    key(QT_TRANSLATE_NOOP3("KeyNames", "Enter", ""), 0x0D),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Escape", ""), 0x1B),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Tab", ""), 0x09),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Backspace", ""), 0x08),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Space", ""), 0x20),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Print", ""), 0x2A),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Pause", ""), 0x13),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Select", ""), 0x29),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Clear", ""), 0x0C),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Execute", ""), 0x2B),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Cancel", ""), 0x03),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Snapshot", ""), 0x2C),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Help", ""), 0x2F),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Dalej", "Przeglądarka internetowa"), 0xA7),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Wstecz", "Przeglądarka internetowa"), 0xA6),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Stop", "Przeglądarka internetowa"), 0xA9),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Odśwież", "Przeglądarka internetowa"), 0xA8),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Szukaj", "Przeglądarka internetowa"), 0xAA),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ulubione", "Przeglądarka internetowa"), 0xAB),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Strona startowa", "Przeglądarka internetowa"), 0xAC),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Dalej", "Odtwarzacz multimedialny"), 0xB0),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Wstecz", "Odtwarzacz multimedialny"), 0xB1),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Stop", "Odtwarzacz multimedialny"), 0xB2),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Start", "Odtwarzacz multimedialny"), 0xB3),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Wyciszenie", "Odtwarzacz multimedialny"), 0xAD),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ciszej", "Odtwarzacz multimedialny"), 0xAE),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Głośniej", "Odtwarzacz multimedialny"), 0xAF),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Clear", "OEM"), 0xFE),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ogólnego przeznaczenia (;:)", "OEM"), 0xBA),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ogólnego przeznaczenia (/?)", "OEM"), 0xBF),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ogólnego przeznaczenia (`~)", "OEM"), 0xC0),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ogólnego przeznaczenia ([{)", "OEM"), 0xDB),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ogólnego przeznaczenia (\\|)", "OEM"), 0xDC),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ogólnego przeznaczenia (]})", "OEM"), 0xDD),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ogólnego przeznaczenia ('\")", "OEM"), 0xDE),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ogólnego przeznaczenia", "OEM"), 0xDF),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Ogólnego przeznaczenia (< lub /)", "OEM"), 0xE2),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Międzynarodowy +", "OEM"), 0xBB),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Międzynarodowy -", "OEM"), 0xBD),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Międzynarodowy ,", "OEM"), 0xBC),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Międzynarodowy .", "OEM"), 0xBE),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Kana", "IME"), 0x15),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Hangul", "IME"), 0x15),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Junja", "IME"), 0x17),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Final", "IME"), 0x18),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Hanja", "IME"), 0x19),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Kanji", "IME"), 0x19),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Konwertuj", "IME"), 0x1C),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Nie konwertuj", "IME"), 0x1D),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Akceptuj", "IME"), 0x1E),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Zmień tryb", "IME"), 0x1F),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Przetwórz", "IME"), 0xE5),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Pakiet Unicode", "IME"), 0xE6),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Klient poczty", "Klawisze aplikacji"), 0xB4),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Odtwarzacz multimedialny", "Klawisze aplikacji"), 0xB5),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Aplikacja 1", "Klawisze aplikacji"), 0xB6),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Aplikacja 2", "Klawisze aplikacji"), 0xB7),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Attn", "Klawisze dodatkowe"), 0xF6),
    key(QT_TRANSLATE_NOOP3("KeyNames", "CrSel", "Klawisze dodatkowe"), 0xF7),
    key(QT_TRANSLATE_NOOP3("KeyNames", "ExSel", "Klawisze dodatkowe"), 0xF8),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Erase EOF", "Klawisze dodatkowe"), 0xF9),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Start", "Klawisze dodatkowe"), 0xFA),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Powiększenie", "Klawisze dodatkowe"), 0xFB),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Zarezerwowany (Noname)", "Klawisze dodatkowe"), 0xFC),
    key(QT_TRANSLATE_NOOP3("KeyNames", "PA1", "Klawisze dodatkowe"), 0xFD),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Przycisk lewy", "Klawisze myszy"), 0x01),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Przycisk prawy", "Klawisze myszy"), 0x02),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Przycisk środkowy", "Klawisze myszy"), 0x04),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Przycisk dodatkowy 1", "Klawisze myszy"), 0x05),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Przycisk dodatkowy 2", "Klawisze myszy"), 0x06),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Shift dowolny", "Klawisze specjalne"), 0x10),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Control dowolny", "Klawisze specjalne"), 0x11),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Alt dowolny", "Klawisze specjalne"), 0x12),
    separator("Klawisze specjalne"),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Shift lewy", "Klawisze specjalne"), 0xA0),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Control lewy", "Klawisze specjalne"), 0xA2),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Alt lewy", "Klawisze specjalne"), 0xA4),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Shift prawy", "Klawisze specjalne"), 0xA1),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Control prawy", "Klawisze specjalne"), 0xA3),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Alt prawy", "Klawisze specjalne"), 0xA5),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Page up", "Klawisze nawigacyjne"), 0x21),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Page down", "Klawisze nawigacyjne"), 0x22),
    key(QT_TRANSLATE_NOOP3("KeyNames", "End", "Klawisze nawigacyjne"), 0x23),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Home", "Klawisze nawigacyjne"), 0x24),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Insert", "Klawisze nawigacyjne"), 0x2D),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Delete", "Klawisze nawigacyjne"), 0x2E),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Windows lewy", "Klawisze systemowe"), 0x5B),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Windows prawy", "Klawisze systemowe"), 0x5C),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Aplikacja", "Klawisze systemowe"), 0x5D),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Sleep", "Klawisze systemowe"), 0x5F),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Num lock", "Klawisze przełączające"), 0x90),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Scroll lock", "Klawisze przełączające"), 0x91),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Caps lock", "Klawisze przełączające"), 0x14),

    key(QT_TRANSLATE_NOOP3("KeyNames", "Numpad 0", "Klawisze numeryczne"), 0x60),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Numpad 1", "Klawisze numeryczne"), 0x61),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Numpad 2", "Klawisze numeryczne"), 0x62),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Numpad 3", "Klawisze numeryczne"), 0x63),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Numpad 4", "Klawisze numeryczne"), 0x64),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Numpad 5", "Klawisze numeryczne"), 0x65),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Numpad 6", "Klawisze numeryczne"), 0x66),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Numpad 7", "Klawisze numeryczne"), 0x67),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Numpad 8", "Klawisze numeryczne"), 0x68),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Numpad 9", "Klawisze numeryczne"), 0x69),
    separator("Klawisze numeryczne"),
    key(QT_TRANSLATE_NOOP3("KeyNames", "*", "Klawisze numeryczne"), 0x6A),
    key(QT_TRANSLATE_NOOP3("KeyNames", "+", "Klawisze numeryczne"), 0x6B),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Separator", "Klawisze numeryczne"), 0x6C),
    key(QT_TRANSLATE_NOOP3("KeyNames", " - ", "Klawisze numeryczne"), 0x6D),
    key(QT_TRANSLATE_NOOP3("KeyNames", ",", "Klawisze numeryczne"), 0x6E),
    key(QT_TRANSLATE_NOOP3("KeyNames", "/", "Klawisze numeryczne"), 0x6F),

    key(QT_TRANSLATE_NOOP3("KeyNames", "F1", "Klawisze funkcyjne"), 0x70),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F2", "Klawisze funkcyjne"), 0x71),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F3", "Klawisze funkcyjne"), 0x72),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F4", "Klawisze funkcyjne"), 0x73),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F5", "Klawisze funkcyjne"), 0x74),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F6", "Klawisze funkcyjne"), 0x75),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F7", "Klawisze funkcyjne"), 0x76),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F8", "Klawisze funkcyjne"), 0x77),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F9", "Klawisze funkcyjne"), 0x78),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F10", "Klawisze funkcyjne"), 0x79),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F11", "Klawisze funkcyjne"), 0x7A),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F12", "Klawisze funkcyjne"), 0x7B),
    separator("Klawisze funkcyjne"),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F13", "Klawisze funkcyjne"), 0x7C),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F14", "Klawisze funkcyjne"), 0x7D),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F15", "Klawisze funkcyjne"), 0x7E),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F16", "Klawisze funkcyjne"), 0x7F),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F17", "Klawisze funkcyjne"), 0x80),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F18", "Klawisze funkcyjne"), 0x81),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F19", "Klawisze funkcyjne"), 0x82),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F20", "Klawisze funkcyjne"), 0x83),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F21", "Klawisze funkcyjne"), 0x84),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F22", "Klawisze funkcyjne"), 0x85),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F23", "Klawisze funkcyjne"), 0x86),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F24", "Klawisze funkcyjne"), 0x87),

    key(QT_TRANSLATE_NOOP3("KeyNames", "W lewo", "Strzałki"), 0x25),
    key(QT_TRANSLATE_NOOP3("KeyNames", "W górę", "Strzałki"), 0x26),
    key(QT_TRANSLATE_NOOP3("KeyNames", "W prawo", "Strzałki"), 0x27),
    key(QT_TRANSLATE_NOOP3("KeyNames", "W dół", "Strzałki"), 0x28),

    key(QT_TRANSLATE_NOOP3("KeyNames", "0", "0 - 9"), 0x30),
    key(QT_TRANSLATE_NOOP3("KeyNames", "1", "0 - 9"), 0x31),
    key(QT_TRANSLATE_NOOP3("KeyNames", "2", "0 - 9"), 0x32),
    key(QT_TRANSLATE_NOOP3("KeyNames", "3", "0 - 9"), 0x33),
    key(QT_TRANSLATE_NOOP3("KeyNames", "4", "0 - 9"), 0x34),
    key(QT_TRANSLATE_NOOP3("KeyNames", "5", "0 - 9"), 0x35),
    key(QT_TRANSLATE_NOOP3("KeyNames", "6", "0 - 9"), 0x36),
    key(QT_TRANSLATE_NOOP3("KeyNames", "7", "0 - 9"), 0x37),
    key(QT_TRANSLATE_NOOP3("KeyNames", "8", "0 - 9"), 0x38),
    key(QT_TRANSLATE_NOOP3("KeyNames", "9", "0 - 9"), 0x39),

    key(QT_TRANSLATE_NOOP3("KeyNames", "A", "A - Z"), 0x41),
    key(QT_TRANSLATE_NOOP3("KeyNames", "B", "A - Z"), 0x42),
    key(QT_TRANSLATE_NOOP3("KeyNames", "C", "A - Z"), 0x43),
    key(QT_TRANSLATE_NOOP3("KeyNames", "D", "A - Z"), 0x44),
    key(QT_TRANSLATE_NOOP3("KeyNames", "E", "A - Z"), 0x45),
    key(QT_TRANSLATE_NOOP3("KeyNames", "F", "A - Z"), 0x46),
    key(QT_TRANSLATE_NOOP3("KeyNames", "G", "A - Z"), 0x47),
    key(QT_TRANSLATE_NOOP3("KeyNames", "H", "A - Z"), 0x48),
    key(QT_TRANSLATE_NOOP3("KeyNames", "I", "A - Z"), 0x49),
    key(QT_TRANSLATE_NOOP3("KeyNames", "J", "A - Z"), 0x4A),
    key(QT_TRANSLATE_NOOP3("KeyNames", "K", "A - Z"), 0x4B),
    key(QT_TRANSLATE_NOOP3("KeyNames", "L", "A - Z"), 0x4C),
    key(QT_TRANSLATE_NOOP3("KeyNames", "M", "A - Z"), 0x4D),
    key(QT_TRANSLATE_NOOP3("KeyNames", "N", "A - Z"), 0x4E),
    key(QT_TRANSLATE_NOOP3("KeyNames", "O", "A - Z"), 0x4F),
    key(QT_TRANSLATE_NOOP3("KeyNames", "P", "A - Z"), 0x50),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Q", "A - Z"), 0x51),
    key(QT_TRANSLATE_NOOP3("KeyNames", "R", "A - Z"), 0x52),
    key(QT_TRANSLATE_NOOP3("KeyNames", "S", "A - Z"), 0x53),
    key(QT_TRANSLATE_NOOP3("KeyNames", "T", "A - Z"), 0x54),
    key(QT_TRANSLATE_NOOP3("KeyNames", "U", "A - Z"), 0x55),
    key(QT_TRANSLATE_NOOP3("KeyNames", "V", "A - Z"), 0x56),
    key(QT_TRANSLATE_NOOP3("KeyNames", "W", "A - Z"), 0x57),
    key(QT_TRANSLATE_NOOP3("KeyNames", "X", "A - Z"), 0x58),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Y", "A - Z"), 0x59),
    key(QT_TRANSLATE_NOOP3("KeyNames", "Z", "A - Z"), 0x5A),
}};

} // namespace telvorin
