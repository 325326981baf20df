#pragma once
// TPersistent: an object whose published properties are described by its
// class information, so that it can be assigned, written to a component
// stream and read back.

#include "platform/classlib/TObject.h"

#include <QString>

class TClassInfo;
class TFiler;

class TPersistent : public TObject {
public:
    // The root of every class information chain (no properties, no parent).
    static const TClassInfo& staticClassInfo();
    // The class information of the object's most derived class.
    virtual const TClassInfo& classInfo() const = 0;
    QString ClassName() const;
    bool InheritsFrom(const TClassInfo& other) const;

    // Copies the published state of `source`. The base implementation copies
    // every published property when both are of the same class, and raises
    // EConvertError ("Cannot assign a X to a Y") otherwise.
    virtual void Assign(const TPersistent& source);

    // Data a class stores for itself beside its published properties
    // (written after them, read back by name); see Filer.h.
    virtual void DefineProperties(TFiler& filer) { (void)filer; }
};

// Declares the class information members of a persistent class. Use in the
// public part of every class that has published properties of its own or is
// created by class name.
#define QV_CLASS(Class)                                      \
public:                                                      \
    static const TClassInfo& staticClassInfo();              \
    const TClassInfo& classInfo() const override { return Class::staticClassInfo(); }

template <class T>
inline const TClassInfo& classInfoOf() { return T::staticClassInfo(); }
