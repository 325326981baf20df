#pragma once
// Format settings of the value tests: fixed, whatever the machine's locale.

#include "platform/classlib/FormatSettings.h"

// "." decimals, "/" dates, ":" times, "dd/mm/yyyy" and "hh:nn:ss".
inline TFormatSettings pointSettings()
{
    return TFormatSettings::invariant();
}

// A decimal comma, "." thousands and "." dates, as many European desktops.
inline TFormatSettings commaSettings()
{
    TFormatSettings s = TFormatSettings::invariant();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'.';
    return s;
}
