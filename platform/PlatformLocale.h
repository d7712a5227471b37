#pragma once

/** Per-character case mapping as the system's users expect it.

    On Windows the framework's lower-casing knows every letter. Elsewhere it goes through the C
    library, which in the default "C" locale maps only ASCII letters, so that "É" would not
    sort with "é". The process therefore takes a UTF-8 character-class locale at start-up.
*/
struct PlatformLocale
{
    static void enableUnicodeCaseMapping();
};
