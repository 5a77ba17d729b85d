// The translations the package ships (xlat/), each with the locale that picks
// it; the one list every test of the translations runs over.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct ShippedLanguage {
    const char *file;   // the file's name without ".xlat"
    const char *locale; // ll_CC, without a codeset
};

inline constexpr ShippedLanguage kShippedLanguages[] = {
    {"ar", "ar_EG"}, {"cs", "cs_CZ"},    {"da", "da_DK"},    {"de", "de_DE"},    {"el", "el_GR"},
    {"es", "es_ES"}, {"fi", "fi_FI"},    {"fr", "fr_FR"},    {"he", "he_IL"},    {"hi", "hi_IN"},
    {"hu", "hu_HU"}, {"it", "it_IT"},    {"ja", "ja_JP"},    {"ko", "ko_KR"},    {"nb", "nb_NO"},
    {"nl", "nl_NL"}, {"pl", "pl_PL"},    {"pt_BR", "pt_BR"}, {"pt_PT", "pt_PT"}, {"ro", "ro_RO"},
    {"ru", "ru_RU"}, {"sk", "sk_SK"},    {"sv", "sv_SE"},    {"th", "th_TH"},    {"tr", "tr_TR"},
    {"uk", "uk_UA"}, {"zh_CN", "zh_CN"}, {"zh_TW", "zh_TW"},
};

// A parameterised test's name shows the language, not the pointers.
inline void PrintTo(const ShippedLanguage &l, std::ostream *os) {
    *os << l.file;
}

// ll_CC for each shipped language, for a parameterised test.
inline std::vector<std::string> ShippedLocales() {
    std::vector<std::string> locales;
    for (const ShippedLanguage &l : kShippedLanguages)
        locales.push_back(l.locale);
    return locales;
}

// The same with ".UTF-8".
inline std::vector<std::string> ShippedUtf8Locales() {
    std::vector<std::string> locales;
    for (const ShippedLanguage &l : kShippedLanguages)
        locales.push_back(std::string(l.locale) + ".UTF-8");
    return locales;
}
