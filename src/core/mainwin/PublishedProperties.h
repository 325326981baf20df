#pragma once
// Published properties of components of higher layers, reached by name
// (the main window never links those layers). A name the object does not
// publish raises EPropertyMissing instead of being skipped: a property
// renamed in its own layer must not leave the main window quietly
// storing objects without it.

#include "platform/classlib/Exceptions.h"

#include <QString>
#include <QVariant>

class TPersistent;
class TStringList;

QUARVEL_EXCEPTION(EPropertyMissing, Exception);

// The published string list `name` of `object`; raises when there is none.
TStringList& PublishedStrings(TPersistent& object, const QString& name);
// Copies the published property `name` from one object to another.
void CopyPublished(const TPersistent& from, TPersistent& to, const QString& name);
// Sets the published property `name` of `object`.
void SetPublished(TPersistent& object, const QString& name, const QVariant& value);
