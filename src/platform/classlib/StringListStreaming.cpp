#include "platform/classlib/StringList.h"

// Placeholder until the component stream filer exists.
void TStringList::DefineProperties(TFiler& filer)
{
    (void)filer;
}
