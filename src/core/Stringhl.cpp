/*
 * Registers the Strings list as TStringHolder's stored property, so its lines travel with the
 * holder.
 */
#include "core/Stringhl.h"

#include "platform/classlib/ClassInfo.h"

QV_DEFINE_CLASS(TStringHolder, TComponent, [](TClassBuilder<TStringHolder>& b) {
    b.strings(QStringLiteral("Strings"), &TStringHolder::Strings);
})

TStringHolder::TStringHolder(TComponent* owner) : TComponent(owner) {}
