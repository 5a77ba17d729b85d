#pragma once

#include "files/FileLocation.h"

// Installs the translation file of the user's locale, once per process, in
// the process-wide override context. Nothing it meets is reported: without a
// usable file every text simply stays untranslated.
class XLateInitializer {
public:
    // Also sets the character-type locale from the environment.
    static XLateInitializer &The();

    XLateInitializer(XLateInitializer const &) = delete;
    XLateInitializer &operator=(XLateInitializer const &) = delete;

private:
    XLateInitializer();
};

// The translation file that a locale name chooses in library: NAME.xlat for
// the name without its character set (de_DE.UTF-8 gives de_DE.xlat), else
// LANGUAGE.xlat for a NAME of the form LANGUAGE_TERRITORY (de.xlat). An
// existing entry of any kind counts. Unset when there is none, and for a name
// that could point outside library (one holding '/', or "." or "..").
FileLocation ChooseXLateFile(char const *localeName, FileLocation const &library);
